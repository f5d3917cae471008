/*
 * Edits the company's `cflow` rows in a grid and supplies the account picker for the account
 * column. The constructor opens the rows and installs field hooks: defaults for new rows, a
 * cleanup of the typed code, a lookup of the account name, and the setting of the sign field.
 * These hooks must be in place before the grid is bound. pickAccount writes a picked code into the
 * current row and opens that row for editing first if needed.
 */
#include "ledger/cashflowsettingsdialog.h"

#include "common/globals.h"
#include "ledger/accountpicker.h"
#include "ledger/cashflowreport.h"
#include "ledger/chartrules.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(CashFlowSettingsDialog, "cashf");

CashFlowSettingsDialog::CashFlowSettingsDialog(QWidget *owner)
    : RowListDialog(owner, QStringLiteral("settings"), QStringLiteral("settingsFrame"))
{
    setObjectName(QStringLiteral("cashf"));
    setWindowTitle(QStringLiteral("現金流量設定"));

    qdb::Dataset &settings = rows();
    // A new row starts in the first activity group as an addition.
    settings.onNewRecord = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("cflow_type")).setAsString(quelt::kCashFlowGroups.front());
        ds.fieldByName(QStringLiteral("cflow_add")).setAsString(quelt::kAddition);
    };
    quelt::setCashFlowSettingsQuery(settings, main_comp);
    // On a failed open, the dialog is left without field hooks or grid columns.
    if (!settings.open()) {
        qui::showDataError(settings.lastError());
        return;
    }
    qdb::Field &account = settings.fieldByName(QStringLiteral("cflow_acct"));
    account.onSetText = [](qdb::Field &f, const QString &text) {
        // The mask characters are stripped, so "1101-001" becomes "1101001" and a partly typed
        // "1101-___" becomes "1101".
        return f.setAsString(QString(text).remove(u'-').remove(u'_').trimmed()); // typed as "9999-999"
    };
    account.onChange = [](qdb::Field &f) {
        const auto found = quelt::readChartAccount(Connections::instance()->main, main_comp, f.asString());
        // The name changes only when the read succeeded and found a row. A failed read also leaves
        // it as it was.
        if (found && *found) // an account the chart lacks keeps the name it had
            f.dataset().fieldByName(QStringLiteral("cflow_acctname")).setValue((*found)->name);
    };
    settings.fieldByName(QStringLiteral("cflow_add")).onChange = [](qdb::Field &f) {
        // This keeps `cflow_add1` in step with the text, and computeCashFlow prefers that number
        // over the text.
        f.dataset().fieldByName(QStringLiteral("cflow_add1")).setAsInteger(f.asString() == quelt::kAddition ? 1 : -1);
    };

    qui::DBGrid *grid = rowGrid();
    qui::GridColumn accountColumn(QStringLiteral("cflow_acct"), QStringLiteral("會計科目"), 100);
    accountColumn.button = true;
    // The sign column is bound but hidden and read-only, so the user changes it only through
    // "加減項".
    qui::GridColumn sign(QStringLiteral("cflow_add1"));
    sign.readOnly = true;
    sign.visible = false;
    grid->setColumns(
        {qui::GridColumn::picked(QStringLiteral("cflow_type"), QStringLiteral("類別"), 100, quelt::kCashFlowGroups),
         accountColumn,
         {QStringLiteral("cflow_acctname"), QStringLiteral("科目名稱"), 180},
         qui::GridColumn::picked(QStringLiteral("cflow_add"), QStringLiteral("加減項"), 70,
                                 {quelt::kAddition, quelt::kDeduction}),
         sign});
    grid->setDataset(&settings);
    grid->onEditButtonClick = [this](int) { pickAccount(); };
}

void CashFlowSettingsDialog::pickAccount()
{
    qdb::Dataset &settings = rows();
    if (!settings.isActive())
        return;
    const std::optional<PickedAccount> picked = AccountPicker::pick(this);
    // A cancelled pick, or a pick that is not an account, leaves the row untouched.
    if (!picked || !picked->isAccount())
        return;
    // If the grid has no rows, a new one is appended (with the new-row defaults); otherwise the
    // current row is put into editing.
    if (settings.isEmpty())
        settings.append();
    else if (!settings.isEditing())
        settings.edit();
    settings.fieldByName(QStringLiteral("cflow_acct")).setAsString(picked->code);
}
