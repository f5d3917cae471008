/*
 * Sets up the chart-of-accounts window. It fills a ChartRules set with the table, key, code mask,
 * messages and callbacks that ChartWindow drives, and then adds the account's own edit fields. The
 * callbacks delegate to chartrules for code checks, delete checks, holding parents, reading the
 * tree and copying from another company. Each callback runs on the main connection for the current
 * company.
 */
#include "ledger/chartofaccountswindow.h"

#include "common/globals.h"
#include "master/listrules.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ChartOfAccountsWindow, "acctF");

namespace {

// Every callback reads the connection at call time rather than capturing it.
qdb::Connection &db()
{
    return Connections::instance()->main;
}

ChartRules accountRules()
{
    ChartRules r;
    r.name = QStringLiteral("acctF");
    r.title = QStringLiteral("會計科目");
    r.copyCaption = QStringLiteral("拷貝會計科目");
    r.sql = QStringLiteral("select * from acct where comp = ? order by acct_4");
    r.keyField = QStringLiteral("acct_4");
    r.codeLabel = QStringLiteral("會計科目");
    // Eight characters cover the masked form "1101-001". The stored codes are four or seven
    // digits.
    r.codeLength = 8;                            // 1101-001
    r.codeMask = QStringLiteral("9999-999;0;_"); // the hyphen is shown, not stored
    r.keepsTreePlace = true;
    r.emptyCodeMessage = QStringLiteral("請輸入會計科目！");
    // The hyphen of "1101-001" is shown, not stored.
    r.repeatedCodeMessage = QStringLiteral("會計科目重複！請重新輸入！");
    // The hyphen is removed before the code rules see the code. An empty code skips
    // checkAccountCode, and the result of dataError decides whether a code or nullopt is returned.
    r.takeCode = [](const QString &typed) -> std::optional<QString> {
        const QString code = QString(typed).remove(QLatin1Char('-')).trimmed();
        if (!code.isEmpty() && !quelt::dataError(quelt::checkAccountCode(db(), main_comp, code)))
            return std::nullopt;
        return code;
    };
    // For "1101001" this gives `acct_1` "1", `acct_2` "11" and `acct_3` "1101". For a four-digit
    // code, `acct_3` equals the code itself.
    r.deriveColumns = [](qdb::Dataset &rows, const QString &code) {
        rows.fieldByName(QStringLiteral("acct_1")).setAsString(code.left(1));
        rows.fieldByName(QStringLiteral("acct_2")).setAsString(code.left(2));
        rows.fieldByName(QStringLiteral("acct_3")).setAsString(code.left(4));
    };
    r.newRowDefaults = [](qdb::Dataset &rows) {
        rows.fieldByName(QStringLiteral("acct_stop")).setAsString(QStringLiteral("否"));
        rows.fieldByName(QStringLiteral("acct_exty")).setAsString(QStringLiteral("固定費用"));
        rows.fieldByName(QStringLiteral("acct_side")).setAsString(QStringLiteral("借"));
        rows.fieldByName(QStringLiteral("acct_rep")).setAsString(QStringLiteral("否"));
    };
    r.checkDeletable = [](const QString &code) { return quelt::checkAccountDeletable(db(), main_comp, code); };
    r.holdDeletable = [](const QString &code) { return quelt::holdAccountDeletable(db(), main_comp, code); };
    // Rows are addressed from 1. Every code is passed on, but holdParentAccounts only uses the
    // seven-digit ones.
    r.holdWritten = [](const qdb::Dataset &rows) {
        QStringList codes;
        for (int row = 1; row <= rows.recordCount(); ++row)
            codes << rows.valueAt(row, QStringLiteral("acct_4")).toString();
        return quelt::holdParentAccounts(db(), main_comp, codes);
    };
    r.readTree = [](quelt::ChartNode &root) { return quelt::readAccountTree(db(), main_comp, root); };
    // The value 4 is the length of a parent account code.
    r.shortestSelectable = 4;
    r.positionField = QStringLiteral("acc_temp");
    r.copyFrom = [](const QString &source) { return quelt::copyAccounts(db(), source, main_comp); };
    return r;
}

} // namespace

ChartOfAccountsWindow::ChartOfAccountsWindow(QWidget *owner) : ChartWindow(owner, accountRules())
{
    m_chineseNameEdit =
        addEdit(QStringLiteral("acct_CN"), QStringLiteral("科目名(中)"), QStringLiteral("chineseNameEdit"), 50);
    m_englishNameEdit =
        addEdit(QStringLiteral("acct_EN"), QStringLiteral("科目名(英)"), QStringLiteral("englishNameEdit"), 50);
    m_expenseKindBox =
        addChoice(QStringLiteral("acct_exty"), QStringLiteral("費用類別"), QStringLiteral("expenseKindBox"),
                  {QStringLiteral("固定費用"), QStringLiteral("變動費用"), QStringLiteral("非費用")});
    m_sideBox = addChoice(QStringLiteral("acct_side"), QStringLiteral("本位方"), QStringLiteral("sideBox"),
                          {QStringLiteral("借"), QStringLiteral("貸")});
    m_offsettingBox = addChoice(QStringLiteral("acct_rep"), QStringLiteral("抵銷科目"), QStringLiteral("offsettingBox"),
                                {QStringLiteral("是"), QStringLiteral("否")});
    // The memo is built by hand with the form's parent as its owner, because the addEdit and
    // addChoice helpers only make single-line edits and choice boxes.
    m_memoEdit = new qui::DBMemo(form()->parentWidget());
    m_memoEdit->setObjectName(QStringLiteral("memoEdit"));
    m_memoEdit->setDataField(&rows(), QStringLiteral("acct_memo"));
    form()->addRow(QStringLiteral("備註"), m_memoEdit);
}
