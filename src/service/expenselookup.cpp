/*
 * Builds the "socrec" lookup over the `social` table, keyed by `soc_no`, with five columns. Each
 * search goes to the expense rules for the current company, and pick runs the dialog through the
 * base class's choose.
 */
#include "service/expenselookup.h"

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "service/entertainmentexpenses.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ExpenseLookup, "socrec");

ExpenseLookup::ExpenseLookup(QWidget *owner)
    : RecordLookup(owner, QStringLiteral("social"), QStringLiteral("soc_no"),
                   {qui::GridColumn(QStringLiteral("soc_date"), QStringLiteral("日期"), 80),
                    qui::GridColumn(QStringLiteral("soc_no"), QStringLiteral("單號"), 100),
                    qui::GridColumn(QStringLiteral("soc_name"), QStringLiteral("名稱"), 180),
                    qui::GridColumn(QStringLiteral("soc_att"), QStringLiteral("聯絡人"), 90),
                    qui::GridColumn(QStringLiteral("soc_total"), QStringLiteral("總金額"), 90)})
{
    setObjectName(QStringLiteral("socrec"));
    setWindowTitle(QStringLiteral("應酬支出瀏覽"));
    resize(640, 420);
}

void ExpenseLookup::search(const QString &keyword)
{
    // A refused search only shows the data layer's message; nothing else is done here.
    if (const quelt::Result found = quelt::expense::search(expenses(), main_comp, keyword); !found)
        qui::showDataError(found.message());
}

std::optional<QString> ExpenseLookup::pick(QWidget *owner)
{
    // The dialog lives only for this call, so choose returns the chosen number before it is
    // destroyed.
    ExpenseLookup dialog(owner);
    return choose(dialog);
}
