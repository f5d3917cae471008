/*
 * Configures the generic ChartWindow for acc_type. classRules gathers the SQL, the code rules and
 * the callbacks, and the constructor adds the form's other edits. takeCode screens a typed code,
 * deriveColumns fills acc_1, newRowDefaults presets acc_p, readTree fills the tree and copyFrom
 * copies another company's classes, all on the main connection for main_comp.
 */
#include "ledger/accountclasswindow.h"

#include "common/globals.h"
#include "master/listrules.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AccountClassWindow, "acc_typeF");

namespace {

qdb::Connection &db()
{
    return Connections::instance()->main;
}

// An empty text counts as digits only, so an empty code passes this test.
bool digitsOnly(const QString &text)
{
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

ChartRules classRules()
{
    ChartRules r;
    r.name = QStringLiteral("acc_typeF");
    r.title = QStringLiteral("科目類別");
    r.copyCaption = QStringLiteral("拷貝科目類別");
    r.sql = QStringLiteral("select * from acc_type where comp = ? order by acc_1, acc_2");
    r.keyField = QStringLiteral("acc_2");
    r.codeLabel = QStringLiteral("科目類別");
    r.codeLength = 2;
    r.codeMask = QStringLiteral("99;0;_");
    r.emptyCodeMessage = QStringLiteral("請輸入科目類別！");
    // One or two digits the company does not have yet.
    r.repeatedCodeMessage = QStringLiteral("科目類別重複！請重新輸入！");
    r.takeCode = [](const QString &typed) -> std::optional<QString> {
        const QString code = typed.trimmed();
        // "1a" fails the digit test, and "123" fails the length test.
        if (!digitsOnly(code) || code.size() > 2)
            return std::nullopt;
        // A non-empty code is kept only when dataError accepts the result of checkClassCode; an
        // empty code skips the check.
        if (!code.isEmpty() && !quelt::dataError(quelt::checkClassCode(db(), main_comp, code)))
            return std::nullopt;
        return code;
    };
    r.deriveColumns = [](qdb::Dataset &rows, const QString &code) {
        // The class digit is the code's first character: "12" gives "1", and "3" stays "3".
        rows.fieldByName(QStringLiteral("acc_1")).setAsString(code.left(1));
    };
    r.newRowDefaults = [](qdb::Dataset &rows) {
        // The default "否" is one of the two choices the constructor gives the acc_p box.
        rows.fieldByName(QStringLiteral("acc_p")).setAsString(QStringLiteral("否"));
    };
    r.readTree = [](quelt::ChartNode &root) { return quelt::readClassTree(db(), main_comp, root); };
    r.expandAll = true;
    r.addsWhileEditing = true;
    r.copyFrom = [](const QString &source) { return quelt::copyClasses(db(), source, main_comp); };
    return r;
}

} // namespace

AccountClassWindow::AccountClassWindow(QWidget *owner) : ChartWindow(owner, classRules())
{
    m_systemCodeEdit =
        addEdit(QStringLiteral("acc_sys"), QStringLiteral("系統碼"), QStringLiteral("systemCodeEdit"), 2);
    m_chineseNameEdit =
        addEdit(QStringLiteral("acc_CN"), QStringLiteral("類別名稱(中)"), QStringLiteral("chineseNameEdit"), 50);
    m_englishNameEdit =
        addEdit(QStringLiteral("acc_EN"), QStringLiteral("類別名稱(英)"), QStringLiteral("englishNameEdit"), 50);
    m_incomeStatementBox =
        addChoice(QStringLiteral("acc_p"), QStringLiteral("是否列印損益表"), QStringLiteral("incomeStatementBox"),
                  {QStringLiteral("是"), QStringLiteral("否")});
}
