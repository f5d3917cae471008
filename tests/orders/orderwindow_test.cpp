// The order document editor driven as a user drives it: each of the four
// kinds opened, its tabs, columns and groups, a new document, the party,
// the header pickers, dates, browsing inside a search's selection,
// approval, reloading and leaving.

#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>

#include "common/globals.h"
#include "master/addresswizard.h"
#include "master/carrierpicker.h"
#include "master/contactpicker.h"
#include "master/partypicker.h"
#include "master/partyrules.h"
#include "orderfixture.h"
#include "lookups/documentsearchdialog.h"
#include "platform/sys/settings.h"
#include "common/dockind.h"
#include "shell/menutable.h"
#include "shell/recordtoolbar.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

namespace {

// Drives OrderWindow through the OrderTest fixture. The fixture opens editors, stores orders, runs
// SQL and owns `script`, which records message boxes and answers each modal dialog with a handler
// queued by onModal, in queue order. Settings that the window reads are handed over through
// globals such as main_stock_type, main_cus_type and the main_u_* rights. The tests set these
// before opening and reset them after, so they check that the window keeps the values it read at
// opening. The three helpers in the anonymous namespace read tab titles, column visibility and
// field text, so each test can compare plain values.
QStringList tabTitles(const QTabWidget *pages)
{
    QStringList titles;
    for (int i = 0; i < pages->count(); ++i)
        titles << pages->tabText(i);
    return titles;
}

// Takes the first column whose field name matches and returns its visible flag. A missing field
// records a non-fatal failure and returns false, so the calling expectation fails too and the test
// goes on.
bool columnShown(qui::DBGrid *grid, const char *field)
{
    for (int i = 0; i < grid->gridColumnCount(); ++i)
        if (grid->gridColumn(i).fieldName == QLatin1String(field))
            return grid->gridColumn(i).visible;
    ADD_FAILURE() << "no column " << field;
    return false;
}

QString text(qdb::Dataset &ds, const char *field)
{
    return ds.fieldByName(QLatin1String(field)).asString();
}

} // namespace

using Editor = OrderWindow;

// Has no members of its own; it gives TEST_P a suite name and inherits openEditor, storeOrder,
// exec, script and kComp from OrderTest.
class OrderWindowTest : public OrderTest {};

TEST_P(OrderWindowTest, FourNamesOpenTheirKindsAndAKindWithoutDocumentsStartsANewOne)
{
    // Each case holds the registry name, the kind word handed over in main_stock_type, the caption
    // the window must show and the party letter it must write back to main_cus_type.
    struct Case {
        const char *name, *kind, *caption, *party;
    } cases[] = {{"order", "報價", "報價單", "C"},
                 {"order_2", "訂購", "訂購單", "C"},
                 {"order_3", "採購", "採購單", "S"},
                 {"order_4", "詢價", "詢價單", "S"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main_stock_type = QString::fromUtf8(c.kind);
        // Cleared so the later check on main_cus_type can only pass if the window itself wrote the
        // party letter.
        main_cus_type.clear();
        // The registry builds the window from its name and the unique_ptr owns it; dynamic_cast
        // yields null if the registry returned another widget type, and the ASSERT then stops this
        // case.
        std::unique_ptr<QWidget> made(quelt::WindowRegistry::instance().create(QString::fromUtf8(c.name), nullptr));
        auto *w = dynamic_cast<Editor *>(made.get());
        ASSERT_NE(w, nullptr);
        main_stock_type = QStringLiteral("銷貨"); // read once, at the opening
        EXPECT_EQ(w->objectName(), QString::fromUtf8(c.name));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->title()->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->kind().word, QString::fromUtf8(c.kind));
        EXPECT_EQ(main_cus_type, QString::fromUtf8(c.party));
        // No document of the kind is stored, so the window opens straight into a new document.
        EXPECT_EQ(w->mode(), Editor::Mode::Add);
        qdb::Dataset &h = w->header();
        EXPECT_EQ(text(h, "stock_date"), QStringLiteral("2024/05/17"));
        EXPECT_EQ(text(h, "stock_acctmon"), QStringLiteral("2024/05"));
        // The number is R, then digits that follow the document date, then a three-digit daily
        // count that starts at 001 when nothing is stored for that day.
        EXPECT_EQ(text(h, "stock_no"), QStringLiteral("R1130517001"));
        EXPECT_EQ(text(h, "stock_type"), QString::fromUtf8(c.kind));
        EXPECT_EQ(text(h, "rec_type"), QStringLiteral("O"));
        EXPECT_EQ(text(h, "stock_invtype"), QStringLiteral("免稅"));
        EXPECT_EQ(text(h, "acct_no"), QStringLiteral("未結"));
        EXPECT_EQ(text(h, "acct_style"), QStringLiteral("0"));
        EXPECT_EQ(text(h, "stock_store"), QString()); // no warehouse
        EXPECT_EQ(text(h, "stock_cash"), QStringLiteral("NT$"));
        EXPECT_DOUBLE_EQ(h.fieldByName("stock_rate").asDouble(), 0.05);
        EXPECT_EQ(w->taxKindBox()->currentText(), QStringLiteral("免稅"));
        // In Add mode only saving and cancelling are offered; adding, both searches and the party
        // lock are off until the document is saved or cancelled.
        EXPECT_TRUE(w->toolbar()->saveButton()->isEnabled());
        EXPECT_TRUE(w->toolbar()->cancelButton()->isEnabled());
        EXPECT_FALSE(w->toolbar()->addButton()->isEnabled());
        EXPECT_FALSE(w->toolbar()->searchButton()->isEnabled());
        EXPECT_FALSE(w->documentSearchButton()->isEnabled());
        EXPECT_TRUE(w->partySearchButton()->isEnabled());
        EXPECT_TRUE(w->dateButton()->isEnabled());
        EXPECT_FALSE(w->partyEdit()->isReadOnly());
    }
}

TEST_P(OrderWindowTest, TabsColumnsAndGroupsOfEachKind)
{
    // Each flag tells whether a column or group must be visible for the kind; an empty
    // depositTitles means the kind has no deposit grid at all.
    struct Case {
        const char *kind;
        QStringList tabs;
        bool deliveryAddress, purchaseOrder, recipientAndInvoice, webShop;
        QStringList depositTitles;
    } cases[] = {
        {"報價", {"產品明細", "備註"}, true, false, true, false, {}},
        {"訂購",
         {"產品明細", "備註", "未交貨查詢", "預收款明細"},
         true,
         true,
         true,
         true,
         {"收款日期", "經辦人", "收款類別", "金額", "說明"}},
        {"採購",
         {"產品明細", "備註", "未交貨查詢", "預付款明細"},
         false,
         false,
         false,
         false,
         {"收款日期", "經辦人", "付款類別", "付款金額", "說明"}},
        {"詢價", {"產品明細", "備註"}, false, false, false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto w = openEditor(QString::fromUtf8(c.kind));
        EXPECT_EQ(tabTitles(w->pages()), c.tabs);
        qui::DBGrid *lines = w->lineGrid();
        EXPECT_EQ(columnShown(lines, "item_add"), c.deliveryAddress);
        EXPECT_EQ(columnShown(lines, "srec_no2"), c.purchaseOrder);
        // Shown on every kind: colour and size (at 40), length, width and area.
        for (const char *always : {"item_sp", "item_sp1", "item_H", "item_K", "item_q2"})
            EXPECT_TRUE(columnShown(lines, always)) << always;
        // The area column stays hidden on every kind, whatever the other flags say.
        EXPECT_FALSE(columnShown(lines, "stock_area"));
        // isHidden reads the widget's own hide flag, so these checks hold even though the window
        // is never shown on screen.
        EXPECT_EQ(!w->recipientGroup()->isHidden(), c.recipientAndInvoice);
        EXPECT_EQ(!w->invoiceFields()->isHidden(), c.recipientAndInvoice);
        EXPECT_FALSE(w->carrierGroup()->isHidden());
        EXPECT_EQ(!w->webShopImportButton()->isHidden(), c.webShop);
        EXPECT_FALSE(w->taxRateEdit()->isHidden());
        // Kinds without a deposit tab must not build the grid, so a null pointer is the expected
        // result.
        if (c.depositTitles.isEmpty()) {
            EXPECT_EQ(w->depositGrid(), nullptr);
        } else {
            QStringList titles;
            for (int i = 0; i < w->depositGrid()->gridColumnCount(); ++i)
                titles << w->depositGrid()->gridColumn(i).title;
            EXPECT_EQ(titles, c.depositTitles);
            // With no delivery row selected on opening, the delivery detail button starts
            // disabled.
            EXPECT_FALSE(w->deliveryDetailButton()->isEnabled());
        }
    }
}

TEST_P(OrderWindowTest, ColourSizeButtonHidesAndShowsBothColumns)
{
    auto w = openEditor(QStringLiteral("報價"));
    // The button toggles both columns together; a second click must restore both, so it cannot be
    // a one-way hide.
    w->colourSizeButton()->click();
    EXPECT_FALSE(columnShown(w->lineGrid(), "item_sp"));
    EXPECT_FALSE(columnShown(w->lineGrid(), "item_sp1"));
    w->colourSizeButton()->click();
    EXPECT_TRUE(columnShown(w->lineGrid(), "item_sp"));
    EXPECT_TRUE(columnShown(w->lineGrid(), "item_sp1"));
}

TEST_P(OrderWindowTest, PartyTypedByCodeFillsTheHeaderAndTheOtherKindIsRefused)
{
    // A quotation and an order are stored for the same customer, so the memo check further down
    // can tell which of the two documents is copied.
    storeOrder(QStringLiteral("報價"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
               QStringLiteral("C001"));
    storeOrder(QStringLiteral("訂購"), QStringLiteral("R1130502001"), QStringLiteral("2024/05/02"),
               QStringLiteral("C001"));
    auto w = openEditor(QStringLiteral("報價"));
    w->toolbar()->addButton()->click();
    qdb::Dataset &h = w->header();
    // The memo is typed before any party is chosen, to see whether choosing a party overwrites it.
    h.fieldByName("stock_memo1").setValue(QStringLiteral("typed"));

    // setText returns false when the field's validation refuses the value. The refusal shows a
    // critical box with this text and caption, and it leaves the field empty.
    EXPECT_FALSE(h.fieldByName("stock_ip").setText(QStringLiteral("S001"))); // a supplier is no customer
    EXPECT_EQ(script->lastText(), QStringLiteral("編號錯誤!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
    EXPECT_EQ(text(h, "stock_ip"), QString());

    // A party without a tax kind or rate keeps the tax kind; its rate is empty.
    EXPECT_TRUE(h.fieldByName("stock_ip").setText(QStringLiteral("C002")));
    EXPECT_EQ(text(h, "stock_invtype"), QStringLiteral("免稅"));
    // Rate is null rather than 0, so the party's missing rate is carried over as it is and not
    // defaulted.
    EXPECT_TRUE(h.fieldByName("stock_rate").isNull());
    EXPECT_EQ(text(h, "stock_memo1"), QStringLiteral("typed")); // no earlier quotation: memo kept

    EXPECT_TRUE(h.fieldByName("stock_ip").setText(QStringLiteral("C001")));
    struct Expect {
        const char *field, *value;
    } expected[] = {{"stock_ip", "C001"},
                    {"stock_name", "大同五金行"},
                    {"stock_sname", "大同"},
                    {"stock_tel1", "02-1234"},
                    {"stock_tel2", "02-5678"},
                    {"stock_fax", "02-9999"},
                    {"stock_mobile", "0912"},
                    {"stock_add", "台北市"},
                    {"stock_add1", "新北市"},
                    {"stock_att", "王先生"},
                    {"stock_invname", "12345678"},
                    {"stock_title", "大同五金"},
                    {"stock_sale", "測試員"},
                    {"stock_cuslevel", "2"},
                    {"stock_invtype", "外加"},
                    {"stock_memo1", "備註 R1130501001"}}; // the latest quotation of the party, not its order
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.field);
        EXPECT_EQ(text(h, e.field), QString::fromUtf8(e.value));
    }
    // The rate comes from the customer record and replaces the 0.05 default that new documents
    // start with.
    EXPECT_DOUBLE_EQ(h.fieldByName("stock_rate").asDouble(), 0.1);
    EXPECT_EQ(w->taxKindBox()->currentText(), QStringLiteral("外加"));
}

TEST_P(OrderWindowTest, PartyBrowseShowsTheKindsPartiesWhateverAnotherWindowLeft)
{
    struct Case {
        // Each case gives a kind, the first party its picker must list and that party's tax kind,
        // which choosing it must copy into the header.
        const char *kind, *party, *taxKind;
    } cases[] = {{"報價", "C001", "外加"}, {"詢價", "S001", "內含"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto w = openEditor(QString::fromUtf8(c.kind));
        // Writes the opposite letter (C gives S), so the picker passes only if it uses the kind
        // the window read at opening instead of the global.
        main_cus_type = QString::fromUtf8(*c.party == 'C' ? "S" : "C"); // another window's hand-over
        QStringList listed;
        // The handler runs when the picker opens modally. It lists every row (rows are counted
        // from 1), picks the first one and returns 0 as the dialog result.
        script->onModal([&listed](QDialog &d) {
            auto &picker = dynamic_cast<PartyPicker &>(d);
            for (int i = 1; i <= picker.resultList().recordCount(); ++i)
                listed << picker.resultList().valueAt(i, QStringLiteral("cus_no")).toString();
            picker.resultList().setRecNo(1);
            picker.choose();
            return 0;
        });
        w->partySearchButton()->click();
        EXPECT_EQ(listed.value(0), QString::fromUtf8(c.party));
        for (const QString &p : listed)
            EXPECT_EQ(p.left(1), QString::fromUtf8(c.party).left(1));
        EXPECT_EQ(text(w->header(), "stock_ip"), QString::fromUtf8(c.party));
        EXPECT_EQ(text(w->header(), "stock_invtype"), QString::fromUtf8(c.taxKind));
    }
}

TEST_P(OrderWindowTest, NewDocumentTakesTheShownCurrencyAtItsStoredRate)
{
    storeOrder(QStringLiteral("採購"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"),
               QStringLiteral("S001"), QStringLiteral("US$"), 28.5);
    auto w = openEditor(QStringLiteral("採購"));
    // One stored purchase exists, so the window opens on it in Save mode with its single line
    // loaded.
    EXPECT_EQ(w->mode(), Editor::Mode::Save);
    EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130510001"));
    EXPECT_EQ(w->lines().recordCount(), 1);
    w->toolbar()->addButton()->click();
    EXPECT_EQ(w->mode(), Editor::Mode::Add);
    // The new document keeps the currency shown before Add, US$, but not the 28.5 stored on the
    // old document.
    EXPECT_EQ(text(w->header(), "stock_cash"), QStringLiteral("US$"));
    EXPECT_DOUBLE_EQ(w->header().fieldByName("stock_cash1").asDouble(), 30); // the rate in cuery, not 28.5
    EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130517001"));
    EXPECT_TRUE(w->lines().isEmpty());
}

TEST_P(OrderWindowTest, DatesTypedOnSavedAndNewDocuments)
{
    storeOrder(QStringLiteral("訂購"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"));
    auto w = openEditor(QStringLiteral("訂購"));
    qdb::Field &date = w->header().fieldByName("stock_date");

    // A valid date is not taken on a saved document.
    w->header().edit();
    // On a saved document even a well-formed date is refused without any message, so both date and
    // number stay.
    EXPECT_FALSE(date.setText(QStringLiteral("2024/05/12")));
    EXPECT_EQ(date.asString(), QStringLiteral("2024/05/10"));
    EXPECT_TRUE(script->messages().empty());

    // An invalid one is refused with the message; the stored date stays.
    EXPECT_FALSE(date.setText(QStringLiteral("2024/02/30")));
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(script->lastText(), QStringLiteral("日期格式錯誤"));
    // A plain message, unlike the critical box for a wrong party code.
    EXPECT_EQ(script->messages().back().kind, qui::MessageRecord::Kind::Plain);
    EXPECT_EQ(date.asString(), QStringLiteral("2024/05/10"));
    EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130510001"));
    w->toolbar()->cancelButton()->click();

    // On a new document an invalid date gives today after the message.
    w->toolbar()->addButton()->click();
    // Cleared so that lastText can only come from the setText below.
    script->clear();
    EXPECT_FALSE(date.setText(QStringLiteral("2024/13/01")));
    EXPECT_EQ(script->lastText(), QStringLiteral("日期格式錯誤"));
    // After the message the field falls back to the fixture's today, and the number keeps today's
    // sequence.
    EXPECT_EQ(date.asString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130517001"));

    // A valid date is taken and the number follows it.
    EXPECT_TRUE(date.setText(QStringLiteral("2024/06/03")));
    EXPECT_EQ(text(w->header(), "stock_acctmon"), QStringLiteral("2024/06"));
    // Changing the date renumbers the document: a day with nothing stored gets sequence 001, and
    // the account month follows the date.
    EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130603001"));
    w->calendar()->choose(QDate(2024, 5, 10)); // the "日期" button's calendar
    EXPECT_EQ(text(w->header(), "stock_date"), QStringLiteral("2024/05/10"));
    // Choosing a date in the calendar goes through the same path; R1130510001 is already stored
    // for that day, so the count moves on to 002.
    EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130510002"));
}

TEST_P(OrderWindowTest, CancelOfANewDocumentLeavesTheNumberReadOnly)
{
    storeOrder(QStringLiteral("報價"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"));
    auto w = openEditor(QStringLiteral("報價"));
    w->toolbar()->addButton()->click();
    // The number can be typed only while a new document is being added.
    EXPECT_FALSE(w->numberEdit()->isReadOnly());
    w->toolbar()->cancelButton()->click();
    // Cancel goes back to the stored document and locks the number field again.
    EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130510001"));
    EXPECT_TRUE(w->numberEdit()->isReadOnly());
}

TEST_P(OrderWindowTest, ContactInvoiceAndRecipientPickersFillTheHeader)
{
    // Adds one contact row for C001 whose name, phone, tax number, invoice name and address differ
    // from the customer's own, so each picker's copy can be seen.
    const QString insert = QStringLiteral(
        "insert into cusatt (comp, cus_type, cus_no, att_type, sn, att_name, att_tel, att_sname, att_invo, "
        "att_ivname, att_add) values (?, 'C', 'C001', 'c', '1', '李小姐', '02-7777', '分店', '87654321', "
        "'大同分店', '桃園市')");
    exec(insert, {kComp});
    auto w = openEditor(QStringLiteral("訂購"));
    // A party has to be set first; the pickers list that party's contacts.
    w->header().fieldByName("stock_ip").setText(QStringLiteral("C001"));
    // Each button opens its own picker, so one handler is queued per click; the handlers answer in
    // the order the buttons are clicked.
    auto choose = [this](int times) {
        for (int i = 0; i < times; ++i)
            script->onModal([](QDialog &d) {
                dynamic_cast<ContactPicker &>(d).chooseButton()->click();
                return 0;
            });
    };
    // Queues three handlers, one each for the contact, invoice and recipient buttons clicked next.
    choose(3);
    w->contactButton()->click();
    w->invoiceButton()->click();
    w->recipientButton()->click();
    qdb::Dataset &h = w->header();
    EXPECT_EQ(text(h, "stock_att"), QStringLiteral("李小姐"));
    EXPECT_EQ(text(h, "stock_tel1"), QStringLiteral("02-7777"));
    EXPECT_EQ(text(h, "stock_invname"), QStringLiteral("87654321"));
    EXPECT_EQ(text(h, "stock_title"), QStringLiteral("大同分店"));
    EXPECT_EQ(text(h, "stock_add1"), QStringLiteral("桃園市"));
    // The recipient picker fills the recipient name and phone from the same contact row.
    EXPECT_EQ(text(h, "stock_reatt"), QStringLiteral("李小姐"));
    EXPECT_EQ(text(h, "stock_retel"), QStringLiteral("02-7777"));

    // Left without a choice: nothing changes.
    script->onModal([](QDialog &d) {
        dynamic_cast<ContactPicker &>(d).leaveButton()->click();
        return 0;
    });
    // A value is written by hand so that any overwrite by the leave path would show.
    h.fieldByName("stock_att").setValue(QStringLiteral("保留"));
    w->contactButton()->click();
    EXPECT_EQ(text(h, "stock_att"), QStringLiteral("保留"));
}

TEST_P(OrderWindowTest, CarrierAndAddressWizardWriteOnlyAChoiceOfThisShowing)
{
    // One carrier row, so a search with an empty text lists exactly that row.
    exec(QStringLiteral(
             "insert into driver (comp, drive_comp, drive_name, drive_tel) values (?, '快遞行', '陳司機', '0800')"),
         {kComp});
    storeOrder(QStringLiteral("報價"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"));
    auto w = openEditor(QStringLiteral("報價"));
    qdb::Dataset &h = w->header();

    script->onModal([](QDialog &d) {
        auto &picker = dynamic_cast<CarrierPicker &>(d);
        // An empty search text is used so that the only stored carrier is found.
        picker.search(QString());
        picker.chooseCurrent();
        return 0;
    });
    w->carrierButton()->click();
    EXPECT_EQ(text(h, "stock_express"), QStringLiteral("快遞行"));
    EXPECT_EQ(text(h, "stock_exatt"), QStringLiteral("陳司機"));
    EXPECT_EQ(text(h, "stock_extel"), QStringLiteral("0800"));

    // A different value is set by hand; if leaving the picker wrote back the earlier choice, this
    // value would be lost.
    h.fieldByName("stock_express").setValue(QStringLiteral("自取"));
    script->onModal([](QDialog &d) {
        dynamic_cast<CarrierPicker &>(d).leaveButton()->click();
        return 0;
    });
    w->carrierButton()->click(); // left: the earlier choice is not written again
    EXPECT_EQ(text(h, "stock_express"), QStringLiteral("自取"));

    struct Case {
        QPushButton *button;
        const char *field;
    } cases[] = {{w->deliveryAddressWizardButton(), "stock_add1"}, {w->contactAddressWizardButton(), "stock_add"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        script->onModal([](QDialog &d) {
            auto &wizard = dynamic_cast<AddressWizard &>(d);
            wizard.addressEdit()->setPlainText(QStringLiteral("台中市西區民生路1號"));
            // confirm accepts the wizard and writes the typed address into the field.
            wizard.confirm();
            return 0;
        });
        c.button->click();
        EXPECT_EQ(text(h, c.field), QStringLiteral("台中市西區民生路1號"));
        // Overwritten by hand so the rejected run below can prove it writes nothing.
        h.fieldByName(QLatin1String(c.field)).setValue(QStringLiteral("舊址"));
        script->onModal([](QDialog &d) {
            d.reject(); // the close box
            return 0;
        });
        c.button->click();
        EXPECT_EQ(text(h, c.field), QStringLiteral("舊址"));
    }
}

TEST_P(OrderWindowTest, WebMapQueryIsPercentEncodedUtf8)
{
    QStringList opened;
    // The hook records the target instead of opening anything, so the test can read the exact URL.
    quelt::sysToolHooks().openDocument = [&opened](const QString &path) {
        opened << path;
        return true;
    };
    // Uses a settings file in the temp folder so the base URL can be written without touching the
    // user's settings.
    qsys::useSettingsFile(QDir(qtest::tempDir()).filePath(QStringLiteral("order-settings.ini")));
    qsys::writeSetting(quelt::WebMapSetting, QStringLiteral("https://maps.example.org"));
    auto w = openEditor(QStringLiteral("訂購"));
    w->header().fieldByName("stock_add1").setValue(QStringLiteral("台北市 A&B #3"));
    w->mapButton()->click();
    // Setting, settings file and hooks are restored before checking, so later tests get the
    // defaults whatever the result.
    qsys::removeSetting(quelt::WebMapSetting);
    qsys::useSettingsFile(QString());
    quelt::resetSysToolHooks();
    // The address is percent-encoded as UTF-8: the space becomes %20, & becomes %26 and # becomes
    // %23, so they cannot break the query.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://maps.example.org/maps?f=q&hl=zh-TW&geocode=&q="
                                                 "%E5%8F%B0%E5%8C%97%E5%B8%82%20A%26B%20%233&ie=UTF")});
}

TEST_P(OrderWindowTest, PrintMenuHandsOverKindAndNumber)
{
    storeOrder(QStringLiteral("詢價"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"));
    auto w = openEditor(QStringLiteral("詢價"));
    EXPECT_TRUE(w->toolbar()->printButton()->isEnabled());
    QStringList dialogs;
    // One handler is queued for each of the three print entries. Each handler checks that the kind
    // and number were handed over before its dialog opened.
    for (int i = 0; i < 3; ++i)
        script->onModal([&dialogs](QDialog &d) {
            dialogs << d.objectName();
            EXPECT_EQ(main_stock_type, QStringLiteral("詢價"));
            EXPECT_EQ(main_stock_no, QStringLiteral("R1130510001"));
            return 0;
        });
    for (QAction *item : w->printMenu()->actions())
        item->trigger();
    // The dialogs must open in menu order, one for each action.
    EXPECT_EQ(dialogs,
              (QStringList{QStringLiteral("stockrep"), QStringLiteral("picrep"), QStringLiteral("stocksrep")}));
}

TEST_P(OrderWindowTest, RightsKeptByTheWindowDecideTheButtons)
{
    storeOrder(QStringLiteral("訂購"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"));
    struct Case {
        // The two cases flip every right, so each button is checked once enabled and once
        // disabled.
        bool add, remove, approve, print;
    } cases[] = {{true, false, false, true}, {false, true, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.add);
        // The rights are handed over through globals before opening; main_u_ptint is the print
        // right, read as it is named.
        main_u_add = c.add;
        main_u_delete = c.remove;
        main_u_lock = c.approve;
        main_u_ptint = c.print;
        auto w = openEditor(QStringLiteral("訂購"));
        main_u_add = main_u_delete = main_u_lock = main_u_ptint = true; // read once, at the opening
        // Buttons are recomputed after every right has been set back to true. They must still
        // follow the values captured at opening, not the current globals.
        w->updateActions();
        EXPECT_EQ(w->toolbar()->addButton()->isEnabled(), c.add);
        EXPECT_EQ(w->toolbar()->deleteButton()->isEnabled(), c.remove);
        EXPECT_EQ(w->toolbar()->approveButton()->isEnabled(), c.approve);
        EXPECT_EQ(w->toolbar()->printButton()->isEnabled(), c.print);
    }
}

// Instantiates the parameterized suite through the project's engine macro, so every TEST_P above
// runs with the parameters that macro supplies.
QUELT_INSTANTIATE_ENGINES(OrderWindowTest);
