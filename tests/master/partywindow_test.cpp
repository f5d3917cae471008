// Customers and suppliers: adding, changing and deleting parties of both
// kinds, the refusals of the save and the delete, short names, contacts and
// addresses made from the record, talk numbers, the save written whole or
// not at all, cancel, and the list's searches.

#include <QApplication>
#include <QTest>

#include "common/dbread.h"
#include "common/globals.h"
#include "master/addresswizard.h"
#include "master/partywindow.h"
#include "masterfixture.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"
#include "support/typing.h"

using quelt::PartyKind;

class PartyWindowTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        main_user_name = QStringLiteral("王小明");
        main_tax_rate = QStringLiteral("0.05");
    }

    void seedParty(const QString &type, const QString &number, const QString &name, const QString &comp = kComp)
    {
        qtest::Party(type, number).name(name).fullName(name).store(db(), comp);
    }
    QString stored(const QString &type, const QString &number, const QString &column)
    {
        return db()
            .scalar(QStringLiteral("select ") + column
                        + QStringLiteral(" from custom where comp = ? and cus_type = ? and cus_no = ?"),
                    {kComp, type, number})
            .toString();
    }
    /// A new party typed in and saved.
    static void addParty(PartyWindow &w, const QString &number, const QString &fullName,
                         const QString &mainContact = QString())
    {
        w.toolbar()->addButton()->click();
        qdb::Dataset &p = w.parties();
        p.fieldByName(QStringLiteral("cus_no")).setText(number);
        p.fieldByName(QStringLiteral("cus_fname")).setText(fullName);
        if (!mainContact.isEmpty())
            p.fieldByName(QStringLiteral("cus_att")).setText(mainContact);
    }
    static void setField(qdb::Dataset &ds, const char *name, const QString &text)
    {
        if (!ds.isEditing())
            ds.edit();
        ds.fieldByName(QString::fromLatin1(name)).setText(text);
    }
};

TEST_P(PartyWindowTest, OneClassUnderBothNames)
{
    struct Case {
        const char *name;
        PartyKind kind;
        const char *caption;
    } cases[] = {{"cusinput", PartyKind::Customer, "客戶資料"}, {"cusinput_2", PartyKind::Supplier, "廠商資料"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> w(quelt::WindowRegistry::instance().create(QString::fromLatin1(c.name), nullptr));
        auto *party = dynamic_cast<PartyWindow *>(w.get());
        ASSERT_NE(party, nullptr);
        EXPECT_EQ(party->kind(), c.kind);
        EXPECT_EQ(party->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(party->windowTitle(), QString::fromUtf8(c.caption));
    }
}

// A new customer is tax-free with the company's rate kept for later: the
// rate box is greyed while 免稅 charges nothing, and takes part as soon as
// the clerk picks a taxed kind with the keys.
TEST_P(PartyWindowTest, ANewCustomersTaxKindAndRateAgree)
{
    PartyWindow w(PartyKind::Customer);
    w.resize(1024, 680);
    w.show();
    QApplication::setActiveWindow(&w);
    addParty(w, QStringLiteral("T1"), QStringLiteral("免稅商行"));
    EXPECT_EQ(w.taxKindBox()->currentText(), QStringLiteral("免稅"));
    EXPECT_EQ(w.taxRateEdit()->text(), QStringLiteral("0.05"));
    EXPECT_FALSE(w.taxRateEdit()->isEnabled());
    w.taxKindBox()->setFocus();
    const struct {
        Qt::Key key;
        const char *kind;
        bool rateTakesPart;
    } steps[] = {{Qt::Key_Down, "內含", true},
                 {Qt::Key_Up, "免稅", false},
                 {Qt::Key_Down, "內含", true},
                 {Qt::Key_Down, "外加", true}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.kind);
        QTest::keyClick(w.taxKindBox(), step.key);
        EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_text")).asString(), QString::fromUtf8(step.kind));
        EXPECT_EQ(w.taxRateEdit()->isEnabled(), step.rateTakesPart);
    }
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(stored(QStringLiteral("C"), QStringLiteral("T1"), QStringLiteral("cus_text")), QStringLiteral("外加"));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select cus_rate from custom where cus_no = 'T1'")).toDouble(), 0.05);
    EXPECT_TRUE(w.taxRateEdit()->isEnabled());
}

TEST_P(PartyWindowTest, CustomerAndSupplierAddedChangedAndDeleted)
{
    struct Case {
        PartyKind kind;
        const char *type;
    } cases[] = {{PartyKind::Customer, "C"}, {PartyKind::Supplier, "S"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = QString::fromLatin1(c.type);
        PartyWindow w(c.kind);
        addParty(w, QStringLiteral("A 1"), QStringLiteral("和平文具有限公司"));
        EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("A1"));
        EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
        EXPECT_FALSE(w.list()->isEnabled());
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(stored(type, QStringLiteral("A1"), QStringLiteral("cus_name")), QStringLiteral("和平文具"));
        EXPECT_EQ(stored(type, QStringLiteral("A1"), QStringLiteral("cus_level")), QStringLiteral("1"));
        EXPECT_EQ(stored(type, QStringLiteral("A1"), QStringLiteral("cus_area")), QStringLiteral("國內"));
        EXPECT_EQ(stored(type, QStringLiteral("A1"), QStringLiteral("cus_text")), QStringLiteral("免稅"));
        EXPECT_EQ(stored(type, QStringLiteral("A1"), QStringLiteral("cus_sale")), QStringLiteral("王小明"));
        EXPECT_EQ(stored(type, QStringLiteral("A1"), QStringLiteral("cus_date")), QStringLiteral("2024/05/17"));
        EXPECT_EQ(stored(type, QStringLiteral("A1"), QStringLiteral("cus_chtime")), QStringLiteral("2024/05/17"));
        EXPECT_DOUBLE_EQ(
            db().scalar(QStringLiteral("select cus_rate from custom where cus_type = ?"), {type}).toDouble(), 0.05);
        EXPECT_TRUE(w.list()->isEnabled());
        EXPECT_TRUE(w.numberEdit()->isReadOnly());

        setField(w.parties(), "cus_tel1", QStringLiteral("02-2345678"));
        EXPECT_FALSE(w.toolbar()->addButton()->isEnabled() && !w.toolbar()->saveButton()->isEnabled());
        w.toolbar()->saveButton()->click();
        EXPECT_EQ(stored(type, QStringLiteral("A1"), QStringLiteral("cus_tel1")), QStringLiteral("02-2345678"));

        w.toolbar()->deleteButton()->click();
        ASSERT_FALSE(script->messages().empty());
        EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
        EXPECT_EQ(lastCaption(), QStringLiteral("刪除確認"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from custom where comp = ? and cus_type = ?"), {kComp, type}),
                  1)
            << "No is the default answer";
        script->answer(QMessageBox::Yes);
        w.toolbar()->deleteButton()->click();
        EXPECT_EQ(count(QStringLiteral("select count(*) from custom where comp = ? and cus_type = ?"), {kComp, type}),
                  0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from cusatt where comp = ? and cus_type = ?"), {kComp, type}),
                  0);
        script->clear();
    }
}

TEST_P(PartyWindowTest, DeleteRefusedOnceADocumentNamesTheParty)
{
    seedParty(QStringLiteral("C"), QStringLiteral("C001"), QStringLiteral("大同"));
    // A purchase of a supplier with the same number counts as well.
    qtest::Document(QStringLiteral("進貨"), QStringLiteral("P1")).party(QStringLiteral("C001")).store(db(), kComp);
    PartyWindow w(PartyKind::Customer);
    w.toolbar()->deleteButton()->click();
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("已有交易不可刪除!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from custom where cus_no = 'C001'")), 1);
}

TEST_P(PartyWindowTest, DuplicateRefusedPerKind)
{
    seedParty(QStringLiteral("C"), QStringLiteral("X1"), QStringLiteral("客戶甲"));
    {
        PartyWindow w(PartyKind::Customer);
        addParty(w, QStringLiteral("X1"), QStringLiteral("客戶乙"));
        w.toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("客戶編號重複!"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(w.parties().state(), qdb::DatasetState::Insert) << "what was typed stays";
        EXPECT_EQ(stored(QStringLiteral("C"), QStringLiteral("X1"), QStringLiteral("cus_name")),
                  QStringLiteral("客戶甲"));
    }
    script->clear();
    PartyWindow w(PartyKind::Supplier);
    addParty(w, QStringLiteral("X1"), QStringLiteral("供應商"));
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(stored(QStringLiteral("S"), QStringLiteral("X1"), QStringLiteral("cus_name")), QStringLiteral("供應商"));
}

TEST_P(PartyWindowTest, NumberAndShortNameAreRequired)
{
    struct Case {
        const char *name;
        const char *number;
        const char *fullName;
    } cases[] = {{"no number", "", "名稱"}, {"number of blanks", "  ", "名稱"}, {"no name", "B1", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        PartyWindow w(PartyKind::Customer);
        addParty(w, QString::fromUtf8(c.number), QString::fromUtf8(c.fullName));
        w.toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("客戶編號及名稱不可以為空!"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from custom")), 0);
    }
}

TEST_P(PartyWindowTest, ShortNameFollowsTheFullName)
{
    struct Case {
        const char *full;
        const char *shortName;
    } cases[] = {{"和平文具有限公司", "和平文具"},
                 {"AB文具行", "AB文具行"},
                 {"ABCDEFGH五金", "ABCDEFGH"},
                 {"ABC公司貨運", "ABC公司"}};
    PartyWindow w(PartyKind::Customer);
    w.toolbar()->addButton()->click();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.full);
        w.parties().fieldByName(QStringLiteral("cus_fname")).setText(QString::fromUtf8(c.full));
        EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_name")).asString(), QString::fromUtf8(c.shortName));
    }
    // Typed over, the short name stays until the full name changes again.
    w.parties().fieldByName(QStringLiteral("cus_name")).setText(QStringLiteral("貨運"));
    EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_name")).asString(), QStringLiteral("貨運"));
    w.parties().fieldByName(QStringLiteral("cus_fname")).setText(QStringLiteral("大同"));
    EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_name")).asString(), QStringLiteral("大同"));
}

TEST_P(PartyWindowTest, MainContactGivesAContactAndAnAddressRenumberedAtTheNextSave)
{
    PartyWindow w(PartyKind::Customer);
    addParty(w, QStringLiteral("N1"), QStringLiteral("新客戶"), QStringLiteral("陳經理"));
    setField(w.parties(), "cus_tel1", QStringLiteral("02-1111"));
    setField(w.parties(), "cus_add1", QStringLiteral("台北市中山路1號"));
    w.toolbar()->saveButton()->click();
    ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    const auto rows = [this](const char *type) {
        return column(
            QStringLiteral("select sn || '|' || att_name || '|' || att_tel || '|' || att_sname || '|' || att_add"
                           " from cusatt where comp = ? and cus_type = 'C' and cus_no = 'N1' and att_type = ?"),
            {kComp, QString::fromLatin1(type)});
    };
    EXPECT_EQ(rows("u"), QStringList{QStringLiteral("|陳經理|02-1111||")});
    EXPECT_EQ(rows("c"), QStringList{QStringLiteral("|陳經理|02-1111|新客戶|台北市中山路1號")});

    setField(w.parties(), "cus_fax", QStringLiteral("02-2222"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(rows("u"), QStringList{QStringLiteral("1|陳經理|02-1111||")});
    EXPECT_EQ(rows("c"), QStringList{QStringLiteral("1|陳經理|02-1111|新客戶|台北市中山路1號")});
}

TEST_P(PartyWindowTest, WithoutMainContactOnlyTheAddressRowIsAdded)
{
    PartyWindow w(PartyKind::Supplier);
    addParty(w, QStringLiteral("S1"), QStringLiteral("供應商"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from cusatt where att_type = 'u'")), 0);
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from cusatt where att_type = 'c' and cus_type = 'S' and att_sname = '供應商'")),
              1);
}

TEST_P(PartyWindowTest, ContactsTypedForANewPartyAreNumberedAndKeyed)
{
    PartyWindow w(PartyKind::Customer);
    w.toolbar()->addButton()->click();
    // Contacts typed before the number: they take it at the save.
    w.addContact(); // the first one comes from the record: no name, dropped
    EXPECT_EQ(w.contacts().recordCount(), 0);
    w.parties().fieldByName(QStringLiteral("cus_att")).setText(QStringLiteral("甲"));
    w.addContact();
    w.addContact();
    setField(w.contacts(), "att_name", QStringLiteral("乙"));
    w.contacts().post();
    w.parties().fieldByName(QStringLiteral("cus_no")).setText(QStringLiteral("K9"));
    w.parties().fieldByName(QStringLiteral("cus_fname")).setText(QStringLiteral("公司"));
    w.toolbar()->saveButton()->click();
    ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select sn || att_name from cusatt where cus_no = 'K9' and att_type = 'u'"
                                    " and comp = ? and cus_type = 'C' order by sn"),
                     {kComp}),
              (QStringList{QStringLiteral("1甲"), QStringLiteral("2乙")}));
}

TEST_P(PartyWindowTest, TalksContinueAfterTheHighestNumber)
{
    seedParty(QStringLiteral("C"), QStringLiteral("T1"), QStringLiteral("洽談客"));
    // The highest number is read first: the last row read holds 2.
    exec(QStringLiteral(
             "insert into cushis (comp, cus_type, cus_no, sn, his_date) values (?, 'C', 'T1', '5', '2024/01/01')"),
         {kComp});
    exec(QStringLiteral(
             "insert into cushis (comp, cus_type, cus_no, sn, his_date) values (?, 'C', 'T1', '2', '2024/02/01')"),
         {kComp});
    PartyWindow w(PartyKind::Customer);
    EXPECT_EQ(w.talks().recordCount(), 2);
    EXPECT_EQ(w.nextTalkNumber(), 6);
    for (int i = 0; i < 3; ++i)
        w.addTalk();
    EXPECT_EQ(w.parties().state(), qdb::DatasetState::Browse) << "talks do not edit the record";
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select sn from cushis where comp = ? and cus_no = 'T1' and his_date = '2024/05/17'"
                                    " order by sn"),
                     {kComp}),
              (QStringList{QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}));
    EXPECT_EQ(column(QStringLiteral(
                  "select coalesce(his_att, 'NULL') || '|' || coalesce(cus_name, 'NULL') from cushis where sn = '8'")),
              QStringList{QStringLiteral("|洽談客")});
}

TEST_P(PartyWindowTest, TalkPeriodSearch)
{
    seedParty(QStringLiteral("C"), QStringLiteral("T1"), QStringLiteral("洽談客"));
    for (const char *d : {"2024/01/05", "2024/02/05", "2024/03/05"})
        exec(QStringLiteral("insert into cushis (comp, cus_type, cus_no, sn, his_date) values (?, 'C', 'T1', '1', ?)"),
             {kComp, QString::fromLatin1(d)});
    PartyWindow w(PartyKind::Customer);
    w.talksFromEdit()->setMaskedText(QStringLiteral("2024/02/01"));
    w.filterTalks();
    EXPECT_EQ(w.talks().recordCount(), 2);
    w.talksToEdit()->setMaskedText(QStringLiteral("2024/02/28"));
    w.filterTalks();
    EXPECT_EQ(w.talks().recordCount(), 1);
}

TEST_P(PartyWindowTest, AFailedSaveWritesNothingAndKeepsWhatWasTyped)
{
    seedParty(QStringLiteral("C"), QStringLiteral("F1"), QStringLiteral("舊名"));
    PartyWindow w(PartyKind::Customer);
    setField(w.parties(), "cus_tel1", QStringLiteral("09-999"));
    w.addTalk();
    w.addContact();
    setField(w.contacts(), "att_name", QStringLiteral("聯絡人"));
    w.contacts().post();
    // The talk table is gone: the party row would be written first.
    exec(QStringLiteral("alter table cushis rename to cushis_gone"));
    db().clearTableCache();
    w.toolbar()->saveButton()->click();
    exec(QStringLiteral("alter table cushis_gone rename to cushis"));
    db().clearTableCache();
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("資料同步修改鎖定中, 資料重新更新後請重新輸入!"));
    EXPECT_EQ(stored(QStringLiteral("C"), QStringLiteral("F1"), QStringLiteral("cus_tel1")), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from cusatt")), 0);
    EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_tel1")).asString(), QStringLiteral("09-999"));
    EXPECT_EQ(w.contacts().recordCount(), 1);
    EXPECT_EQ(w.talks().recordCount(), 1);
    EXPECT_FALSE(w.list()->isEnabled());

    script->clear();
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(stored(QStringLiteral("C"), QStringLiteral("F1"), QStringLiteral("cus_tel1")), QStringLiteral("09-999"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cusatt where att_name = '聯絡人' and sn = '1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cushis where sn = '1'")), 1);
}

TEST_P(PartyWindowTest, CancelDropsTheRecordAndItsContacts)
{
    seedParty(QStringLiteral("C"), QStringLiteral("C1"), QStringLiteral("甲"));
    exec(QStringLiteral("insert into cusatt (comp, cus_type, cus_no, att_type, sn, att_name) values (?, 'C', 'C1', "
                        "'u', '1', '老王')"),
         {kComp});
    PartyWindow w(PartyKind::Customer);
    EXPECT_EQ(w.contacts().recordCount(), 1);
    w.deleteContact();
    EXPECT_EQ(w.parties().state(), qdb::DatasetState::Edit) << "a contact change edits the record";
    EXPECT_FALSE(w.list()->isEnabled());
    w.toolbar()->cancelButton()->click();
    EXPECT_EQ(w.contacts().recordCount(), 1);
    EXPECT_TRUE(w.list()->isEnabled());

    w.toolbar()->addButton()->click();
    EXPECT_EQ(w.parties().recordCount(), 2);
    w.toolbar()->cancelButton()->click();
    EXPECT_EQ(w.parties().recordCount(), 1);
    EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("C1"));
}

// "重讀" asks before it drops what was typed, and leaves nothing half in edit.
TEST_P(PartyWindowTest, ReloadAsksFirstAndLeavesNoHalfEdit)
{
    seedParty(QStringLiteral("C"), QStringLiteral("C1"), QStringLiteral("甲"));
    PartyWindow w(PartyKind::Customer);
    setField(w.parties(), "cus_tel1", QStringLiteral("09-999"));
    script->answer(QMessageBox::No);
    w.toolbar()->reloadButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
    EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_tel1")).asString(), QStringLiteral("09-999"));

    script->clear();
    script->answer(QMessageBox::Yes);
    w.toolbar()->reloadButton()->click();
    EXPECT_EQ(w.parties().state(), qdb::DatasetState::Browse);
    EXPECT_TRUE(w.parties().fieldByName(QStringLiteral("cus_tel1")).asString().isEmpty());
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());

    // A new party given up by "重讀": the next one is added and saved.
    addParty(w, QStringLiteral("N1"), QStringLiteral("新一"));
    script->clear();
    script->answer(QMessageBox::Yes);
    w.toolbar()->reloadButton()->click();
    EXPECT_EQ(w.parties().recordCount(), 1);
    EXPECT_TRUE(w.list()->isEnabled());
    addParty(w, QStringLiteral("N2"), QStringLiteral("新二"));
    script->clear();
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(stored(QStringLiteral("C"), QStringLiteral("N2"), QStringLiteral("cus_fname")), QStringLiteral("新二"));
    EXPECT_TRUE(stored(QStringLiteral("C"), QStringLiteral("N1"), QStringLiteral("cus_fname")).isEmpty());
}

TEST_P(PartyWindowTest, ColumnSearchFindsItsColumnAfterATitleSort)
{
    seedParty(QStringLiteral("C"), QStringLiteral("C1"), QStringLiteral("甲商行"));
    seedParty(QStringLiteral("C"), QStringLiteral("C2"), QStringLiteral("乙公司"));
    seedParty(QStringLiteral("C"), QStringLiteral("C3"), QStringLiteral("O'Neil"));
    PartyWindow w(PartyKind::Customer);
    w.list()->onTitleClick(1);
    EXPECT_EQ(w.list()->gridColumn(1).title, QStringLiteral("名稱 ▼"));
    EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("C1"));
    w.list()->onTitleClick(1);
    EXPECT_EQ(w.list()->gridColumn(1).title, QStringLiteral("名稱 ▲"));
    w.columnBox()->setCurrentIndex(1);
    EXPECT_EQ(w.columnBox()->currentText(), QStringLiteral("名稱"));
    w.columnSearchEdit()->setText(QStringLiteral("公司"));
    w.columnSearchButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    ASSERT_EQ(w.parties().recordCount(), 1);
    EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("C2"));

    // The quick search takes any text, quotes included.
    w.search(QStringLiteral("O'N"));
    ASSERT_EQ(w.parties().recordCount(), 1);
    EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("C3"));
    w.toolbar()->reloadButton()->click();
    EXPECT_EQ(w.parties().recordCount(), 3);
    EXPECT_EQ(w.parties().recNo(), 1);
}

TEST_P(PartyWindowTest, ButtonsFollowStateAndTheRightsOfTheOpening)
{
    seedParty(QStringLiteral("C"), QStringLiteral("C1"), QStringLiteral("甲"));
    seedParty(QStringLiteral("C"), QStringLiteral("C2"), QStringLiteral("乙"));
    main_u_add = main_u_delete = main_u_save = main_u_ptint = false;
    PartyWindow w(PartyKind::Customer);
    main_u_add = main_u_delete = main_u_save = main_u_ptint = true; // another window's opening
    w.updateActions();
    EXPECT_FALSE(w.toolbar()->addButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->previousButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->nextButton()->isEnabled());
    // Without the save right the stored party refuses the edit itself.
    EXPECT_FALSE(w.parties().edit());
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->cancelButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->nextButton()->isEnabled());
}

TEST_P(PartyWindowTest, AddressWizardLeftByItsCloseBoxChangesNothing)
{
    seedParty(QStringLiteral("C"), QStringLiteral("C1"), QStringLiteral("甲"));
    PartyWindow w(PartyKind::Customer);
    script->onModal([](QDialog &) { return int(QDialog::Rejected); });
    w.pickAddress(QStringLiteral("cus_add"));
    EXPECT_EQ(script->modalCount(), 1);
    EXPECT_EQ(w.parties().state(), qdb::DatasetState::Browse);
    EXPECT_TRUE(w.parties().fieldByName(QStringLiteral("cus_add")).asString().isEmpty());

    // Confirmed, the address goes into the delivery address.
    script->onModal([](QDialog &d) {
        auto &wizard = dynamic_cast<AddressWizard &>(d);
        wizard.addressEdit()->setPlainText(QStringLiteral("台中市西區民生路1號"));
        wizard.confirmButton()->click();
        return int(QDialog::Accepted);
    });
    w.pickAddress(QStringLiteral("cus_add1"));
    EXPECT_EQ(w.parties().state(), qdb::DatasetState::Edit);
    EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_add1")).asString(), QStringLiteral("台中市西區民生路1號"));
    EXPECT_TRUE(w.parties().fieldByName(QStringLiteral("cus_add")).asString().isEmpty());
}

// A and B show a stored customer with its contacts, addresses and a talk. A,
// another clerk, saves a change of one list (a contact deleted and the rest
// renumbered, an address changed, a talk added); B, still showing the old
// lists, types a phone number and changes a list and saves: refused in the
// changed-meanwhile words, nothing of B's save written (the party's row
// neither), and B shows the party as stored. B's change typed again is
// stored, and B's next save goes through.
TEST_P(PartyWindowTest, ASaveOverListsAnotherClerkSavedIsRefusedAndShowsThem)
{
    const QString contacts = QStringLiteral("select * from cusatt where comp = ? and cus_type = 'C' and cus_no = 'P1'"
                                            " and att_type = 'u' order by sn");
    const QString addresses = QStringLiteral("select * from cusatt where comp = ? and cus_type = 'C' and cus_no = 'P1'"
                                             " and att_type = 'c' order by sn");
    const QString talks =
        QStringLiteral("select * from cushis where comp = ? and cus_type = 'C' and cus_no = 'P1' order by sn");
    const auto renumber = [](qdb::Dataset &rows) {
        int position = 0;
        for (rows.first(); !rows.eof(); rows.next())
            qtest::editRow(rows, rows.recNo(), QStringLiteral("sn"), QString::number(++position));
    };
    const auto addTalk = [](qdb::Dataset &rows) {
        rows.append();
        for (const auto &[field, value] :
             std::initializer_list<std::pair<const char *, QString>>{{"comp", kComp},
                                                                     {"cus_type", QStringLiteral("C")},
                                                                     {"cus_no", QStringLiteral("P1")},
                                                                     {"sn", QStringLiteral("2")},
                                                                     {"his_date", QStringLiteral("2024/05/16")},
                                                                     {"his_memo", QStringLiteral("theirs")}})
            rows.fieldByName(QString::fromLatin1(field)).setValue(value);
        rows.post();
    };
    const auto grid = [](PartyWindow &w, const char *name, int page) {
        w.pages()->setCurrentIndex(page);
        return w.findChild<StripedGrid *>(QString::fromLatin1(name))->grid();
    };
    const auto typeTalk = [&grid](PartyWindow &w) {
        w.findChild<QPushButton *>(QStringLiteral("talkAddButton"))->click();
        qui::DBGrid *talkGrid = grid(w, "talkList", 3);
        ASSERT_TRUE(qtest::typeIntoCell(talkGrid, w.talks().recordCount() - 1, "his_memo", QStringLiteral("mine")));
    };
    const QStringList contacts0{QStringLiteral("u|1|Amy|||"), QStringLiteral("u|2|Ben|||"),
                                QStringLiteral("u|3|Cat|||")};
    const QStringList addresses0{QStringLiteral("c|1||Home||台北"), QStringLiteral("c|2||Shop||新竹")};
    const QStringList talks0{QStringLiteral("h|1|2024/01/10|first")};
    const QStringList talksAfter =
        talks0 + QStringList{QStringLiteral("h|2|2024/05/16|theirs"), QStringLiteral("h|3|2024/05/17|mine")};
    const struct {
        const char *name;
        QString theirList;
        std::function<void(qdb::Dataset &)> theirs;
        std::function<void(PartyWindow &)> shows; // B's view before A saves
        std::function<void(PartyWindow &)> mine;
        QStringList stored; // after B's change typed again
    } cases[] = {
        {"a contact deleted, the rest renumbered", contacts,
         [&](qdb::Dataset &rows) {
             rows.first();
             rows.remove();
             renumber(rows);
         },
         nullptr,
         [&](PartyWindow &w) {
             const int cat = int(qtest::valuesOf(w.contacts(), "att_name").indexOf(QStringLiteral("Cat")));
             ASSERT_TRUE(qtest::typeIntoCell(grid(w, "contactList", 1), cat, "att_tel", QStringLiteral("0912")));
         },
         QStringList{QStringLiteral("u|1|Ben|||"), QStringLiteral("u|2|Cat||0912|")} + addresses0 + talks0},
        {"an address changed", addresses,
         [](qdb::Dataset &rows) { qtest::editRow(rows, 1, QStringLiteral("att_add"), QStringLiteral("台中")); },
         nullptr,
         [&](PartyWindow &w) {
             qtest::clickCell(grid(w, "addressList", 2), 0, "att_sname");
             w.findChild<QPushButton *>(QStringLiteral("addressDeleteButton"))->click();
         },
         contacts0 + QStringList{QStringLiteral("c|1||Shop||新竹")} + talks0},
        {"a talk added", talks, addTalk, nullptr, typeTalk, contacts0 + addresses0 + talksAfter},
        {"a talk added outside the period shown", talks, addTalk,
         [](PartyWindow &w) {
             w.talksFromEdit()->setMaskedText(QStringLiteral("2024/01/01"));
             w.talksToEdit()->setMaskedText(QStringLiteral("2024/01/31"));
             w.findChild<QPushButton *>(QStringLiteral("talkQueryButton"))->click();
         },
         typeTalk, contacts0 + addresses0 + talksAfter},
    };
    // Each list's rows joined, so that a failure prints them.
    const auto text = [](const QStringList &rows) { return rows.join(QStringLiteral(", ")).toStdString(); };
    const auto stored = [this, &text] {
        return text(
            column(QStringLiteral("select att_type || '|' || sn || '|' || att_name || '|' || att_sname || '|' || "
                                  "att_tel || '|' || att_add from cusatt where comp = ? and cus_no = 'P1' "
                                  "order by att_type desc, sn"),
                   {kComp})
            + column(QStringLiteral("select 'h|' || sn || '|' || his_date || '|' || his_memo from cushis "
                                    "where comp = ? and cus_no = 'P1' order by sn"),
                     {kComp}));
    };
    const auto shown = [&text](PartyWindow &w) {
        const QStringList fields{QStringLiteral("att_type"),  QStringLiteral("sn"),      QStringLiteral("att_name"),
                                 QStringLiteral("att_sname"), QStringLiteral("att_tel"), QStringLiteral("att_add")};
        QStringList rows = qtest::rowsOf(w.contacts(), fields) + qtest::rowsOf(w.addresses(), fields);
        for (const QString &talk :
             qtest::rowsOf(w.talks(), {QStringLiteral("sn"), QStringLiteral("his_date"), QStringLiteral("his_memo")}))
            rows << QStringLiteral("h|") + talk;
        return text(rows);
    };
    const auto party = [this, &text] {
        return text(
            column(QStringLiteral("select coalesce(cus_tel1, '') || '|' || coalesce(cus_chtime, '') from custom "
                                  "where comp = ? and cus_no = 'P1'"),
                   {kComp}));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from custom"));
        exec(QStringLiteral("delete from cusatt"));
        exec(QStringLiteral("delete from cushis"));
        seedParty(QStringLiteral("C"), QStringLiteral("P1"), QStringLiteral("甲商"));
        const QString attRow = QStringLiteral("insert into cusatt (comp, cus_type, cus_no, att_type, sn, att_name, "
                                              "att_sname, att_tel, att_add) values (?, 'C', 'P1', ?, ?, ?, ?, '', ?)");
        for (const auto &[sn, name] : {std::pair{"1", "Amy"}, {"2", "Ben"}, {"3", "Cat"}})
            exec(attRow, {kComp, QStringLiteral("u"), QString::fromLatin1(sn), QString::fromLatin1(name), QString(""),
                          QString("")});
        exec(attRow, {kComp, QStringLiteral("c"), QStringLiteral("1"), QString(""), QStringLiteral("Home"),
                      QStringLiteral("台北")});
        exec(attRow, {kComp, QStringLiteral("c"), QStringLiteral("2"), QString(""), QStringLiteral("Shop"),
                      QStringLiteral("新竹")});
        exec(QStringLiteral("insert into cushis (comp, cus_type, cus_no, sn, his_date, his_att, his_type, his_memo) "
                            "values (?, 'C', 'P1', '1', '2024/01/10', '', '', 'first')"),
             {kComp});
        ASSERT_EQ(stored(), text(contacts0 + addresses0 + talks0));
        const std::string partyBefore = party();

        PartyWindow w(PartyKind::Customer);
        w.resize(1200, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        if (c.shows)
            c.shows(w);
        ASSERT_NO_FATAL_FAILURE(anotherClerkSaves(c.theirList, c.theirs));
        const std::string theirs = stored();

        script->clear();
        auto *phone = w.findChild<qui::DBEdit *>(QStringLiteral("phone1Edit"));
        qtest::typeInto(phone, QStringLiteral("02-1234"));
        qtest::leave(phone);
        ASSERT_NO_FATAL_FAILURE(c.mine(w));
        ASSERT_TRUE(w.toolbar()->saveButton()->isEnabled());
        w.toolbar()->saveButton()->click();
        EXPECT_EQ(lastText().toStdString(), quelt::kChangedMeanwhile.toStdString());
        EXPECT_EQ(stored(), theirs);
        EXPECT_EQ(party(), partyBefore);
        // Shown as stored, the typing dropped.
        EXPECT_EQ(shown(w), theirs);
        EXPECT_TRUE(w.parties().fieldByName(QStringLiteral("cus_tel1")).asString().isEmpty());
        EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());

        script->clear();
        ASSERT_NO_FATAL_FAILURE(c.mine(w));
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(stored(), text(c.stored));
        EXPECT_EQ(shown(w), text(c.stored));

        // The clerk's own next save is no change of another's.
        qtest::typeInto(phone, QStringLiteral("02-1234"));
        qtest::leave(phone);
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(party(), "02-1234|2024/05/17");
        EXPECT_EQ(stored(), text(c.stored));
    }
}

QUELT_INSTANTIATE_ENGINES(PartyWindowTest);
