// The party window's tools and the contact picker: copies within the company
// and from another one, the spreadsheet export read back, the web map, the
// SMS hand-over, the party's documents, and the picker's three modes.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/globals.h"
#include "master/contactpicker.h"
#include "master/partycopy.h"
#include "master/partywindow.h"
#include "masterfixture.h"
#include "platform/office/sheetreader.h"
#include "platform/sys/settings.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/menutable.h"
#include "shell/systools.h"
#include "shell/outputfile.h"

using quelt::PartyKind;

// The party window's tools run against a desktop that opens nothing: SetUp swaps the open-document
// hook for one that records each path in `opened` and whether a file existed there at that moment
// in `openedExisting`.
class PartyToolsTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        // TearDown resets the hooks before the base teardown, so this lambda's captured `this` is
        // not reached once the fixture is gone.
        quelt::sysToolHooks().openDocument = [this](const QString &path) {
            opened << path;
            openedExisting << QFileInfo::exists(path);
            return true;
        };
    }
    void TearDown() override
    {
        quelt::resetSysToolHooks();
        MasterTest::TearDown();
    }
    // The phone is "tel-" plus the number, so a copied row shows which party it came from; the
    // fixed customer date lets a copy be checked for carrying it over.
    void seedParty(const QString &comp, const QString &type, const QString &number, const QString &name)
    {
        qtest::Party(type, number)
            .name(name)
            .fullName(name)
            .phone(QStringLiteral("tel-") + number)
            .set(QStringLiteral("cus_date"), QStringLiteral("2020/01/01"))
            .store(db(), comp);
    }
    // Sorted by number, so results compare against plain ordered lists; the type defaults to
    // customers.
    QStringList numbers(const QString &comp, const QString &type = QStringLiteral("C"))
    {
        return column(QStringLiteral("select cus_no from custom where comp = ? and cus_type = ? order by cus_no"),
                      {comp, type});
    }

    // Every path handed to the open-document hook, in order.
    QStringList opened;
    // For each entry of `opened`, whether a file was at that path when it was handed over.
    QList<bool> openedExisting;
};

// A single copy within the company: five bad inputs are refused with a data-error caption, then a
// good one adds the row.
TEST_P(PartyToolsTest, SingleCopyAndItsRefusals)
{
    seedParty(kComp, QStringLiteral("C"), QStringLiteral("A1"), QStringLiteral("甲"));
    seedParty(kComp, QStringLiteral("C"), QStringLiteral("A2"), QStringLiteral("乙"));
    PartyWindow w(PartyKind::Customer);
    // Opening the copy panel fills the source with the window's current party, A1.
    w.copyButton()->click();
    EXPECT_FALSE(w.copyPanel()->isHidden());
    EXPECT_EQ(w.copyFromEdit()->text(), QStringLiteral("A1"));
    struct Case {
        const char *name;
        const char *from;
        const char *to;
        const char *message;
    } cases[] = {
        {"source missing", "ZZ", "B1", "來源編號不存在!"}, {"source empty", "", "B1", "來源編號不存在!"},
        {"target empty", "A1", "", "拷貝編號不可以為空!"}, {"target of blanks", "A1", "  ", "拷貝編號不可以為空!"},
        {"target exists", "A1", "A2", "客戶編號重複!"},
    };
    // Every refusal must leave the stored numbers exactly as seeded.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        w.copyFromEdit()->setText(QString::fromUtf8(c.from));
        w.copyToEdit()->setText(QString::fromUtf8(c.to));
        w.copyPanel()->findChild<QPushButton *>(QStringLiteral("copyOneButton"))->click();
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(numbers(kComp), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    }
    script->clear();
    w.copyFromEdit()->setText(QStringLiteral("A1"));
    w.copyToEdit()->setText(QStringLiteral("A9"));
    w.copyPanel()->findChild<QPushButton *>(QStringLiteral("copyOneButton"))->click();
    // A successful copy posts no message at all; the last text is shown only to explain a failure.
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(numbers(kComp), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A9")}));
    // The copy keeps A1's name, date and phone, but its change date is the fixed clock date, not
    // A1's.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from custom where cus_no = 'A9' and cus_name = '甲'"
                             " and cus_date = '2020/01/01' and cus_chtime = '2024/05/17' and cus_tel1 = 'tel-A1'")),
        1);
    // After the copy the window stands on the new party and the panel is hidden again.
    EXPECT_EQ(w.parties().fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("A9"));
    EXPECT_TRUE(w.copyPanel()->isHidden());
}

// Copies a range of customers from another company, skipping numbers this company already has.
TEST_P(PartyToolsTest, RangeCopyFromAnotherCompany)
{
    const QString other = QStringLiteral("分公司");
    qtest::Company(other).store(db());
    qtest::Company(kComp).store(db());
    for (const char *n : {"A001", "A002", "A003", "A004", "A005"})
        seedParty(other, QStringLiteral("C"), QString::fromLatin1(n),
                  QString(QStringLiteral("分-") + QString::fromLatin1(n)));
    seedParty(other, QStringLiteral("S"), QStringLiteral("A001"), QStringLiteral("供應商"));
    seedParty(kComp, QStringLiteral("C"), QStringLiteral("A002"), QStringLiteral("本公司的"));
    PartyWindow w(PartyKind::Customer);
    w.copyButton()->click();
    // After the second click the company list must still hold each other company once, as the
    // distinct query below selects them.
    w.copyButton()->click();
    QStringList listed;
    for (int i = 0; i < w.copyCompanyBox()->count(); ++i)
        listed << w.copyCompanyBox()->itemText(i);
    EXPECT_EQ(listed,
              column(QStringLiteral("select distinct comp_name from company where comp_name <> ? order by comp_name"),
                     {kComp}))
        << "each other company once";
    EXPECT_TRUE(listed.contains(other));
    w.copyCompanyBox()->setCurrentText(other);
    w.rangeFirstEdit()->setText(QStringLiteral("A001"));
    w.rangeLastEdit()->setText(QStringLiteral("A004"));
    w.copyPanel()->findChild<QPushButton *>(QStringLiteral("copyRangeButton"))->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    // The range A001 to A004 is copied, but the supplier A001 is of another kind and stays behind.
    EXPECT_EQ(numbers(kComp), (QStringList{"A001", "A002", "A003", "A004"}));
    EXPECT_EQ(numbers(kComp, QStringLiteral("S")), QStringList{});
    // A002 already existed here, so the copy leaves it untouched: only A001, A003 and A004 are
    // new, which is why 3 rows carry the clock date.
    EXPECT_EQ(db().scalar(QStringLiteral("select cus_name from custom where comp = ? and cus_no = 'A002'"), {kComp})
                  .toString(),
              QStringLiteral("本公司的"));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from custom where comp = ? and cus_chtime = '2024/05/17'"), {kComp}), 3);
    // The window's list shows the four customers after the copy.
    EXPECT_EQ(w.parties().recordCount(), 4);

    // Both bounds empty: every missing party of the kind.
    int copied = 0;
    // With both bounds empty only A005 is still missing, so exactly one party is copied.
    EXPECT_TRUE(quelt::copyPartyRange(db(), kComp, PartyKind::Customer, other, QString(), QString(), &copied).ok());
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(numbers(kComp), (QStringList{"A001", "A002", "A003", "A004", "A005"}));
}

TEST_P(PartyToolsTest, ExportIsReadBackFromTheWrittenFile)
{
    // A folder per engine, cleared first, so the file read back must have been written by this
    // run.
    main_app_path = QDir(qtest::tempDir())
                        .filePath(QStringLiteral("export-") + QString::fromStdString(qtest::engineName(GetParam())));
    QDir(main_app_path).removeRecursively();
    seedParty(kComp, QStringLiteral("C"), QStringLiteral("007"), QStringLiteral("零零七"));
    seedParty(kComp, QStringLiteral("C"), QStringLiteral("A1"), QStringLiteral("甲"));
    PartyWindow w(PartyKind::Customer);
    w.exportButton()->click();
    ASSERT_EQ(script->messages().size(), 1u);
    // The message text is built from the same path the export used.
    EXPECT_EQ(lastText(), quelt::exportDoneText(PartyWindow::exportPath()));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料輸出發送"));
    const QString path = PartyWindow::exportPath();
    // The file name carries the fixed clock time, 2024/05/17 09:00:00.
    EXPECT_TRUE(path.endsWith(QStringLiteral("/temp/客戶廠商資料_20240517-090000.xlsx")));
    // The file is handed to the desktop once, and it already exists when handed over.
    ASSERT_EQ(opened, QStringList{path});
    EXPECT_TRUE(openedExisting.value(0));
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(path, QStringLiteral("Sheet1"), &sheet).ok);
    // One title row plus the two parties; rows and columns count from 1.
    ASSERT_EQ(sheet.rowCount(), 3);
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("編號"));
    EXPECT_EQ(sheet.text(1, 16), QStringLiteral("發票抬頭"));
    // A number with leading zeros must come back as "007", not as a number.
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("007")) << "numbers kept as text";
    EXPECT_EQ(sheet.text(2, 2), QStringLiteral("零零七"));
    EXPECT_EQ(sheet.text(3, 5), QStringLiteral("tel-A1"));
}

// When the temp folder cannot be made, the single message must be an error, and nothing is opened.
TEST_P(PartyToolsTest, ExportThatCannotBeWrittenSaysSoAndNotThatItIsDone)
{
    // The program folder is a file: no temp folder can be made under it.
    main_app_path =
        QDir(qtest::tempDir())
            .filePath(QStringLiteral("not-a-folder-") + QString::fromStdString(qtest::engineName(GetParam())));
    // An empty file at the program path blocks any folder beneath it.
    QFile file(main_app_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    seedParty(kComp, QStringLiteral("C"), QStringLiteral("A1"), QStringLiteral("甲"));
    PartyWindow w(PartyKind::Customer);
    w.exportList();
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_NE(lastText(), QStringLiteral("轉檔完成!"));
    EXPECT_FALSE(lastText().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    // Removed so the path does not stay behind as a file.
    QFile::remove(main_app_path);
}

// The map address is built from the web-map setting and the chosen address field, then handed to
// the desktop.
TEST_P(PartyToolsTest, WebMapAddressIsASettingAndItsQueryIsEncoded)
{
    const QString settings = QDir(qtest::tempDir()).filePath(QStringLiteral("party-settings.ini"));
    // A settings file of its own, emptied and released before the assertions, so a failing ASSERT
    // cannot leave the setting behind.
    qsys::useSettingsFile(settings);
    qsys::writeSetting(quelt::WebMapSetting, QStringLiteral("https://maps.example.org"));
    qtest::Party::customer(QStringLiteral("M1"))
        .name(QStringLiteral("甲"))
        .address(QStringLiteral("台北市 A&B #3"))
        .set(QStringLiteral("cus_add1"), QStringLiteral("高雄"))
        .store(db(), kComp);
    PartyWindow w(PartyKind::Customer);
    // Each call reads the named field of the current party: the main address, then the second one.
    w.showMap(QStringLiteral("cus_add"));
    w.showMap(QStringLiteral("cus_add1"));
    qsys::removeSetting(quelt::WebMapSetting);
    qsys::useSettingsFile(QString());
    ASSERT_EQ(opened.size(), 2);
    // The base has no trailing slash; the query is encoded as in the rules test.
    EXPECT_EQ(opened.at(0), QStringLiteral("https://maps.example.org/maps?f=q&hl=zh-TW&geocode=&q="
                                           "%E5%8F%B0%E5%8C%97%E5%B8%82%20A%26B%20%233&ie=UTF"));
    EXPECT_EQ(opened.at(1),
              QStringLiteral("https://maps.example.org/maps?f=q&hl=zh-TW&geocode=&q=%E9%AB%98%E9%9B%84&ie=UTF"));

    // Mail and web site open through the desktop as well.
    exec(QStringLiteral("update custom set cus_mail = 'a@b.example', cus_web = 'https://b.example'"));
    // Reloaded so the window sees the mail and web site written behind its back.
    w.reload();
    w.writeMail();
    w.openWebSite();
    // The first two entries are the map addresses.
    EXPECT_EQ(opened.mid(2), (QStringList{QStringLiteral("mailto:a@b.example"), QStringLiteral("https://b.example")}));
}

// SMS writes the main contact, the mobile number and the clock's date and time into this user's
// own temp row, then opens the wizard once.
TEST_P(PartyToolsTest, SmsHandsTheMainContactToTheWizard)
{
    main_user_no = QStringLiteral("u1");
    main_user_computer = QStringLiteral("pc1");
    qtest::Party::customer(QStringLiteral("M1"))
        .name(QStringLiteral("甲"))
        .contact(QStringLiteral("王先生"))
        .set(QStringLiteral("cus_moible"), QStringLiteral("0912345678"))
        .store(db(), kComp);
    // This user's row starts with 'old', which must be replaced; the other user's row must stay as
    // it is.
    exec(QStringLiteral("insert into ptemp (comp, account, login_host, P00) values (?, 'u1', 'pc1', 'old')"), {kComp});
    exec(QStringLiteral("insert into ptemp (comp, account, login_host, P00) values (?, 'u2', 'pc2', 'other')"),
         {kComp});
    PartyWindow w(PartyKind::Customer);
    w.sendSms();
    EXPECT_EQ(script->modalCount(), 1);
    // The date has no leading zeros (2024/5/17) while the time keeps them.
    EXPECT_EQ(column(QStringLiteral("select P00 || '|' || P01 || '|' || P02 || '|' || P03 from ptemp"
                                    " where comp = ? and account = 'u1' and login_host = 'pc1'"),
                     {kComp}),
              QStringList{QStringLiteral("王先生|0912345678|2024/5/17|09:00:00")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from ptemp where P00 = 'other'")), 1);
}

// Lists the party's documents by group and period; the open button follows whether any row is
// listed.
TEST_P(PartyToolsTest, DocumentListByGroupAndPeriod)
{
    qtest::Party::customer(QStringLiteral("D1")).name(QStringLiteral("甲")).store(db(), kComp);
    struct Doc {
        const char *type;
        const char *no;
        const char *date;
    } docs[] = {{"銷貨", "S1", "2024/01/10"},
                {"銷貨退回", "S2", "2024/02/10"},
                {"報價", "Q1", "2024/03/10"},
                {"進貨", "P1", "2024/04/10"},
                {"組合", "X1", "2024/04/11"}};
    // Each document gets one line of A001, one at 100.
    for (const Doc &d : docs)
        qtest::Document(QString::fromUtf8(d.type), QString::fromLatin1(d.no))
            .date(QString::fromLatin1(d.date))
            .party(QStringLiteral("D1"))
            .line(QStringLiteral("A001"), 1, 100)
            .store(db(), kComp);
    PartyWindow w(PartyKind::Customer);
    struct Case {
        const char *group;
        const char *from;
        const char *to;
        int rows;
    } cases[] = {{"全部", "", "", 4},
                 {"銷/退貨", "", "", 2},
                 {"報價訂單", "", "", 1},
                 {"寄賣歸還", "", "", 0},
                 {"全部", "2024/02/01", "2024/03/31", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.group) + c.from);
        w.documentGroupBox()->setCurrentText(QString::fromUtf8(c.group));
        w.documentsFromEdit()->setMaskedText(QString::fromLatin1(c.from));
        w.documentsToEdit()->setMaskedText(QString::fromLatin1(c.to));
        w.listDocuments();
        EXPECT_EQ(w.documents().recordCount(), c.rows);
        EXPECT_EQ(w.openDocumentButton()->isEnabled(), c.rows > 0);
    }
    // Another page closes the list.
    w.pages()->setCurrentIndex(1);
    EXPECT_FALSE(w.documents().isActive());
    EXPECT_FALSE(w.openDocumentButton()->isEnabled());
}

// The menu opens the supplier window; its documents open their editors only under the rights
// check, and an editor it owns closes with it.
TEST_P(PartyToolsTest, MenuOpensThePartyWindowAndItsDocumentsOpenTheirEditors)
{
    MainWindow form;
    form.resize(1280, 900);
    qtest::Party::supplier(QStringLiteral("V1")).name(QStringLiteral("甲")).store(db(), kComp);
    qtest::Document(QStringLiteral("進貨"), QStringLiteral("P1"))
        .date(QStringLiteral("2024/01/01"))
        .party(QStringLiteral("V1"))
        .store(db(), kComp);
    qtest::Document(QStringLiteral("託售"), QStringLiteral("T1"))
        .date(QStringLiteral("2024/01/02"))
        .party(QStringLiteral("V1"))
        .store(db(), kComp);
    // One rights row with every right but lock and cost; the second value is the program code.
    const QString grant = QStringLiteral(
        "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, u_cost)"
        " values (?, 'tester', ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'N')");
    exec(grant, {kComp, QStringLiteral("B03")});
    const quelt::MenuEntry *entry = quelt::findMenuEntry(QStringLiteral("N5"));
    ASSERT_NE(entry, nullptr);
    quelt::runMenuEntry(form, *entry);
    auto *w = dynamic_cast<PartyWindow *>(form.findChildWindow(QStringLiteral("cusinput_2")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind(), PartyKind::Supplier);

    w->listDocuments();
    // Both seeded documents belong to V1, so both are listed.
    ASSERT_EQ(w->documents().recordCount(), 2);
    // No right for purchases: refused, nothing opens.
    script->clear();
    // The first row is the purchase; with only B03 granted its editor is refused.
    w->openDocumentButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("沒有權限!"));
    EXPECT_EQ(form.findChildWindow(QStringLiteral("stock_3")), nullptr);
    exec(grant, {kComp, QStringLiteral("D03")});
    exec(grant, {kComp, QStringLiteral("D09")});
    // After the two further grants the purchase editor opens, with the stock type set to the
    // document's kind.
    w->openDocumentButton()->click();
    EXPECT_NE(form.findChildWindow(QStringLiteral("stock_3")), nullptr);
    EXPECT_EQ(main_stock_type, QStringLiteral("進貨"));
    // The consignment editor belongs to the party window and closes with it.
    w->documents().last();
    w->openDocumentButton()->click();
    EXPECT_NE(form.findChildWindow(QStringLiteral("bstock_1")), nullptr);
    w->toolbar()->exitButton()->click();
    // Closing is deferred, so the pending deletes are run before the windows are looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.findChildWindow(QStringLiteral("cusinput_2")), nullptr);
    EXPECT_EQ(form.findChildWindow(QStringLiteral("bstock_1")), nullptr);
    // The purchase editor is not owned by the party window and stays open.
    EXPECT_NE(form.findChildWindow(QStringLiteral("stock_3")), nullptr);
}

// Seeds four contact rows for number P1, of which only two are this company's customer rows; the
// supplier row and the other company's row must never be listed.
class ContactPickerTest : public MasterTest {
protected:
    void seedRows()
    {
        const QString insert = QStringLiteral("insert into cusatt (comp, cus_type, cus_no, att_type, sn, att_name, "
                                              "att_tel, att_sname, att_invo, att_ivname, att_add)"
                                              " values (?, ?, ?, ?, '1', ?, ?, ?, ?, ?, ?)");
        exec(insert, {kComp, "C", "P1", "u", "老王", "02-1", "", "", "", ""});
        exec(insert, {kComp, "C", "P1", "c", "小李", "02-2", "總店", "12345678", "和平文具", "台北市"});
        exec(insert, {kComp, "S", "P1", "c", "供應", "", "供", "", "", ""});
        exec(insert, {QStringLiteral("別家"), "C", "P1", "c", "別", "", "別", "", "", ""});
    }
};

// Each word picks a mode, and each mode lists the same two rows under its own columns.
TEST_P(ContactPickerTest, ThreeModes)
{
    seedRows();
    struct Case {
        const char *word;
        int rows;
        QStringList titles;
    } cases[] = {
        {"發票", 2, {"統編", "發票抬頭"}},
        {"送貨", 2, {"簡稱", "連絡人", "聯絡電話", "地址"}},
        {"連絡", 2, {"連絡人", "聯絡電話", "地址"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        ContactPicker picker(QStringLiteral("P1"), QStringLiteral("C"),
                             ContactPicker::modeOf(QString::fromUtf8(c.word)));
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("連絡資料查詢"));
        EXPECT_EQ(picker.rows().recordCount(), c.rows);
        QStringList titles;
        for (int i = 0; i < picker.grid()->gridColumnCount(); ++i)
            titles << picker.grid()->gridColumn(i).title;
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_P(ContactPickerTest, ChoiceAndLeave)
{
    seedRows();
    // The scripted modal runs in place of the dialog's own loop: it finds the 總店 row and clicks
    // the choose button.
    script->onModal([](QDialog &d) {
        auto &picker = dynamic_cast<ContactPicker &>(d);
        EXPECT_TRUE(picker.rows().locate(QStringLiteral("att_sname"), {QStringLiteral("總店")}));
        picker.chooseButton()->click();
        return 0;
    });
    const auto chosen =
        ContactPicker::pick(nullptr, QStringLiteral("P1"), QStringLiteral("C"), ContactPicker::Mode::Delivery);
    ASSERT_TRUE(chosen.has_value());
    // The chosen value carries the fields of the located row, including those its grid does not
    // show.
    EXPECT_EQ(chosen->shortName, QStringLiteral("總店"));
    EXPECT_EQ(chosen->name, QStringLiteral("小李"));
    EXPECT_EQ(chosen->invoiceTitle, QStringLiteral("和平文具"));
    EXPECT_EQ(chosen->address, QStringLiteral("台北市"));

    script->onModal([](QDialog &d) {
        dynamic_cast<ContactPicker &>(d).leaveButton()->click();
        return 0;
    });
    // Leaving gives no value.
    EXPECT_FALSE(ContactPicker::pick(nullptr, QStringLiteral("P1"), QStringLiteral("C"), ContactPicker::Mode::Contact));

    // A party without rows: an empty list, and "選取" still answers.
    script->onModal([](QDialog &d) {
        dynamic_cast<ContactPicker &>(d).chooseButton()->click();
        return 0;
    });
    // A party with no rows gives an empty list, yet choosing still returns a value, with empty
    // fields.
    const auto empty =
        ContactPicker::pick(nullptr, QStringLiteral("none"), QStringLiteral("C"), ContactPicker::Mode::Invoice);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->name.isEmpty());
}

// A title click sorts by that column, descending first (▼), then ascending (▲) on the next click.
TEST_P(ContactPickerTest, TitleClickSorts)
{
    seedRows();
    ContactPicker picker(QStringLiteral("P1"), QStringLiteral("C"), ContactPicker::Mode::Contact);
    picker.grid()->onTitleClick(0);
    EXPECT_EQ(picker.grid()->gridColumn(0).title, QStringLiteral("連絡人 ▼"));
    picker.rows().first();
    const QString firstDesc = picker.rows().fieldByName(QStringLiteral("att_name")).asString();
    picker.grid()->onTitleClick(0);
    EXPECT_EQ(picker.grid()->gridColumn(0).title, QStringLiteral("連絡人 ▲"));
    picker.rows().first();
    // With two different names, reversing the order must change the first row.
    EXPECT_NE(picker.rows().fieldByName(QStringLiteral("att_name")).asString(), firstDesc);
}

// Each fixture runs once per database engine.
QUELT_INSTANTIATE_ENGINES(PartyToolsTest);
QUELT_INSTANTIATE_ENGINES(ContactPickerTest);
