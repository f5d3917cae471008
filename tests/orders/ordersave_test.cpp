// Saving and deleting order documents and their deposits, on both engines:
// the one check, line numbers, the deposit walk and its defaults per side,
// renumbering on a clash, a save failing at the header, the delete with
// its refusals and the refusals of a deposit's removal, also when another
// clerk transfers or takes up the deposit before the order is saved.

#include "orderlinefixture.h"

#include "common/dbread.h"
#include "support/forcedfailure.h"
#include "support/twoclerks.h"

using Editor = OrderWindow;

// Fixture for the save and delete tests, run on each engine through the instantiation at the end;
// it adds a deposit-entry helper and a concurrent-removal scenario on top of the order-line
// fixture.
class OrderSaveTest : public OrderLineTest {
protected:
    // Adds one deposit row through the window's own button and types the amount into acct_over;
    // edit() is called only when the button left the dataset browsing, so the amount lands in the
    // new row whatever state it is in. The row is not posted here, so a later add, post or save
    // decides whether it is kept.
    void addDeposit(OrderWindow &w, const QString &amount)
    {
        w.addDepositButton()->click();
        qdb::Dataset &d = w.deposits();
        if (!d.isEditing())
            d.edit();
        d.fieldByName("acct_over").setText(amount);
    }
    // A customer order with one deposit of 100, saved in the window; the
    // deposit removed on screen and the order saved while `otherClerk`
    // holds its writes on a connection of its own.
    void removeDepositWhileAnotherClerk(const std::function<void(qdb::Connection &)> &otherClerk,
                                        const QString &refusal)
    {
        // The order is stored with customer C001 so the deposit row saved against it carries a
        // party; the first save writes exactly one deposit of 100, which the later counts compare
        // against.
        storeOrder(QStringLiteral("訂購"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"),
                   QStringLiteral("C001"));
        auto w = openEditor(QStringLiteral("訂購"));
        addDeposit(*w, QStringLiteral("100"));
        w->toolbar()->saveButton()->click();
        ASSERT_EQ(count("select count(*) from acct_over where stock_type = '訂購' and acct_over = 100"), 1);
        // The removal itself is checked first: no message and an empty deposit grid show that any
        // refusal can only come later, at save time, from what the other clerk did.
        w->removeDepositButton()->click();
        ASSERT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        ASSERT_TRUE(w->deposits().isEmpty());
        // The other clerk's writes run on a separate connection while the save runs, so the save
        // has to detect them itself rather than rely on the state seen when the deposit was
        // removed.
        qtest::whileAnotherHoldsWrites(*m_db, otherClerk, [&] { w->toolbar()->saveButton()->click(); });
        EXPECT_EQ(script->lastText(), refusal);
        // The deposit of 100 is still stored once, so a refused save leaves the table unchanged.
        EXPECT_EQ(count("select count(*) from acct_over where stock_type = '訂購' and acct_over = 100"), 1);
        EXPECT_TRUE(w->deposits().isEmpty()); // the removal stays on screen
    }
};

// The party is the single check: a quote with no party is refused with the party message, nothing
// is written and the window stays in Add mode; filling stock_ip alone is enough for the second
// save.
TEST_P(OrderSaveTest, APartyIsTheOnlyCheck)
{
    auto w = newDocument(QStringLiteral("報價"), QString());
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("客戶編號不可以為空!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(count("select count(*) from stock_m"), 0);
    EXPECT_EQ(w->mode(), Editor::Mode::Add);
    // A document without lines, warehouse or deposits is saved.
    script->clear();
    w->header().fieldByName("stock_ip").setText(QStringLiteral("C001"));
    w->toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    EXPECT_EQ(w->mode(), Editor::Mode::Save);
    // The header is stored under the first number with rec_type 'O', acct_style '0' and the
    // acct_no default, none of which were typed.
    EXPECT_EQ(count("select count(*) from stock_m where stock_type = '報價' and stock_no = 'R1130517001' "
                    "and rec_type = 'O' and acct_style = '0' and acct_no = '未結'"),
              1);
    // No deposit rows were entered, so none are written; the same clerk name goes into both
    // stock_save and stock_ch, and stock_savetime matches the document date.
    EXPECT_EQ(count("select count(*) from acct_over"), 0);
    EXPECT_EQ(scalar("select stock_save from stock_m").toString(), QStringLiteral("測試員"));
    EXPECT_EQ(scalar("select stock_savetime from stock_m").toString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(scalar("select stock_ch from stock_m").toString(), QStringLiteral("測試員"));
}

TEST_P(OrderSaveTest, LinesAreNumberedFrom001AndCarryTheHeader)
{
    // A purchase in US$ with products picked as 1, 3, 2; removing record 2 drops one line, and the
    // two left are still numbered 001 and 002, so numbering runs over the remaining lines only.
    auto w = newDocument(QStringLiteral("採購"), QStringLiteral("S001"));
    w->header().fieldByName("stock_cash").setValue(QStringLiteral("US$"));
    pickProducts(*w, {1, 3, 2});
    ASSERT_EQ(w->lines().recordCount(), 3);
    w->lines().setRecNo(2);
    w->removeLineButton()->click();
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(column("select stock_sn from stock_item order by stock_sn"), (QStringList{"001", "002"}));
    EXPECT_EQ(column("select item_no from stock_item order by stock_sn"), (QStringList{"A001", "A002"}));
    // Each line copies the header's number, kind, party, date, currency and rate 30, takes tax
    // mode '內含' and starts with stock_num 0.
    EXPECT_EQ(count("select count(*) from stock_item where stock_no = 'R1130517001' and stock_type = '採購' "
                    "and stock_ip = 'S001' and stock_date = '2024/05/17' and item_cash = 'US$' and item_cash1 = '30' "
                    "and item_invtype = '內含' and rec_type = 'O' and stock_num = 0"),
              2);
    EXPECT_DOUBLE_EQ(scalar("select stock_total from stock_m").toDouble(), 3); // 60/30 + 20/30, 內含
}

TEST_P(OrderSaveTest, DepositsDroppedAtZeroAndNumberedWithTheDefaultsOfEachSide)
{
    // Both sides go through the same checks: a customer order's deposit takes side 應收 and party
    // kind C, a purchase's takes 應付 and S, each with its own rec_type.
    struct Case {
        const char *kind, *party, *recType, *side, *partyKind;
    } cases[] = {{"訂購", "C001", "溢收", "應收", "C"}, {"採購", "S001", "溢付", "應付", "S"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The table is cleared for each case so the single-row assertion sees only this case's
        // deposit.
        exec(QStringLiteral("delete from acct_over"));
        auto w = newDocument(QString::fromUtf8(c.kind), QString::fromUtf8(c.party));
        addDeposit(*w, QStringLiteral("1000"));
        // This second row keeps amount 0 and must be dropped by the save, which leaves exactly one
        // row, numbered 01.
        w->addDepositButton()->click(); // a second row left at 0
        w->toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        const auto rows = db().rows(QStringLiteral("select sn, rec_no, stock_type, rec_type, acct_type, acct_iptype, "
                                                   "acct_ip, acct_over, acct_tover1, acct_memo, acct_sale, acct_cuery, "
                                                   "acct_date, acct_no from acct_over"));
        ASSERT_EQ(rows.size(), 1u);
        const QVariantList &r = rows.front();
        EXPECT_EQ(r.value(0).toString(), QStringLiteral("01"));
        EXPECT_EQ(r.value(1).toString(), QStringLiteral("R1130517001"));
        EXPECT_EQ(r.value(2).toString(), QString::fromUtf8(c.kind));
        EXPECT_EQ(r.value(3).toString(), QString::fromUtf8(c.recType));
        EXPECT_EQ(r.value(4).toString(), QString::fromUtf8(c.side));
        EXPECT_EQ(r.value(5).toString(), QString::fromUtf8(c.partyKind));
        EXPECT_EQ(r.value(6).toString(), QString::fromUtf8(c.party));
        // For a new deposit acct_tover1 mirrors the amount; memo, clerk, currency and date come
        // from defaults, and acct_no stays empty.
        EXPECT_DOUBLE_EQ(r.value(7).toDouble(), 1000);
        EXPECT_DOUBLE_EQ(r.value(8).toDouble(), 1000);
        EXPECT_EQ(r.value(9).toString(), QStringLiteral("訂金"));
        EXPECT_EQ(r.value(10).toString(), QStringLiteral("測試員"));
        EXPECT_EQ(r.value(11).toString(), QStringLiteral("NT$"));
        EXPECT_EQ(r.value(12).toString(), QStringLiteral("2024/05/17"));
        EXPECT_EQ(r.value(13).toString(), QString());
        script->clear();
    }

    // Amounts that round to 0 (halves to even) go; the others are numbered
    // as the walk leaves them.
    exec(QStringLiteral("delete from acct_over"));
    // Trace: 0.5 rounds half-to-even to 0 and 0.4 rounds to 0, so both are dropped; 500, 300 and
    // 0.6 are kept in entry order. They are numbered 04, 05 and 06 rather than 01 to 03, so the
    // numbers are not compacted after the drops.
    auto w = newDocument(QStringLiteral("訂購"), QStringLiteral("C002"));
    for (const char *amount : {"500", "0.5", "300", "0.4", "0.6"})
        addDeposit(*w, QString::fromUtf8(amount));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(column("select sn from acct_over order by sn"), (QStringList{"04", "05", "06"}));
    EXPECT_EQ(column("select acct_over from acct_over order by sn"), (QStringList{"500", "300", "0.6"}));
}

TEST_P(OrderSaveTest, ADepositsDateComesFromTheCalendarAndAZeroRowGoesWhenPosted)
{
    // Choosing a day in the calendar writes it into acct_date in slash format, and the typed 300
    // has already been mirrored into acct_tover1.
    auto w = newDocument(QStringLiteral("訂購"), QStringLiteral("C001"));
    addDeposit(*w, QStringLiteral("300"));
    w->showDepositCalendar();
    w->calendar()->choose(QDate(2024, 5, 20));
    EXPECT_EQ(w->deposits().fieldByName("acct_date").asString(), QStringLiteral("2024/05/20"));
    EXPECT_DOUBLE_EQ(w->deposits().fieldByName("acct_tover1").asDouble(), 300);
    // A row posted at 0 is no deposit.
    w->addDepositButton()->click();
    ASSERT_EQ(w->deposits().recordCount(), 2);
    w->deposits().post();
    EXPECT_EQ(w->deposits().recordCount(), 1);
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(column("select acct_date from acct_over"), (QStringList{"2024/05/20"}));
}

TEST_P(OrderSaveTest, ANumberTakenMeanwhileIsRenumbered)
{
    // Typing a product is what gives the new document its number; it is checked before another
    // document is stored under the same number.
    auto w = newDocument(QStringLiteral("報價"), QStringLiteral("C001"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130517001"));
    // Another quote takes the same kind and number before the save; the save warns, moves to the
    // next number, 002, and writes the line there.
    storeOrder(QStringLiteral("報價"), QStringLiteral("R1130517001"), QStringLiteral("2024/05/17"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("單號重複自動續編!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("警告"));
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130517002"));
    EXPECT_EQ(count("select count(*) from stock_item where stock_no = 'R1130517002' and item_no = 'A001'"), 1);
    EXPECT_EQ(count("select count(*) from stock_item where stock_no = 'R1130517001'"), 1); // the other one's
}

TEST_P(OrderSaveTest, ASaveFailingAtTheHeaderWritesNothing)
{
    auto w = newDocument(QStringLiteral("訂購"), QStringLiteral("C001"));
    ASSERT_TRUE(typeProduct(*w, QStringLiteral("A001")));
    addDeposit(*w, QStringLiteral("200"));
    // Writes to stock_m are made to fail, and the failure reaches the clerk as a data-error
    // message carrying the forced-failure text.
    qtest::refuseWrites(db(), QStringLiteral("stock_m"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_TRUE(script->lastText().contains(QStringLiteral("forced failure"))) << script->lastText().toStdString();
    EXPECT_EQ(count("select count(*) from stock_m"), 0);
    EXPECT_EQ(count("select count(*) from stock_item"), 0);
    // Neither lines nor deposits are left behind, so nothing of the document is stored when its
    // header fails.
    EXPECT_EQ(count("select count(*) from acct_over"), 0);
    // The window keeps what was typed.
    EXPECT_EQ(w->mode(), Editor::Mode::Add);
    EXPECT_EQ(w->lines().recordCount(), 1);
    EXPECT_EQ(w->deposits().recordCount(), 1);
    EXPECT_TRUE(w->toolbar()->saveButton()->isEnabled());
}

TEST_P(OrderSaveTest, DeleteRefusedWithDepositsAndOtherwiseRemovesTheDocumentsRows)
{
    // The editor opens on the later order, R1130511001, which also gets bom, spec and acct_stock
    // rows so the delete's cleanup of each table can be checked.
    storeOrder(QStringLiteral("訂購"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"));
    storeOrder(QStringLiteral("訂購"), QStringLiteral("R1130511001"), QStringLiteral("2024/05/11"));
    const QVariantList doc{kComp, QStringLiteral("訂購"), QStringLiteral("R1130511001")};
    exec(QStringLiteral("insert into stock_itembom (comp, stock_type, stock_no, item_no, sn, item_ano) "
                        "values (?, ?, ?, 'A001', '01', 'B01')"),
         doc);
    exec(QStringLiteral("insert into stock_itemspec (comp, stock_type, stock_no, item_no, sn, item_spec) "
                        "values (?, ?, ?, 'A001', '01', '說明')"),
         doc);
    exec(QStringLiteral("insert into acct_stock (comp, stock_type, stock_no, acct_type, sn, stock_re) "
                        "values (?, ?, ?, '訂購', '01', 0)"),
         doc);
    // Another kind's document of the same number stays.
    storeOrder(QStringLiteral("報價"), QStringLiteral("R1130511001"), QStringLiteral("2024/05/11"));
    // A stored deposit on that order makes the first delete refuse with the data-error message
    // before any confirmation is asked.
    exec(QStringLiteral("insert into acct_over (comp, rec_no, sn, stock_type, acct_over, acct_tover1) "
                        "values (?, 'R1130511001', '01', '訂購', 100, 100)"),
         {kComp});
    auto w = openEditor(QStringLiteral("訂購"));
    ASSERT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130511001"));
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("已收款不可刪除!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(count("select count(*) from stock_m where stock_type = '訂購'"), 2);

    // With the deposit gone and the window reloaded, delete asks for confirmation first; answering
    // No keeps both orders.
    exec(QStringLiteral("delete from acct_over"));
    w->toolbar()->reloadButton()->click();
    script->answer(QMessageBox::No);
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(count("select count(*) from stock_m where stock_type = '訂購'"), 2);

    // Answering Yes removes the header and this kind's rows of each related table, keeps the quote
    // of the same number, and the window moves to the remaining order R1130510001.
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(count("select count(*) from stock_m where stock_type = '訂購'"), 1);
    for (const char *table : {"stock_item", "stock_itembom", "stock_itemspec", "acct_stock"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where stock_no = 'R1130511001' and stock_type = '訂購'")
                            .arg(QLatin1String(table))),
                  0);
    }
    EXPECT_EQ(count("select count(*) from stock_item where stock_no = 'R1130511001' and stock_type = '報價'"), 1);
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130510001"));
}

TEST_P(OrderSaveTest, DeleteIsRefusedWhileDepositsAreStoredEvenWhenRemovedOnScreen)
{
    storeOrder(QStringLiteral("採購"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"),
               QStringLiteral("S001"));
    exec(QStringLiteral("insert into acct_over (comp, rec_no, sn, stock_type, acct_over, acct_tover1) "
                        "values (?, 'R1130510001', '01', '採購', 100, 100)"),
         {kComp});
    auto w = openEditor(QStringLiteral("採購"));
    w->removeDepositButton()->click();
    ASSERT_TRUE(w->deposits().isEmpty());
    // Deleting now would leave the stored money without its document.
    w->toolbar()->deleteButton()->setEnabled(true);
    w->deleteRecord();
    EXPECT_EQ(script->lastText(), QStringLiteral("已收款不可刪除!"));
    EXPECT_EQ(count("select count(*) from stock_m where stock_type = '採購'"), 1);
    EXPECT_EQ(count("select count(*) from acct_over"), 1);
}

TEST_P(OrderSaveTest, ADepositTransferredOrTakenUpIsNotDeleted)
{
    storeOrder(QStringLiteral("訂購"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"),
               QStringLiteral("C001"));
    // Row 01 is already in a voucher (finc_no set) and row 02 is not; removing row 01 is refused
    // and both rows stay in the grid.
    exec(QStringLiteral("insert into acct_over (comp, rec_no, sn, stock_type, acct_over, acct_tover1, finc_no) "
                        "values (?, 'R1130510001', '01', '訂購', 100, 100, 'F1130511001')"),
         {kComp});
    exec(QStringLiteral("insert into acct_over (comp, rec_no, sn, stock_type, acct_over, acct_tover1) "
                        "values (?, 'R1130510001', '02', '訂購', 50, 50)"),
         {kComp});
    auto w = openEditor(QStringLiteral("訂購"));
    qdb::Dataset &d = w->deposits();
    ASSERT_EQ(d.recordCount(), 2);
    d.first();
    w->removeDepositButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("已拋傳票不可刪除!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(d.recordCount(), 2);

    // A settlement took up a balance of this number: no deposit of it goes.
    exec(QStringLiteral(
             "insert into acct_over (comp, rec_no, sn, acct_no, acct_type, rec_type, acct_tover, acct_tover1) "
             "values (?, 'R1130510001', '01', 'A1130512001', '應收', '取用溢收', 50, -50)"),
         {kComp});
    // Once a take-up row exists for the number, even the plain row 02 is refused, this time with
    // the take-up message.
    d.last();
    w->removeDepositButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("已取用不可刪除!"));
    EXPECT_EQ(d.recordCount(), 2);

    // Only the take-up row has a non-empty acct_no; row 01 has no acct_no set and is not matched,
    // so the vouchered row survives and removing row 02 now goes through.
    exec(QStringLiteral("delete from acct_over where acct_no <> ''"));
    script->clear();
    w->removeDepositButton()->click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(d.recordCount(), 1);
    EXPECT_TRUE(w->toolbar()->saveButton()->isEnabled());
    // Saving deletes only row 02; row 01 keeps its sn and its finc_no.
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(column("select sn from acct_over where stock_type = '訂購'"), (QStringList{"01"}));
    EXPECT_EQ(column("select finc_no from acct_over where stock_type = '訂購'"), (QStringList{"F1130511001"}));
}

// The removal was allowed when 刪除 was pressed; another clerk puts the
// deposit into a voucher before the order is saved: the save is refused.
TEST_P(OrderSaveTest, ADepositRemovedWhileAnotherClerkPutsItIntoAVoucherIsKept)
{
    removeDepositWhileAnotherClerk(
        [](qdb::Connection &other) {
            // finc_no is filled only where it is empty, so the deposit of 100 is put into a
            // voucher after its on-screen removal was allowed.
            ASSERT_TRUE(other.exec(QStringLiteral("update acct_over set finc_no = 'F1130520001' where comp = ? "
                                                  "and rec_no = 'R1130510001' and coalesce(finc_no, '') = ''"),
                                   {kComp}))
                << other.lastError().toStdString();
        },
        QStringLiteral("已拋傳票不可刪除!"));
    // The voucher number written on the other connection is still on the deposit row, so the row
    // was neither deleted nor overwritten.
    EXPECT_EQ(count("select count(*) from acct_over where finc_no = 'F1130520001'"), 1);
}

// The same while a settlement takes up the order's balance (it holds the
// balance's rows as it does).
TEST_P(OrderSaveTest, ADepositRemovedWhileAnotherClerkTakesUpTheBalanceIsKept)
{
    removeDepositWhileAnotherClerk(
        [](qdb::Connection &other) {
            ASSERT_TRUE(quelt::readHeldRows(other,
                                            QStringLiteral("select rec_no from acct_over where comp = ? and rec_no = ? "
                                                           "order by rec_no, sn"),
                                            {kComp, QStringLiteral("R1130510001")}, QStringLiteral("read"))
                            .ok());
            // A take-up of 100 against the deposit of 100 on the same order number.
            ASSERT_TRUE(other.exec(
                QStringLiteral("insert into acct_over (comp, rec_no, sn, acct_no, acct_type, rec_type, acct_tover, "
                               "acct_tover1) values (?, 'R1130510001', '01', 'A1130520001', '應收', '取用溢收', "
                               "100, -100)"),
                {kComp}))
                << other.lastError().toStdString();
        },
        QStringLiteral("已取用不可刪除!"));
    // Both rows remain: the deposit's +100 and the take-up's −100 in acct_tover1 sum to 0.
    EXPECT_EQ(count("select sum(acct_tover1) from acct_over where rec_no = 'R1130510001'"), 0);
}

// Runs every test of this fixture once per engine.
QUELT_INSTANTIATE_ENGINES(OrderSaveTest);
