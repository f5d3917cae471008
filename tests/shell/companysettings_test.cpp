// Company settings: a new company with its seeds and a login into it, the
// refused short names, deleting a company, the decimals rule on the
// parameters page, the currencies page and the letterhead.

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>

#include "common/password.h"
#include "platform/sys/settings.h"
#include "settingsfixture.h"
#include "shell/companyrecords.h"
#include "shell/companysettingswindow.h"
#include "shell/currencypage.h"
#include "shell/letterheadpage.h"
#include "shell/logindialog.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/menutable.h"
#include "shell/useraccountswindow.h"
#include "shell/parameterpage.h"
#include "shell/windowregistry.h"
#include "support/deletequestion.h"
#include "support/builders.h"
#include "support/twoclerks.h"

namespace {

// The short name of the company the tests add next to the delivered kComp.
const QString kNew = QStringLiteral("乙公司");

// Adds a company through the toolbar: add, the short name typed as a user would, an optional title
// set on the field, then save. Any refusal shows up in the dialog script.
void addCompany(CompanySettingsWindow &w, const QString &name, const QString &title = QString())
{
    w.toolbar()->addButton()->click();
    typeInto(w.shortNameEdit(), name);
    if (!title.isEmpty())
        w.companies().fieldByName(QStringLiteral("comp_title")).setText(title);
    w.toolbar()->saveButton()->click();
}

/// Types `text` into the parameters grid's value of `key`.
void setParameter(CompanySettingsWindow &w, const char *key, const QString &text)
{
    // Finds the parameter row by sysno and sets sysval through the field, so the decimals rule
    // runs; post() writes the row, which the tests read back at once.
    qdb::Dataset &p = w.parameterPage()->parameters();
    ASSERT_TRUE(p.locate(QStringLiteral("sysno"), {QString::fromLatin1(key)})) << key;
    p.edit();
    p.fieldByName(QStringLiteral("sysval")).setText(text);
    p.post();
}

} // namespace

// CompanySettingsWindow checked against the shell rows stored for each company.
class CompanySettingsTest : public SettingsTest {
protected:
    // The first row of the query as strings, or an empty list when the query returns no rows.
    QStringList row(const QString &sql, const QVariantList &values)
    {
        QStringList out;
        const auto rows = db().rows(sql, values);
        if (!rows.empty())
            for (const QVariant &v : rows.front())
                out << v.toString();
        return out;
    }
    /// Rows of every shell table for one company.
    QList<int> shellCounts(const QString &comp)
    {
        // Counts in the order cuery, sysset, acctright, account, then the company row itself. A
        // fully seeded company reads {1, 16, templates, 1, 1}; a company with nothing stored reads
        // all zeros.
        QList<int> out;
        for (const char *t : {"cuery", "sysset", "acctright", "account"})
            out << count(QStringLiteral("select count(*) from %1 where comp = ?").arg(QLatin1String(t)), {comp});
        out << count(QStringLiteral("select count(*) from company where comp_name = ?"), {comp});
        return out;
    }
};

// The window is registered under both menu names and opens on kComp with the short name read-only.
// While browsing, its toolbar allows add and delete but not save or print.
TEST_P(CompanySettingsTest, RegisteredUnderTheMenuNames)
{
    EXPECT_TRUE(quelt::WindowRegistry::instance().contains(QStringLiteral("sysset")));
    EXPECT_TRUE(quelt::WindowRegistry::instance().contains(QStringLiteral("Taccount")));
    CompanySettingsWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("sysset"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("基本設定"));
    // The tabs come in the order currencies, parameters, letterhead.
    EXPECT_EQ(w.pages()->tabText(0), QStringLiteral("幣別匯率"));
    EXPECT_EQ(w.pages()->tabText(1), QStringLiteral("參數設定"));
    EXPECT_EQ(w.pages()->tabText(2), QStringLiteral("公司表頭"));
    EXPECT_EQ(w.companies().fieldByName(QStringLiteral("comp_name")).asString(), kComp);
    EXPECT_TRUE(w.shortNameEdit()->isReadOnly());
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->addButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->deleteButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
}

// Dates are always yyyy/MM/dd here: the repair button is off and says why.
TEST_P(CompanySettingsTest, TheDateFormatButtonIsOffAndSaysWhy)
{
    CompanySettingsWindow w;
    // The button is found by its object name, and its presence is asserted before its text, state
    // and tooltip are read.
    auto *button = w.findChild<QPushButton *>(QStringLiteral("dateFormatButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("修正日期格式"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->toolTip().contains(QStringLiteral("yyyy/MM/dd")));
}

TEST_P(CompanySettingsTest, NewCompanyGetsItsSeedsAndCanBeLoggedInto)
{
    CompanySettingsWindow w;
    // Adding unlocks the short name, disables the grid and sets the accounting currency to NT$ by
    // default.
    w.toolbar()->addButton()->click();
    EXPECT_TRUE(w.adding());
    EXPECT_FALSE(w.shortNameEdit()->isReadOnly());
    EXPECT_FALSE(w.grid()->isEnabled());
    EXPECT_EQ(w.companies().fieldByName(QStringLiteral("comp_cur")).asString(), QStringLiteral("NT$"));
    typeInto(w.shortNameEdit(), kNew);
    w.companies().fieldByName(QStringLiteral("comp_title")).setText(QStringLiteral("乙股份有限公司"));
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_FALSE(w.adding());
    EXPECT_TRUE(w.grid()->isEnabled());
    EXPECT_EQ(w.companies().fieldByName(QStringLiteral("comp_name")).asString(), kNew);

    // A new company's comp_K is stored as 1.
    EXPECT_EQ(row(QStringLiteral("select comp_title, comp_cur, comp_K from company where comp_name = ?"), {kNew}),
              (QStringList{QStringLiteral("乙股份有限公司"), QStringLiteral("NT$"), QStringLiteral("1")}));
    // Sixteen parameters with the values of a new company.
    const auto &seeds = quelt::parameterSeeds();
    // The seed list has exactly sixteen entries in this key order. Each must land as a sysset row
    // whose name, value, derived mask, pattern and listed flag are as seeded.
    ASSERT_EQ(seeds.size(), 16u);
    QStringList order;
    for (const quelt::ParameterSeed &s : seeds)
        order << QString::fromLatin1(s.key);
    EXPECT_EQ(order, (QStringList{"C001", "C002", "C003", "C004", "C005", "C006", "P007", "S001", "S002", "S003",
                                  "B001", "B002", "U001", "U002", "U003", "U004"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from sysset where comp = ?"), {kNew}), 16);
    for (const quelt::ParameterSeed &s : seeds) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(row(QStringLiteral("select sysname, sysval, sysset1, sysset2, sysshow from sysset "
                                     "where comp = ? and sysno = ?"),
                      {kNew, QString::fromLatin1(s.key)}),
                  (QStringList{QString::fromUtf8(s.name), QString::fromUtf8(s.value), QString::fromUtf8(s.derived),
                               QString::fromUtf8(s.pattern), QString::fromUtf8(s.listed)}));
    }
    // The seeds agree with the delivered first company's.
    EXPECT_EQ(column(QStringLiteral("select sysno || sysname || sysval || sysset1 || sysset2 || sysshow from sysset "
                                    "where comp = ? order by sysno"),
                     {kNew}),
              column(QStringLiteral("select sysno || sysname || sysval || sysset1 || sysset2 || sysshow from sysset "
                                    "where comp = ? order by sysno"),
                     {kComp}));
    // "admin" with the empty password stored as a hash, and his warehouse.
    const QStringList admin = row(QStringLiteral("select user_no, user_name, user_store, user_pas from account "
                                                 "where comp = ?"),
                                  {kNew});
    // The seeded account is checked column by column: user number, name and warehouse as text, and
    // the fourth column only for being a hash.
    ASSERT_EQ(admin.size(), 4);
    EXPECT_EQ(admin.mid(0, 3),
              (QStringList{QStringLiteral("admin"), QStringLiteral("管理者"), QStringLiteral("總公司")}));
    EXPECT_TRUE(quelt::isPasswordHash(admin.at(3)));
    EXPECT_EQ(count(QStringLiteral("select count(*) from account where comp = ?"), {kNew}), 1);
    // The admin's warehouse 總公司 exists as a store row of the new company.
    EXPECT_EQ(count(QStringLiteral("select count(*) from store where comp = ? and store_no = '總公司'"), {kNew}), 1);
    // One rights row per template, its flags copied.
    const int templates = count(QStringLiteral("select count(*) from sampleright"));
    // One acctright row per sampleright template. The join below counts only rows whose nine flags
    // all match their template, so equal counts mean every flag was copied.
    EXPECT_GT(templates, 100);
    EXPECT_EQ(count(QStringLiteral("select count(*) from acctright where comp = ? and user_no = 'admin'"), {kNew}),
              templates);
    EXPECT_EQ(count(QStringLiteral("select count(*) from acctright a join sampleright s on s.u_prog = a.u_prog "
                                   "and s.u_progname = a.u_progname and s.u_view = a.u_view and s.u_add = a.u_add "
                                   "and s.u_delete = a.u_delete and s.u_save = a.u_save and s.u_ptint = a.u_ptint "
                                   "and s.u_lock = a.u_lock and s.u_cost = a.u_cost where a.comp = ?"),
                    {kNew}),
              templates);
    // "NT$" at rate 1 with its patterns.
    EXPECT_EQ(row(QStringLiteral("select cuery_no, cuery_num, cuery_dec, cuery_for, cuery_for2 from cuery "
                                 "where comp = ?"),
                  {kNew}),
              (QStringList{QStringLiteral("NT$"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("%.0f"),
                           QStringLiteral("0")}));
    // The pages show the new company: eleven listed parameters in key order.
    EXPECT_EQ(w.currencyPage()->currencies().recordCount(), 1);
    // Eleven of the sixteen are listed: S001–S003 and B001–B002 stay hidden, so the grid goes from
    // P007 straight to U001.
    QStringList listed;
    for (int i = 1; i <= w.parameterPage()->parameters().recordCount(); ++i)
        listed << w.parameterPage()->parameters().valueAt(i, QStringLiteral("sysno")).toString();
    EXPECT_EQ(listed,
              (QStringList{"C001", "C002", "C003", "C004", "C005", "C006", "P007", "U001", "U002", "U003", "U004"}));
    // The thousands box starts unchecked for a new company's seeds.
    EXPECT_FALSE(w.parameterPage()->thousandsBox()->isChecked());

    // Its admin logs in to it with the empty password.
    LoginDialog login;
    // Changing the company fills the warehouse and user boxes from the new company's rows. Logging
    // in with the empty password then succeeds and stores comp in the settings.
    login.companyBox()->setEditText(kNew);
    login.companyChanged();
    EXPECT_EQ(login.warehouseBox()->currentText(), QStringLiteral("總公司"));
    EXPECT_EQ(login.userBox()->currentText(), QStringLiteral("admin"));
    login.logIn();
    EXPECT_TRUE(login.loggedIn()) << lastText().toStdString();
    EXPECT_EQ(qsys::readSetting(QStringLiteral("comp")), kNew);
}

TEST_P(CompanySettingsTest, RefusedShortNamesWriteNothing)
{
    // Each refused name gives exactly one critical 資料錯誤 message and leaves the window adding.
    struct Case {
        const char *name;
        QString shortName;
        const char *message;
    } cases[] = {
        {"empty", QString(), "公司編號不可以為空!"},
        {"blanks only", QStringLiteral("  "), "公司編號不可以為空!"},
        {"name in use", kComp, "公司編號重複!"},
    };
    // kComp's shell counts before the attempts, to show that no refused save touched them.
    const QList<int> before = shellCounts(kComp);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        CompanySettingsWindow w;
        addCompany(w, c.shortName, QStringLiteral("另一家"));
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
        EXPECT_TRUE(w.adding());
        EXPECT_EQ(count(QStringLiteral("select count(*) from company")), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from company where comp_title = '另一家'")), 0);
        EXPECT_EQ(shellCounts(kComp), before);
        // Nothing was written under an empty company name either.
        EXPECT_EQ(shellCounts(QString()), (QList<int>{0, 0, 0, 0, 0}));
        // Given up, the window is back on a stored company.
        w.toolbar()->cancelButton()->click();
        EXPECT_FALSE(w.adding());
        EXPECT_TRUE(w.shortNameEdit()->isReadOnly());
    }
}

TEST_P(CompanySettingsTest, AFailedSeedLeavesNothingBehind)
{
    // A parameter row left behind under the name makes the seeding fail.
    exec(QStringLiteral("insert into sysset (comp, sysno, sysval) values (?, 'C003', 'x')"), {kNew});
    // The stray row makes the seeding fail. Afterwards only that row remains (the 1 in the sysset
    // slot): no company, account, rights or store, so the whole save was undone.
    CompanySettingsWindow w;
    addCompany(w, kNew);
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(shellCounts(kNew), (QList<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from store where comp = ?"), {kNew}), 0);
    EXPECT_TRUE(w.adding());

    // Once the stray row is gone, the same new company saves.
    exec(QStringLiteral("delete from sysset where comp = ?"), {kNew});
    script->clear();
    // The window is still adding, so pressing save again retries the same company; this time it
    // seeds every row.
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(shellCounts(kNew), (QList<int>{1, 16, count(QStringLiteral("select count(*) from sampleright")), 1, 1}));
    EXPECT_FALSE(w.adding());
}

TEST_P(CompanySettingsTest, DeletingACompanyRemovesOnlyItsShellRows)
{
    {
        // The first window is scoped, so it is gone before a fresh window, which lists both
        // companies, tries the delete.
        CompanySettingsWindow w;
        addCompany(w, kNew);
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    }
    // A customer master is stored under kNew, to show that the delete leaves masters alone.
    qtest::Party::customer(QStringLiteral("C1")).store(db(), kNew);
    const QList<int> first = shellCounts(kComp);
    CompanySettingsWindow w;
    ASSERT_TRUE(w.companies().locate(QStringLiteral("comp_name"), {kNew}));

    // No keeps everything.
    script->answer(QMessageBox::No);
    // The question defaults to No, and answering No keeps every shell row of kNew.
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(script->messages().back().defaultButton, QMessageBox::No);
    EXPECT_EQ(shellCounts(kNew), (QList<int>{1, 16, count(QStringLiteral("select count(*) from sampleright")), 1, 1}));

    // With Yes, every shell row of kNew goes while kComp's counts stay as before.
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(shellCounts(kNew), (QList<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(shellCounts(kComp), first);
    // Its masters stay under the old name.
    EXPECT_EQ(count(QStringLiteral("select count(*) from custom where comp = ?"), {kNew}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from store where comp = ?"), {kNew}), 1);
    // Only kComp is left in the list.
    EXPECT_EQ(w.companies().recordCount(), 1);

    // The last company is never deleted.
    script->clear();
    // Deleting the only company is refused with a single message and no question.
    w.toolbar()->deleteButton()->click();
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("不可刪除!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(shellCounts(kComp), first);
}

// Two companies shown; another clerk deletes the other one while this
// delete's question is up, or while it decides with that delete not yet
// committed: this one is the last and is refused, so one company stays.
TEST_P(CompanySettingsTest, TheLastCompanyIsDecidedOnWhatIsStored)
{
    // The other clerk's delete of kComp, as the window deletes it.
    const auto theirs = [](qdb::Connection &other) {
        // Runs the window's delete steps on the other connection in one transaction: the deletable
        // check, the shell rows, the company row, then commit. The first failing step becomes a
        // refused result, and later steps are skipped.
        qdb::Transaction transaction(other);
        quelt::Result done = quelt::checkCompanyDeletable(other, kComp, true);
        if (done)
            done = quelt::deleteCompanyShellRows(other, kComp);
        if (done && !other.exec(QStringLiteral("delete from company where comp_name = ?"), {kComp}))
            done = quelt::Result::refused(other.lastError());
        if (done && !transaction.commit())
            done = quelt::Result::refused(other.lastError());
        return done;
    };
    for (const bool whileQuestionIsUp : {true, false}) {
        SCOPED_TRACE(whileQuestionIsUp ? "deleted while the question is up" : "deleted as this delete decides");
        script->clear();
        // Each round starts from two companies. kNew's rows are cleared and added again, and kComp
        // is stored again if the previous round's other clerk deleted it.
        exec(QStringLiteral("delete from company where comp_name = ?"), {kNew});
        ASSERT_TRUE(quelt::deleteCompanyShellRows(db(), kNew));
        if (count(QStringLiteral("select count(*) from company where comp_name = ?"), {kComp}) == 0) {
            ASSERT_TRUE(qtest::Company(kComp).store(db()));
        }
        {
            CompanySettingsWindow w;
            addCompany(w, kNew);
            ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        }
        CompanySettingsWindow w;
        ASSERT_EQ(w.companies().recordCount(), 2);
        ASSERT_TRUE(w.companies().locate(QStringLiteral("comp_name"), {kNew}));
        script->clear();
        // The helper runs theirs on the other connection at the point chosen by whileQuestionIsUp,
        // while this window's delete goes on.
        qtest::deleteWhileAnotherWrites(*m_db, *script, w.toolbar()->deleteButton(), theirs, whileQuestionIsUp);
        // Two messages: the delete question and the refusal. kNew stays, with its sixteen
        // parameters.
        EXPECT_EQ(script->messages().size(), 2u);
        EXPECT_EQ(lastText(), QStringLiteral("不可刪除!"));
        EXPECT_EQ(column(QStringLiteral("select comp_name from company")), QStringList{kNew});
        EXPECT_EQ(count(QStringLiteral("select count(*) from sysset where comp = ?"), {kNew}), 16);
    }
}

// The other order: two windows show both companies; the first deletes one,
// then the second's delete of the other is refused before its question.
TEST_P(CompanySettingsTest, AfterAnotherDeleteTheLastCompanyIsRefused)
{
    {
        CompanySettingsWindow w;
        addCompany(w, kNew);
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    }
    // Two windows over the same two stored companies, each positioned on a different one.
    CompanySettingsWindow first;
    CompanySettingsWindow second;
    ASSERT_EQ(second.companies().recordCount(), 2);
    ASSERT_TRUE(first.companies().locate(QStringLiteral("comp_name"), {kComp}));
    ASSERT_TRUE(second.companies().locate(QStringLiteral("comp_name"), {kNew}));
    script->answer(QMessageBox::Yes);
    first.toolbar()->deleteButton()->click();
    ASSERT_EQ(column(QStringLiteral("select comp_name from company")), QStringList{kNew});

    script->clear();
    script->answer(QMessageBox::Yes);
    // The second delete finds kNew to be the last stored company and refuses before asking, so the
    // refusal is the only message.
    second.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("不可刪除!"));
    EXPECT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(column(QStringLiteral("select comp_name from company")), QStringList{kNew});
}

TEST_P(CompanySettingsTest, AnEmptyAccountingCurrencyTakesTheFirstListed)
{
    // With comp_cur emptied, saving an edit fills it with the first listed currency, which here is
    // the only one, NT$.
    exec(QStringLiteral("update company set comp_cur = '' where comp_name = ?"), {kComp});
    CompanySettingsWindow w;
    w.companies().edit();
    w.companies().fieldByName(QStringLiteral("comp_tel")).setText(QStringLiteral("02-1234"));
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(row(QStringLiteral("select comp_cur, comp_tel from company where comp_name = ?"), {kComp}),
              (QStringList{QStringLiteral("NT$"), QStringLiteral("02-1234")}));
    // Saving an existing company seeds nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sysset where comp = ?"), {kComp}), 16);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cuery where comp = ?"), {kComp}), 1);
}

// The list, and so the first currency, is in code order on both engines,
// whatever order the currencies were entered in.
TEST_P(CompanySettingsTest, CurrenciesAreListedByCode)
{
    // The currencies are replaced so that the codes are entered out of order. NT$ is gone, so the
    // first code in the list becomes CNY.
    exec(QStringLiteral("delete from cuery where comp = ?"), {kComp});
    for (const char *code : {"NTD", "CNY", "USD"})
        exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, ?, 1)"),
             {kComp, QString::fromUtf8(code)});
    exec(QStringLiteral("update company set comp_cur = '' where comp_name = ?"), {kComp});
    CompanySettingsWindow w;
    qdb::Dataset &list = w.currencyPage()->currencies();
    QStringList codes;
    for (int i = 1; i <= list.recordCount(); ++i)
        codes << list.valueAt(i, QStringLiteral("cuery_no")).toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("CNY"), QStringLiteral("NTD"), QStringLiteral("USD")}));
    w.companies().edit();
    w.companies().fieldByName(QStringLiteral("comp_tel")).setText(QStringLiteral("02-1234"));
    w.toolbar()->saveButton()->click();
    // With comp_cur empty, the save takes the first code in the list, CNY.
    EXPECT_EQ(row(QStringLiteral("select comp_cur from company where comp_name = ?"), {kComp}),
              QStringList{QStringLiteral("CNY")});
}

TEST_P(CompanySettingsTest, DecimalsRuleTurnsValuesIntoMaskAndPattern)
{
    // Each case gives the thousands box, the key and value typed, and the expected stored mask and
    // pattern. In these cases 2 gives 0.00 or #,##0.00 with %.2f, and 7 gives no decimals. C004
    // and C006 keep their value as the mask, with an empty pattern.
    struct Case {
        const char *key;
        const char *value;
        bool thousands;
        const char *mask;
        const char *pattern;
    } cases[] = {
        {"C002", "2", true, "#,##0.00", "%.2f"},   {"C002", "2", false, "0.00", "%.2f"},
        {"C001", "4", true, "#,##0.0000", "%.4f"}, {"C003", "7", true, "#,##0", "%.0f"},
        {"C003", "7", false, "0", "%.0f"},         {"C001", "0", true, "#,##0", "%.0f"},
        {"C004", "0.1", false, "0.1", ""},         {"C006", "SX", false, "SX", ""},
    };
    CompanySettingsWindow w;
    ParameterPage &page = *w.parameterPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // The box is set before the value, so the mask is built with the case's separator choice.
        page.thousandsBox()->setChecked(c.thousands);
        setParameter(w, c.key, QString::fromUtf8(c.value));
        // Written when the row is left.
        EXPECT_EQ(row(QStringLiteral("select sysval, sysset1, sysset2 from sysset where comp = ? and sysno = ?"),
                      {kComp, QString::fromLatin1(c.key)}),
                  (QStringList{QString::fromUtf8(c.value), QString::fromUtf8(c.mask), QString::fromUtf8(c.pattern)}));
    }
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();

    // A decimals value that is no whole number is not taken.
    setParameter(w, "C002", QStringLiteral("2.5"));
    // 2.5 is refused with one 資料錯誤 message, and the stored C002 keeps the 2 from the last case
    // above.
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(column(QStringLiteral("select sysval from sysset where comp = ? and sysno = 'C002'"), {kComp}),
              QStringList{QStringLiteral("2")});
}

TEST_P(CompanySettingsTest, SavingWithTheThousandsBoxRewritesEveryMask)
{
    CompanySettingsWindow w;
    // A USD row with two decimals is posted beside NT$, so the save has two currencies to rewrite.
    w.currencyPage()->addCurrency();
    qdb::Dataset &cur = w.currencyPage()->currencies();
    cur.fieldByName(QStringLiteral("cuery_no")).setText(QStringLiteral("USD"));
    cur.fieldByName(QStringLiteral("cuery_num")).setText(QStringLiteral("30"));
    cur.fieldByName(QStringLiteral("cuery_dec")).setText(QStringLiteral("2"));
    cur.post();
    w.parameterPage()->thousandsBox()->setChecked(true);
    // Saving the parameters with the box checked puts separators into the C001–C003 masks and
    // every currency's cuery_for2. In code order, NT$ with 0 decimals becomes #,##0 and USD with 2
    // becomes #,##0.00.
    w.parameterPage()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select sysset1 from sysset where comp = ? and sysno in ('C001', 'C002', 'C003') "
                                    "order by sysno"),
                     {kComp}),
              (QStringList{QStringLiteral("#,##0"), QStringLiteral("#,##0"), QStringLiteral("#,##0")}));
    EXPECT_EQ(column(QStringLiteral("select cuery_for2 from cuery where comp = ? order by cuery_no"), {kComp}),
              (QStringList{QStringLiteral("#,##0"), QStringLiteral("#,##0.00")}));

    // The box follows the company's C001 row when the window opens again.
    CompanySettingsWindow again;
    EXPECT_TRUE(again.parameterPage()->thousandsBox()->isChecked());
    // Unchecking the box and saving from the currencies page drops the separators, giving 0 and
    // 0.00, and the parameters page then shows a notice.
    again.parameterPage()->thousandsBox()->setChecked(false);
    again.currencyPage()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select cuery_for2 from cuery where comp = ? order by cuery_no"), {kComp}),
              (QStringList{QStringLiteral("0"), QStringLiteral("0.00")}));
    EXPECT_FALSE(again.parameterPage()->notice()->text().isEmpty());
}

TEST_P(CompanySettingsTest, ASecondCurrencyGetsItsPatternsAndARoundedRate)
{
    CompanySettingsWindow w;
    CurrencyPage &page = *w.currencyPage();
    qdb::Dataset &cur = page.currencies();
    // The box is checked first, so a new currency row starts with %.0f and #,##0; comp is filled
    // with the current company.
    w.parameterPage()->thousandsBox()->setChecked(true);
    page.addButton()->click();
    EXPECT_EQ(cur.fieldByName(QStringLiteral("comp")).asString(), kComp);
    EXPECT_EQ(cur.fieldByName(QStringLiteral("cuery_for")).asString(), QStringLiteral("%.0f"));
    EXPECT_EQ(cur.fieldByName(QStringLiteral("cuery_for2")).asString(), QStringLiteral("#,##0"));
    cur.fieldByName(QStringLiteral("cuery_no")).setText(QStringLiteral("USD"));
    // The typed rate is accepted and rounded to two places: 31.456 becomes 31.46.
    EXPECT_TRUE(cur.fieldByName(QStringLiteral("cuery_num")).setText(QStringLiteral("31.456")));
    EXPECT_DOUBLE_EQ(cur.fieldByName(QStringLiteral("cuery_num")).asDouble(), 31.46);
    // Setting two decimals rebuilds both patterns, %.2f and #,##0.00; the separators come from the
    // checked box.
    cur.fieldByName(QStringLiteral("cuery_dec")).setText(QStringLiteral("2"));
    EXPECT_EQ(cur.fieldByName(QStringLiteral("cuery_for")).asString(), QStringLiteral("%.2f"));
    EXPECT_EQ(cur.fieldByName(QStringLiteral("cuery_for2")).asString(), QStringLiteral("#,##0.00"));

    // A rate that is no number, or not above 0, is refused; the old one stays.
    for (const char *typed : {"abc", "0", "-3", ""}) {
        SCOPED_TRACE(typed);
        script->clear();
        // setText returns false and shows 匯率必須大於0! once, and the field keeps 31.46; the empty text
        // is refused the same way.
        EXPECT_FALSE(cur.fieldByName(QStringLiteral("cuery_num")).setText(QString::fromUtf8(typed)));
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(lastText(), QStringLiteral("匯率必須大於0!"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_DOUBLE_EQ(cur.fieldByName(QStringLiteral("cuery_num")).asDouble(), 31.46);
    }
    cur.post();
    // Nothing is written before the page's save.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cuery where comp = ?"), {kComp}), 1);
    // The page's save writes the rounded rate, the decimals and both patterns.
    page.saveButton()->click();
    EXPECT_EQ(row(QStringLiteral("select cuery_num, cuery_dec, cuery_for, cuery_for2 from cuery "
                                 "where comp = ? and cuery_no = 'USD'"),
                  {kComp}),
              (QStringList{QStringLiteral("31.46"), QStringLiteral("2"), QStringLiteral("%.2f"),
                           QStringLiteral("#,##0.00")}));

    // A new row left without a code goes when it is posted.
    page.addButton()->click();
    // The row without a code is dropped on post, which leaves NT$ and USD.
    cur.post();
    EXPECT_EQ(cur.recordCount(), 2);

    // Deleting writes at once, with the rows added since.
    page.addButton()->click();
    cur.fieldByName(QStringLiteral("cuery_no")).setText(QStringLiteral("JPY"));
    cur.post();
    // USD is deleted while JPY is only posted. The delete writes the whole list, so JPY is stored
    // and USD is removed.
    ASSERT_TRUE(cur.locate(QStringLiteral("cuery_no"), {QStringLiteral("USD")}));
    page.deleteButton()->click();
    EXPECT_EQ(column(QStringLiteral("select cuery_no from cuery where comp = ? order by cuery_no"), {kComp}),
              (QStringList{QStringLiteral("JPY"), QStringLiteral("NT$")}));
}

TEST_P(CompanySettingsTest, LetterheadIsFittedIntoItsPanel)
{
    // Each picture size with its expected rect: the picture is fitted into 305 by 57, keeping its
    // aspect, and centred near (160, 100). 610x57 halves to 305x28 at (8, 86); 100x100 is limited
    // by the height to 57x57 at (132, 72); 305x57 fits as is at (8, 72); 0x0 is an empty rect at
    // the centre.
    struct Case {
        int w, h;
        QRect rect;
    } cases[] = {
        {610, 57, QRect(8, 86, 305, 28)},
        {100, 100, QRect(132, 72, 57, 57)},
        {305, 57, QRect(8, 72, 305, 57)},
        {0, 0, QRect(160, 100, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        EXPECT_EQ(LetterheadPage::fittedRect(QSize(c.w, c.h)), c.rect);
    }
}

TEST_P(CompanySettingsTest, LetterheadPictureIsMadeAt300Dpi)
{
    CompanySettingsWindow w;
    LetterheadPage &page = *w.letterheadPage();
    // The picture is written to the scratch folder as the company name plus .1.jpg. Before it
    // exists, the panel shows its placeholder and the picture is hidden.
    const QString file = QDir(m_scratch).filePath(kComp + QStringLiteral(".1.jpg"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(page.panel()->text(), QStringLiteral("沒有公司表頭圖檔"));
    EXPECT_FALSE(page.picture()->isVisibleTo(&page));

    // With the layout shipped in rep/ and without it (the built-in one).
    for (bool withLayout : {true, false}) {
        SCOPED_TRACE(withLayout);
        QFile::remove(file);
        // rep/comp.fr3 is copied from the source tree for the first round and removed for the
        // second, so both the shipped layout and the built-in one are used.
        QDir(m_scratch).mkpath(QStringLiteral("rep"));
        const QString layout = QDir(m_scratch).filePath(QStringLiteral("rep/comp.fr3"));
        QFile::remove(layout);
        if (withLayout) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep/comp.fr3"), layout));
        }
        script->clear();
        page.makeButton()->click();
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(lastText(), QStringLiteral("轉圖已完成!"));
        EXPECT_EQ(lastCaption(), QStringLiteral("轉圖訊息"));
        ASSERT_TRUE(QFile::exists(file));
        const QImage image(file);
        // 60 x 10 mm at 300 dpi.
        EXPECT_NEAR(image.width(), 709, 2);
        EXPECT_NEAR(image.height(), 118, 2);
        EXPECT_NEAR(image.dotsPerMeterX(), 11811, 2);
        // Once the picture exists, the placeholder text clears and the picture is shown at the
        // fitted rect for its size.
        EXPECT_TRUE(page.panel()->text().isEmpty());
        EXPECT_TRUE(page.picture()->isVisibleTo(&page));
        EXPECT_EQ(page.picture()->geometry(), LetterheadPage::fittedRect(image.size()));
    }
}

QUELT_INSTANTIATE_ENGINES(CompanySettingsTest);

class SettingsMenuTest : public SettingsTest {};

TEST_P(SettingsMenuTest, MenuItemsOpenTheWindowsUnderTheRightsCheck)
{
    MainWindow form;
    form.resize(1280, 900);
    // Each menu item comes with its program code, its window name and a check that the opened
    // window has the right class.
    struct Case {
        const char *item;
        const char *code;
        const char *name;
        bool (*isWindow)(QWidget *);
    } cases[] = {
        {"N14", "A01", "sysset", [](QWidget *w) { return dynamic_cast<CompanySettingsWindow *>(w) != nullptr; }},
        {"N15", "A02", "Taccount", [](QWidget *w) { return dynamic_cast<UserAccountsWindow *>(w) != nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        const quelt::MenuEntry *entry = quelt::findMenuEntry(QString::fromUtf8(c.item));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->programCode(), QString::fromUtf8(c.code));
        // Without the view right: refused.
        exec(QStringLiteral("update acctright set u_view = 'N' where comp = ? and user_no = 'admin' and u_prog = ?"),
             {kComp, QString::fromUtf8(c.code)});
        script->clear();
        quelt::runMenuEntry(form, *entry);
        // The refusal is 沒有權限!, and no window of that name is open.
        EXPECT_EQ(lastText(), QStringLiteral("沒有權限!"));
        EXPECT_EQ(form.findChildWindow(QString::fromUtf8(c.name)), nullptr);

        // With it, but without the delete right.
        exec(QStringLiteral("update acctright set u_view = 'Y', u_delete = 'N' where comp = ? and user_no = 'admin' "
                            "and u_prog = ?"),
             {kComp, QString::fromUtf8(c.code)});
        // With view allowed and delete denied, the window opens without a message and its delete
        // button is off.
        script->clear();
        quelt::runMenuEntry(form, *entry);
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        QWidget *w = form.findChildWindow(QString::fromUtf8(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(c.isWindow(w));
        // Both windows are cast to RecordWindow to reach the toolbar they share.
        EXPECT_FALSE(static_cast<RecordWindow *>(w)->toolbar()->deleteButton()->isEnabled());
    }
}

TEST_P(SettingsMenuTest, LeavingAsksWhileWorkIsUnsaved)
{
    {
        CompanySettingsWindow w;
        // An add in progress counts as unsaved work: No keeps the window, Yes closes it, and the
        // new company is never written.
        w.toolbar()->addButton()->click();
        script->answer(QMessageBox::No);
        EXPECT_FALSE(w.closeWindow());
        EXPECT_EQ(lastText(), QStringLiteral("確定要離開嗎?"));
        EXPECT_EQ(lastCaption(), QStringLiteral("離開確認"));
        EXPECT_EQ(script->messages().back().icon, QMessageBox::Warning);
        EXPECT_EQ(script->messages().back().defaultButton, QMessageBox::No);
        script->answer(QMessageBox::Yes);
        EXPECT_TRUE(w.closeWindow());
        // Two questions in all, one for each closeWindow call.
        EXPECT_EQ(script->messages().size(), 2u);
        EXPECT_EQ(count(QStringLiteral("select count(*) from company")), 1);
    }
    script->clear();
    {
        // Browsing, the window goes without a question.
        CompanySettingsWindow w;
        EXPECT_TRUE(w.closeWindow());
        EXPECT_TRUE(script->messages().empty());
    }
    {
        // Rights changed and not saved are not dropped unasked.
        UserAccountsWindow w;
        // Toggling one right of the first row leaves the rights changed but unsaved, and closing
        // then asks with its own text.
        w.setRights(quelt::Rights::all());
        w.rightsList().first();
        w.toggleRight(1);
        script->answer(QMessageBox::No);
        EXPECT_FALSE(w.closeWindow());
        EXPECT_EQ(lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
    }
}

QUELT_INSTANTIATE_ENGINES(SettingsMenuTest);
