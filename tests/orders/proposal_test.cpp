// The proposal window ("提案", Name "order_5") on both engines: the order
// editor with its own header panel, customers as parties whatever another
// window left, prices from proposals only (else cost), payment rows in
// `acct_stock`, "登錄人" replaced on every save, delete while editing,
// totals without additions and no print menu.

#include <QTabWidget>

#include "master/addresswizard.h"
#include "orderlinefixture.h"
#include "shell/windowregistry.h"

using Editor = OrderWindow;

namespace {

// Literals in this file are UTF-8 bytes, so text with Chinese characters must go through fromUtf8.
// Latin1 or implicit conversion would garble those characters.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Reads a field of the given dataset as a string. It is used on the editor's header to compare
// stored and shown values.
QString text(qdb::Dataset &ds, const char *field)
{
    return ds.fieldByName(QLatin1String(field)).asString();
}

// Finds the grid column bound to the field and returns its visibility. A missing column records a
// non-fatal failure, so an EXPECT_FALSE on a column that does not exist still fails the test
// instead of passing quietly.
bool columnShown(qui::DBGrid *grid, const char *field)
{
    for (int i = 0; i < grid->gridColumnCount(); ++i)
        if (grid->gridColumn(i).fieldName == QLatin1String(field))
            return grid->gridColumn(i).visible;
    ADD_FAILURE() << "no column " << field;
    return false;
}

} // namespace

// Adds proposal-specific stored rows on top of the order-line fixture. Each test builds its
// documents through these helpers before opening an editor.
class ProposalTest : public OrderLineTest {
protected:
    // The base SetUp must run first so the company and fixture tables exist. Product P001 is added
    // with list price 100 and cost 80; the price cases and the total test depend on these numbers.
    void SetUp() override
    {
        OrderLineTest::SetUp();
        exec(QStringLiteral("insert into item (comp, item_no, item_name, item_ps, item_p0, item_cost, item_open) "
                            "values (?, 'P001', '展架', '組', 100, 80, 'Y')"),
             {kComp});
    }

    /// A stored proposal header (no lines).
    void storeProposal(const QString &number, const QString &party, const QString &memo = {})
    {
        // The header has currency NT$ at rate 1 and record type 'O'. It carries a stored saving
        // user and time, so the save test can see both replaced. The memo becomes the description
        // shown in the editor.
        exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, rec_type, "
                            "stock_cash, stock_cash1, stock_invtype, stock_memo1, stock_save, stock_savetime) "
                            "values (?, '提案', ?, '2024/05/10', ?, 'O', 'NT$', 1, '免稅', ?, '王小明', '2024/05/01')"),
             {kComp, number, party, memo});
    }

    /// A stored line of a document of any kind: product, price and the rate it was priced at.
    void storeLine(const QString &kind, const QString &number, const QString &party, const QString &itemNo,
                   double price, const QString &rate)
    {
        // Quantity is 1 and item_p equals item_s, so the line amount equals the price. The rate
        // goes to item_cash1, which is what the price history converts by. The serial number is
        // always '001', so each call makes one line per document.
        exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_ip, item_no, "
                            "item_name, item_q, item_p, item_s, item_cash1, rec_type) "
                            "values (?, ?, ?, '001', ?, ?, '', 1, ?, ?, ?, 'O')"),
             {kComp, kind, number, party, itemNo, price, price, rate});
    }

    // The row's stock_type and acct_type are both the proposal kind, and its currency is US$. The
    // save test checks that this currency survives because saving writes none.
    void storePayment(const QString &number, const QString &sn, const QVariant &amount)
    {
        exec(QStringLiteral("insert into acct_stock (comp, stock_type, stock_no, acct_type, sn, stock_re, stock_cash, "
                            "acct_memo) values (?, '提案', ?, '提案', ?, ?, 'US$', '訂金')"),
             {kComp, number, sn, amount});
    }

    /// Puts the shown header into editing as typing into a field does.
    void editDescription(Editor &w, const QString &description)
    {
        // edit() is only called when not already editing, so repeated calls keep the same pending
        // edit.
        qdb::Dataset &h = w.header();
        if (!h.isEditing())
            h.edit();
        h.fieldByName("stock_memo1").setValue(description);
        // updateActions refreshes the toolbar as typing would. Without it, the save and delete
        // buttons would still show the non-editing state.
        w.updateActions();
    }
};

// Setting main_cus_type to 'S' before opening mimics a supplier window opened last. The proposal
// window must reset it to 'C' and open in Add mode with a fresh number.
TEST_P(ProposalTest, OpensUnderItsOwnNameAsACustomerKindWhateverAnotherWindowLeft)
{
    main_stock_type = S("提案");
    main_cus_type = QStringLiteral("S"); // a purchase-order window opened last
    // The window is created by its registry name, and the unique_ptr owns it. The dynamic_cast
    // proves the registered class is the order editor.
    std::unique_ptr<QWidget> made(quelt::WindowRegistry::instance().create(QStringLiteral("order_5"), nullptr));
    auto *w = dynamic_cast<Editor *>(made.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("order_5"));
    EXPECT_EQ(w->windowTitle(), S("提案單"));
    EXPECT_EQ(w->title()->text(), S("提案單"));
    EXPECT_EQ(w->kind().word, S("提案"));
    EXPECT_EQ(w->kind().progCode, QStringLiteral("R08"));
    EXPECT_EQ(main_cus_type, QStringLiteral("C"));
    EXPECT_EQ(w->mode(), Editor::Mode::Add);
    EXPECT_EQ(text(w->header(), "stock_type"), S("提案"));
    EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130517001"));

    // Typed codes look among customers even after another window chose suppliers.
    main_cus_type = QStringLiteral("S");
    // The global is set back to 'S' before each typed code. If the lookup read the global, S001
    // would be accepted and C002 refused; the expected results show it searches customers
    // regardless.
    EXPECT_FALSE(w->header().fieldByName("stock_ip").setText(QStringLiteral("S001")));
    EXPECT_EQ(script->lastText(), S("編號錯誤!"));
    main_cus_type = QStringLiteral("S");
    EXPECT_TRUE(w->header().fieldByName("stock_ip").setText(QStringLiteral("C002")));
    EXPECT_EQ(text(w->header(), "stock_name"), S("小明商店"));
}

// A number handed over in main_stock_no opens that proposal and is then cleared. So the second
// open falls back to the latest proposal. The quotation with a later number is another kind and is
// not chosen.
TEST_P(ProposalTest, OpensOnAHandedOverProposalElseOnTheLatest)
{
    storeProposal(QStringLiteral("R1130510001"), QStringLiteral("C001"), S("第一"));
    storeProposal(QStringLiteral("R1130511001"), QStringLiteral("C002"), S("第二"));
    storeOrder(S("報價"), QStringLiteral("R1130512001"), QStringLiteral("2024/05/12"), QStringLiteral("C001"));
    main_stock_no = QStringLiteral("R1130510001");
    auto w = openEditor(S("提案"));
    EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130510001"));
    EXPECT_EQ(w->descriptionEdit()->text(), S("第一"));
    EXPECT_TRUE(main_stock_no.isEmpty());
    auto latest = openEditor(S("提案"));
    EXPECT_EQ(text(latest->header(), "stock_no"), QStringLiteral("R1130511001"));
    EXPECT_EQ(latest->mode(), Editor::Mode::Save);
}

// Each case lists the labels and the visible header widgets of one kind. The proposal and the
// quotation editor differ in every flag except the always-shown address, map, wizard and total
// widgets.
TEST_P(ProposalTest, HeaderPanelTabsAndColumnsDifferFromTheOrderEditors)
{
    struct Case {
        const char *kind, *addressLabel, *dateLabel;
        bool description, project, contactAddress, discount, additions, remarksTab;
    } cases[] = {{"提案", "活動地址", "活動日期", true, false, false, false, false, false},
                 {"報價", "送貨地址", "預計交貨", false, true, true, true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto w = openEditor(S(c.kind));
        ASSERT_NE(w->headerLabel(QStringLiteral("stock_add1")), nullptr);
        EXPECT_EQ(w->headerLabel(QStringLiteral("stock_add1"))->text(), S(c.addressLabel));
        EXPECT_EQ(w->headerLabel(QStringLiteral("stock_date1"))->text(), S(c.dateLabel));
        EXPECT_FALSE(w->deliveryAddressEdit()->isHidden());
        EXPECT_FALSE(w->mapButton()->isHidden());
        EXPECT_FALSE(w->deliveryAddressWizardButton()->isHidden());
        // A proposal has a description edit and the quotation has none, so this compares the
        // pointer rather than its visibility.
        EXPECT_EQ(w->descriptionEdit() != nullptr, c.description);
        EXPECT_EQ(w->projectEdit()->isHidden(), !c.project);
        EXPECT_EQ(w->headerLabel(QStringLiteral("stock_project"))->isHidden(), !c.project);
        EXPECT_EQ(w->contactAddressEdit()->isHidden(), !c.contactAddress);
        EXPECT_EQ(w->contactAddressWizardButton()->isHidden(), !c.contactAddress);
        EXPECT_EQ(w->headerLabel(QStringLiteral("stock_add"))->isHidden(), !c.contactAddress);
        EXPECT_EQ(w->discountEdit()->isHidden(), !c.discount);
        EXPECT_EQ(w->headerLabel(QStringLiteral("stock_dis"))->isHidden(), !c.discount);
        EXPECT_EQ(w->optionEdit()->isHidden(), !c.additions);
        EXPECT_FALSE(w->totalEdit()->isHidden());
        // The remarks tab exists in both editors but is hidden for a proposal. The first tab, the
        // lines, stays visible in both.
        EXPECT_EQ(w->pages()->isTabVisible(w->pages()->indexOf(w->remarksPage())), c.remarksTab);
        EXPECT_TRUE(w->pages()->isTabVisible(0));
    }

    // Only the proposal binds its description to stock_memo1. Its tab widget holds two pages, and
    // the undelivered and deposit pages and their button are not created at all.
    auto w = openEditor(S("提案"));
    EXPECT_EQ(w->descriptionEdit()->link().fieldName(), QStringLiteral("stock_memo1"));
    EXPECT_EQ(w->headerLabel(QStringLiteral("stock_memo1"))->text(), S("說明"));
    EXPECT_EQ(w->pages()->count(), 2); // lines and the hidden remarks
    EXPECT_EQ(w->undeliveredPage(), nullptr);
    EXPECT_EQ(w->depositPage(), nullptr);
    EXPECT_EQ(w->addDepositButton(), nullptr);
    EXPECT_TRUE(w->webShopImportButton()->isHidden());
    // The proposal's line grid shows item_add and hides srec_no2.
    EXPECT_TRUE(columnShown(w->lineGrid(), "item_add"));
    EXPECT_FALSE(columnShown(w->lineGrid(), "srec_no2"));
}

// Two proposals to C001 exist; the later one's memo is expected. The quotation dated after both is
// ignored because it is not a proposal.
TEST_P(ProposalTest, ChoosingACustomerCarriesTheDescriptionOfItsLatestProposal)
{
    storeProposal(QStringLiteral("R1130510001"), QStringLiteral("C001"), S("春季展覽"));
    storeProposal(QStringLiteral("R1130511001"), QStringLiteral("C001"), S("年度展覽"));
    storeOrder(S("報價"), QStringLiteral("R1130512001"), QStringLiteral("2024/05/12"), QStringLiteral("C001"));
    auto w = newDocument(S("提案"), QStringLiteral("C001"));
    EXPECT_EQ(text(w->header(), "stock_memo1"), S("年度展覽"));
    EXPECT_EQ(w->descriptionEdit()->text(), S("年度展覽"));
}

// Only proposals to the same customer form the price history. C001 has proposals at 5 and 7 (both
// at rate 30) plus a quotation and an order at other prices. C002 has only a quotation.
TEST_P(ProposalTest, PricesComeFromTheCustomersLatestProposalElseFromCost)
{
    // Earlier documents to C001: two proposals (the later one counts) and a
    // quotation and an order at other prices, which do not.
    storeLine(S("提案"), QStringLiteral("R1130509001"), QStringLiteral("C001"), QStringLiteral("A001"), 5,
              QStringLiteral("30"));
    storeLine(S("提案"), QStringLiteral("R1130510001"), QStringLiteral("C001"), QStringLiteral("A001"), 7,
              QStringLiteral("30"));
    storeLine(S("報價"), QStringLiteral("R1130511001"), QStringLiteral("C001"), QStringLiteral("A001"), 99,
              QStringLiteral("1"));
    storeLine(S("訂購"), QStringLiteral("R1130511002"), QStringLiteral("C001"), QStringLiteral("A001"), 98,
              QStringLiteral("1"));
    storeLine(S("報價"), QStringLiteral("R1130511001"), QStringLiteral("C002"), QStringLiteral("A001"), 97,
              QStringLiteral("1"));

    // Each case gives the customer, product and document currency. It also gives the expected
    // price, list price and item_dis after the product is typed.
    struct Case {
        const char *party, *product, *currency;
        double price, list, discount;
    } cases[] = {
        {"C002", "P001", "NT$", 80, 100, 80},       // cost 80, list 100, rate 1
        {"C002", "A001", "NT$", 60, 100, 60},       // a quotation's price is no history
        {"C002", "A002", "NT$", 20, 50, 40},        // cost, never the promotion price
        {"C002", "A001", "US$", 2, 100.0 / 30, 60}, // cost 60 / rate 30
        {"C001", "A001", "NT$", 210, 100, 210},     // 7 x 30 / 1, the latest proposal
        {"C001", "A001", "US$", 7, 100.0 / 30, 210},
    };
    // A new document is made for each case, so no line or currency carries over between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.party) + " " + c.product + " " + c.currency);
        auto w = newDocument(S("提案"), QString::fromUtf8(c.party));
        // The currency is changed before the product is typed, so the price is converted on entry.
        // For example, C001 A001 in US$ takes 7 × 30 at rate 30 and divides by 30, giving 7. C002
        // A001 in US$ takes cost 60 / 30 = 2.
        if (QLatin1String(c.currency) != QLatin1String("NT$"))
            w->header().fieldByName("stock_cash").setValue(QString::fromUtf8(c.currency));
        ASSERT_TRUE(typeProduct(*w, QString::fromUtf8(c.product)));
        EXPECT_NEAR(line(*w, "item_p"), c.price, 1e-9);
        EXPECT_NEAR(line(*w, "item_p0"), c.list, 1e-9);
        EXPECT_DOUBLE_EQ(line(*w, "item_dis"), c.discount);
    }
}

// The saving user and time are overwritten on every save of an existing proposal. The change user
// and time stay empty.
TEST_P(ProposalTest, EverySaveReplacesTheSavingUserAndDateAndWritesNoChangeStamp)
{
    storeProposal(QStringLiteral("R1130510001"), QStringLiteral("C001"), S("舊說明"));
    // The user is set before opening, so the save takes this name instead of the one stored in the
    // header.
    main_user_name = S("李四");
    auto w = openEditor(S("提案"));
    ASSERT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130510001"));
    editDescription(*w, S("新說明"));
    w->toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    const auto rows = db().rows(QStringLiteral("select stock_save, stock_savetime, stock_ch, stock_chtime, stock_memo1 "
                                               "from stock_m where stock_no = 'R1130510001'"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0).toString(), S("李四"));
    EXPECT_EQ(rows[0].value(1).toString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(rows[0].value(2).toString(), QString());
    EXPECT_EQ(rows[0].value(3).toString(), QString());
    EXPECT_EQ(rows[0].value(4).toString(), S("新說明"));

    // A new proposal: the saving user too, and still no change stamp.
    auto fresh = newDocument(S("提案"), QStringLiteral("C002"));
    fresh->toolbar()->saveButton()->click();
    EXPECT_EQ(scalar("select stock_save from stock_m where stock_no = 'R1130517001'").toString(), S("李四"));
    EXPECT_EQ(scalar("select stock_ch from stock_m where stock_no = 'R1130517001'").toString(), QString());
}

// Three payment rows belong to this proposal: 07 at 500, 08 at 0.4 and 09 at 300. Another
// proposal's row and an order row with the same number must be left alone.
TEST_P(ProposalTest, PaymentRowsAreHeldAndRenumberedBySaveWithoutTouchingDeposits)
{
    storeProposal(QStringLiteral("R1130510001"), QStringLiteral("C001"));
    storePayment(QStringLiteral("R1130510001"), QStringLiteral("07"), 500);
    storePayment(QStringLiteral("R1130510001"), QStringLiteral("08"), 0.4);
    storePayment(QStringLiteral("R1130510001"), QStringLiteral("09"), 300);
    // Another proposal's payment and another kind's stay out of the set.
    storePayment(QStringLiteral("R1130509001"), QStringLiteral("01"), 100);
    exec(QStringLiteral("insert into acct_stock (comp, stock_type, stock_no, acct_type, sn, stock_re) "
                        "values (?, '訂購', 'R1130510001', '訂購', '01', 50)"),
         {kComp});
    auto w = openEditor(S("提案"));
    // Only the three rows of this proposal and kind are loaded. Loading them alone does not enable
    // save.
    EXPECT_EQ(w->payments().recordCount(), 3);
    EXPECT_FALSE(w->toolbar()->saveButton()->isEnabled()); // held, not edited
    editDescription(*w, S("改"));
    w->toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    // After the save, the 0.4 row is gone and the two remaining rows are renumbered 02 and 03 in
    // serial order. Their US$ currency is unchanged.
    const auto rows =
        db().rows(QStringLiteral("select sn, stock_re, stock_cash, comp from acct_stock where stock_no = 'R1130510001' "
                                 "and stock_type = '提案' order by sn"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(0).toString(), QStringLiteral("02"));
    EXPECT_DOUBLE_EQ(rows[0].value(1).toDouble(), 500);
    EXPECT_EQ(rows[1].value(0).toString(), QStringLiteral("03"));
    EXPECT_DOUBLE_EQ(rows[1].value(1).toDouble(), 300);
    EXPECT_EQ(rows[0].value(2).toString(), QStringLiteral("US$")); // no currency written
    // Four rows remain in total: the two renumbered ones, the other proposal's row and the order
    // row. No deposit rows are written to acct_over.
    EXPECT_EQ(count("select count(*) from acct_stock"), 4);
    EXPECT_EQ(count("select count(*) from acct_over"), 0);
    EXPECT_EQ(w->payments().recordCount(), 2);
}

// Any payment row blocks the delete, even one with amount 0. The refusal leaves both the header
// and the payment in place.
TEST_P(ProposalTest, APaymentRowRefusesTheDelete)
{
    storeProposal(QStringLiteral("R1130510001"), QStringLiteral("C001"));
    storePayment(QStringLiteral("R1130510001"), QStringLiteral("01"), 0);
    auto w = openEditor(S("提案"));
    ASSERT_TRUE(w->toolbar()->deleteButton()->isEnabled());
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), S("已收款不可刪除!"));
    EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
    EXPECT_EQ(count("select count(*) from stock_m where stock_type = '提案'"), 1);
    EXPECT_EQ(count("select count(*) from acct_stock"), 1);
}

// The quotation R1130511001 shares the proposal's number, so the delete must filter by kind as
// well as number.
TEST_P(ProposalTest, DeleteWhileEditingDropsTheEditsAndDeletesTheStoredProposal)
{
    storeProposal(QStringLiteral("R1130510001"), QStringLiteral("C001"), S("第一"));
    storeProposal(QStringLiteral("R1130511001"), QStringLiteral("C001"), S("第二"));
    storeLine(S("提案"), QStringLiteral("R1130511001"), QStringLiteral("C001"), QStringLiteral("A001"), 7,
              QStringLiteral("1"));
    // The order editor keeps "刪除" off while its header is edited; the proposal does not.
    storeOrder(S("報價"), QStringLiteral("R1130511001"), QStringLiteral("2024/05/11"), QStringLiteral("C001"));
    // The contrast case: an edited quotation keeps delete disabled.
    auto quotation = openEditor(S("報價"));
    editDescription(*quotation, S("改"));
    EXPECT_FALSE(quotation->toolbar()->deleteButton()->isEnabled());

    auto w = openEditor(S("提案"));
    ASSERT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130511001"));
    // The proposal is put into editing with unsaved text. Delete stays enabled while editing.
    editDescription(*w, S("未存的修改"));
    ASSERT_TRUE(w->header().isEditing());
    EXPECT_TRUE(w->toolbar()->deleteButton()->isEnabled());
    // The confirmation is answered Yes in advance, so the click goes through to the delete.
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), S("確定要刪除嗎?"));
    // Only the other proposal remains. The proposal's line is gone, while the quotation with the
    // same number keeps its line.
    EXPECT_EQ(column("select stock_no from stock_m where stock_type = '提案'"), QStringList{"R1130510001"});
    EXPECT_EQ(count("select count(*) from stock_item where stock_type = '提案'"), 0);
    EXPECT_EQ(count("select count(*) from stock_item where stock_type = '報價'"), 1);
    // The proposal before it is shown, without the dropped edits.
    EXPECT_EQ(text(w->header(), "stock_no"), QStringLiteral("R1130510001"));
    EXPECT_EQ(text(w->header(), "stock_memo1"), S("第一"));
    EXPECT_FALSE(w->hasUnsavedChanges());

    // A new proposal is not deleted.
    w->toolbar()->addButton()->click();
    EXPECT_FALSE(w->toolbar()->deleteButton()->isEnabled());
}

// Worked figures: A001 enters at cost 60, and C001's 10% tax gives 6, so the total is 60 + 6 = 66.
// stock_option is written as 0.
TEST_P(ProposalTest, TheTotalIsSumAndTaxWithoutAdditions)
{
    auto w = newDocument(S("提案"), QStringLiteral("C001")); // tax added at 10%
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(scalar("select stock_sum from stock_m").toDouble(), 60);
    EXPECT_DOUBLE_EQ(scalar("select stock_text from stock_m").toDouble(), 6);
    EXPECT_DOUBLE_EQ(scalar("select stock_option from stock_m").toDouble(), 0);
    EXPECT_DOUBLE_EQ(scalar("select stock_total from stock_m").toDouble(), 66);

    // Additions stored by some other path are not added on the next save.
    exec(QStringLiteral("update stock_m set stock_option = 50, stock_total = 116"));
    w->toolbar()->reloadButton()->click();
    ASSERT_DOUBLE_EQ(head(*w, "stock_option"), 50);
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("P001")));
    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(scalar("select stock_sum from stock_m").toDouble(), 140);
    EXPECT_DOUBLE_EQ(scalar("select stock_text from stock_m").toDouble(), 14);
    EXPECT_DOUBLE_EQ(scalar("select stock_option from stock_m").toDouble(), 0);
    EXPECT_DOUBLE_EQ(scalar("select stock_total from stock_m").toDouble(), 154);
}

// The two addresses start different so the test can tell which one the wizard writes.
TEST_P(ProposalTest, TheAddressWizardFillsTheShownActivityAddress)
{
    storeProposal(QStringLiteral("R1130510001"), QStringLiteral("C001"));
    exec(QStringLiteral("update stock_m set stock_add = '連絡處', stock_add1 = '舊場地'"));
    auto w = openEditor(S("提案"));
    // The modal hook fills the wizard's address and confirms it instead of showing the dialog.
    script->onModal([](QDialog &d) {
        auto &wizard = dynamic_cast<AddressWizard &>(d);
        wizard.addressEdit()->setPlainText(S("台中市西區民生路1號"));
        wizard.confirm();
        return 0;
    });
    // The delivery-address wizard button writes stock_add1, the field shown in the delivery
    // address edit. stock_add keeps its stored value, and the saved row carries the new address.
    w->deliveryAddressWizardButton()->click();
    EXPECT_EQ(text(w->header(), "stock_add1"), S("台中市西區民生路1號"));
    EXPECT_EQ(w->deliveryAddressEdit()->text(), S("台中市西區民生路1號"));
    EXPECT_EQ(text(w->header(), "stock_add"), S("連絡處"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(scalar("select stock_add1 from stock_m").toString(), S("台中市西區民生路1號"));
}

// The print button is enabled in both editors. Only the quotation shows a menu when it is clicked.
// The menu is hidden after each case so the next case starts from a closed menu.
TEST_P(ProposalTest, PrintIsEnabledByTheRightButOpensNoMenu)
{
    storeProposal(QStringLiteral("R1130510001"), QStringLiteral("C001"));
    storeOrder(S("報價"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"));
    struct Case {
        const char *kind;
        bool menu;
    } cases[] = {{"提案", false}, {"報價", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto w = openEditor(S(c.kind));
        EXPECT_TRUE(w->toolbar()->printButton()->isEnabled());
        w->toolbar()->printButton()->click();
        EXPECT_EQ(w->printMenu()->isVisible(), c.menu);
        w->printMenu()->hide();
    }
}

// Runs every test of this fixture once per database engine.
QUELT_INSTANTIATE_ENGINES(ProposalTest);
