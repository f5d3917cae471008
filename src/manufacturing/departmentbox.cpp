#include "manufacturing/departmentbox.h"

#include "common/globals.h"
#include "master/codelistnotice.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/messages.h"

namespace quelt::manufacturing {

namespace {

// The list read again; an empty one says where departments come from.
void readDepartments(qdb::Dataset &list, qui::DBLookupComboBox *box)
{
    list.close();
    qui::openOrReport(list);
    box->reloadList();
    const QString none =
        list.isActive() && list.isEmpty() ? QStringLiteral("請先在「常用資料設定」的「部門」新增部門") : QString();
    box->setPlaceholderText(none);
    box->setToolTip(none);
}

} // namespace

qui::DBLookupComboBox *makeDepartmentBox(QWidget *area, qdb::Dataset &list, qdb::Dataset &header)
{
    list.setSql(QStringLiteral("select * from catlog where cat_type = 'part' and comp = ? order by cat_name"));
    list.setParams({main_comp});
    auto *box = new qui::DBLookupComboBox(area);
    box->setObjectName(QStringLiteral("departmentBox"));
    box->setListSource(&list, QStringLiteral("cat_name"), QStringLiteral("cat_name"));
    box->setDataField(&header, QStringLiteral("stock_part"));
    readDepartments(list, box);
    // Departments added in the code lists while the window is open.
    quelt::onCodeListsSaved(box, [&list, box] { readDepartments(list, box); });
    return box;
}

} // namespace quelt::manufacturing
