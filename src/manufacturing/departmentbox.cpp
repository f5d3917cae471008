#include "manufacturing/departmentbox.h"

#include "common/globals.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/messages.h"

namespace quelt::manufacturing {

qui::DBLookupComboBox *makeDepartmentBox(QWidget *area, qdb::Dataset &list, qdb::Dataset &header)
{
    list.setSql(QStringLiteral("select * from catlog where cat_type = 'part' and comp = ? order by cat_name"));
    list.setParams({main_comp});
    qui::openOrReport(list);
    auto *box = new qui::DBLookupComboBox(area);
    box->setObjectName(QStringLiteral("departmentBox"));
    box->setListSource(&list, QStringLiteral("cat_name"), QStringLiteral("cat_name"));
    box->setDataField(&header, QStringLiteral("stock_part"));
    return box;
}

} // namespace quelt::manufacturing
