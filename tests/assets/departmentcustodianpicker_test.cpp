// The department and custodian dialogs: searched within the company, rows
// added, refused without code, deleted after the question, picked, and
// "離開" handing back nothing.

#include <gtest/gtest.h>

#include "assetfixture.h"
#include "assets/departmentcustodianpicker.h"
#include "common/globals.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

namespace assets = quelt::assets;

namespace {

// Drives the department and custodian picker dialog through its buttons, grid and search box. Each
// test builds a DepartmentCustodianPicker on one of the two lists from assets::departments() or
// assets::custodians(), seeds rows straight into the dep or care table, and then checks several
// things: the dialog's dataset state, which buttons are enabled, the message box text and caption
// recorded by the fixture, and the rows left in the database. The fixture's helpers know only the
// dep columns, so the custodian test inserts care rows by hand. The pick test scripts the modal
// dialog with qtest::onDialog before calling the static pick.
class KeeperPickerTest : public AssetTest {
protected:
    // Inserts straight into dep, bypassing the dialog; passing kOtherComp seeds a row that the
    // dialog for kComp must not show.
    void storeDepartment(const QString &code, const QString &name, const QString &comp = kComp)
    {
        exec(QStringLiteral("insert into dep (comp, dep_no, dep_name) values (?, ?, ?)"), {comp, code, name});
    }
    // Fills the current row's code and name; it touches dep_no and dep_name only, so it serves the
    // departments list and not custodians.
    static void typeRow(DepartmentCustodianPicker &d, const QString &code, const QString &name)
    {
        d.rows().fieldByName(QStringLiteral("dep_no")).setText(code);
        d.rows().fieldByName(QStringLiteral("dep_name")).setText(name);
    }
};

TEST_P(KeeperPickerTest, AnEmptyCompanyStartsARowThatCannotBePicked)
{
    // The only department belongs to the other company, so kComp's list is empty for both dialogs.
    storeDepartment(QStringLiteral("D1"), QStringLiteral("財務部"), kOtherComp);
    for (const assets::KeeperList *list : {&assets::departments(), &assets::custodians()}) {
        SCOPED_TRACE(list->name.toStdString());
        DepartmentCustodianPicker d(*list);
        EXPECT_EQ(d.objectName(), list->name);
        EXPECT_EQ(d.windowTitle(), list->caption);
        // With nothing to show, the dialog opens already inserting one blank row, and adding
        // another is disabled while that row is pending.
        EXPECT_EQ(d.rows().state(), qdb::DatasetState::Insert);
        EXPECT_EQ(d.rows().recordCount(), 1);
        EXPECT_FALSE(d.addButton()->isEnabled());
        EXPECT_TRUE(d.cancelButton()->isEnabled());
        // Choosing the unsaved blank row leaves choice() empty.
        d.chooseButton()->click();
        EXPECT_FALSE(d.choice().has_value());
        // Saving the row without code is refused with the list's words.
        d.saveButton()->click();
        EXPECT_EQ(lastText(), list->emptyCodeMessage);
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        // The refused row stays in edit so the code can still be typed.
        EXPECT_TRUE(d.rows().isEditing());
    }
    // Neither refused save reached the tables: dep still holds only the other company's row, and
    // care holds none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from dep")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from care")), 0);
}

TEST_P(KeeperPickerTest, RowsAreAddedSearchedAndDeletedWithinTheCompany)
{
    storeDepartment(QStringLiteral("D1"), QStringLiteral("財務部"));
    storeDepartment(QStringLiteral("D2"), QStringLiteral("業務部"));
    storeDepartment(QStringLiteral("D9"), QStringLiteral("財產組"), kOtherComp);
    DepartmentCustodianPicker d(assets::departments());
    // D9 belongs to kOtherComp and is left out of the listing.
    EXPECT_EQ(qtest::valuesOf(d.rows(), "dep_no"), (QStringList{"D1", "D2"}));

    d.addButton()->click();
    // While the new row is pending, neither add nor delete is offered.
    EXPECT_FALSE(d.addButton()->isEnabled());
    EXPECT_FALSE(d.deleteButton()->isEnabled());
    typeRow(d, QStringLiteral("D3"), QStringLiteral("財產管理課"));
    d.saveButton()->click();
    EXPECT_EQ(
        column(QStringLiteral("select dep_no || '/' || dep_name from dep where comp = ? order by dep_no"), {kComp}),
        (QStringList{"D1/財務部", "D2/業務部", "D3/財產管理課"}));
    // After a successful save nothing is pending, so save is disabled.
    EXPECT_FALSE(d.saveButton()->isEnabled());

    // The keyword in code or name, taken literally, this company only.
    const struct {
        const char *keyword;
        QStringList found;
    } searches[] = {{"財", {"D1", "D3"}}, {"d2", {"D2"}}, {"%", {}}, {"", {"D1", "D2", "D3"}}};
    for (const auto &s : searches) {
        SCOPED_TRACE(s.keyword);
        d.search(QString::fromUtf8(s.keyword));
        EXPECT_EQ(qtest::valuesOf(d.rows(), "dep_no"), s.found);
    }

    // Delete acts on the current row, so D2 is made current first.
    ASSERT_TRUE(d.rows().locate(QStringLiteral("dep_no"), {QStringLiteral("D2")}));
    // The scripted answer No leaves D2 in place; the question's text and caption are checked
    // before the second, confirmed attempt.
    script->answer(QMessageBox::No);
    d.deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from dep where dep_no = 'D2'")), 1);
    script->answer(QMessageBox::Yes);
    d.deleteButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from dep where dep_no = 'D2'")), 0);
    // D1, D3 and the other company's D9 remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from dep")), 3);
}

TEST_P(KeeperPickerTest, CancelGoesBackToTheRowOfThatCode)
{
    storeDepartment(QStringLiteral("D1"), QStringLiteral("財務部"));
    storeDepartment(QStringLiteral("D2"), QStringLiteral("業務部"));
    DepartmentCustodianPicker d(assets::departments());
    // The edit changes only the name; cancel must restore it and keep D2 current.
    ASSERT_TRUE(d.rows().locate(QStringLiteral("dep_no"), {QStringLiteral("D2")}));
    d.rows().edit();
    d.rows().fieldByName(QStringLiteral("dep_name")).setText(QStringLiteral("改名"));
    d.cancelButton()->click();
    EXPECT_EQ(d.rows().fieldByName(QStringLiteral("dep_no")).asString(), QStringLiteral("D2"));
    EXPECT_EQ(d.rows().fieldByName(QStringLiteral("dep_name")).asString(), QStringLiteral("業務部"));
    // With no pending edit, cancel is disabled.
    EXPECT_FALSE(d.cancelButton()->isEnabled());
}

TEST_P(KeeperPickerTest, CustodiansAreFoundByAnyOfTheirTexts)
{
    exec(QStringLiteral("insert into care (comp, care_no, care_name, care_tel2, care_mail) "
                        "values (?, 'C1', '王小明', '0912-345678', 'ming@example.com')"),
         {kComp});
    // C1 carries a phone and a mail address; C2 has only code and name, and none of the keywords
    // appear in it.
    exec(QStringLiteral("insert into care (comp, care_no, care_name) values (?, 'C2', '李大華')"), {kComp});
    DepartmentCustodianPicker d(assets::custodians());
    // A middle part of the phone, the start of the mail address and part of the name each find C1
    // alone.
    for (const char *keyword : {"345678", "ming@", "小明"}) {
        SCOPED_TRACE(keyword);
        d.search(QString::fromUtf8(keyword));
        EXPECT_EQ(qtest::valuesOf(d.rows(), "care_no"), QStringList{"C1"});
    }
}

TEST_P(KeeperPickerTest, PickHandsBackTheNameOnlyAfterAChoice)
{
    storeDepartment(QStringLiteral("D1"), QStringLiteral("財務部"));
    storeDepartment(QStringLiteral("D2"), QStringLiteral("業務部"));
    // Each case acts inside the scripted modal dialog; pick then returns the dep_name of the
    // chosen row, or nothing.
    const struct {
        const char *name;
        std::function<void(DepartmentCustodianPicker &)> act;
        std::optional<QString> expected;
    } cases[] = {
        {"選取 the second row",
         [](DepartmentCustodianPicker &d) {
             d.rows().last();
             d.chooseButton()->click();
         },
         QStringLiteral("業務部")},
        {"a double click on the first row", [](DepartmentCustodianPicker &d) { d.grid()->onDoubleClicked(); },
         QStringLiteral("財務部")},
        {"離開 after selecting a row",
         [](DepartmentCustodianPicker &d) {
             // Moving to a row is not a choice; leaving afterwards still gives nothing.
             d.rows().last();
             d.leaveButton()->click();
         },
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qtest::onDialog<DepartmentCustodianPicker>(*script, [&c](DepartmentCustodianPicker &d) {
            c.act(d);
            return 0;
        });
        // pick is called with a null parent; onDialog has queued the case's act for the dialog
        // that pick opens.
        EXPECT_EQ(DepartmentCustodianPicker::pick(nullptr, assets::departments()), c.expected);
    }
}

} // namespace

QUELT_INSTANTIATE_ENGINES(KeeperPickerTest);
