// The return of consignment ("bstock_2" for "歸還", "bstock_2_1" for
// "託售歸還") driven offscreen, each case on both kinds: the party of the
// kind, lines with the kind's signs, the transfer-in from the party's
// consignments with what is still out, the prices of a new line, the
// discount, rate and totals, components, numbering, opening from a party's
// list and printing; the cited consignment lines never change.

#include <QPushButton>

#include "common/globals.h"
#include "consignmentfixture.h"
#include "documents/documenteditor.h"
#include "documents/transferinpicker.h"
#include "master/documenteditors.h"
#include "master/ownedwindows.h"
#include "shell/mainwindow.h"
#include "shell/recordtoolbar.h"
#include "stock/consignmentreturnwindow.h"
#include "support/testdb.h"

namespace {

// Converts the UTF-8 literals used for captions, names and messages to QString.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Each return kind with what it cites and what settles its consignments.
struct ReturnKind {
    QString word;
    const char *formName;
    QString consigned; // the kind its lines cite
    QString settling;  // the sale or purchase that also draws on it
    // These are the signs that the saved stock_num and stock_acct take relative to quantity and
    // amount. For the first kind, 4 at 10.5 saves stock_num 4 and stock_acct -42.
    int qtySign, moneySign;
    const char *title, *transferCaption;
};

// Every test that loops over this table checks both return kinds. Each kind names the consignment
// kind it cites and the settling kind that also draws on that consignment.
const ReturnKind kReturnKinds[] = {
    {quelt::kind::consignOutReturn, "bstock_2", quelt::kind::consignOut, quelt::kind::sale, +1, -1, "歸還單",
     "寄賣轉入"},
    {quelt::kind::consignInReturn, "bstock_2_1", quelt::kind::consignIn, quelt::kind::purchase, -1, +1, "託售歸還單",
     "託售轉入"},
};

} // namespace

class ConsignmentReturnTest : public ConsignmentTest {
protected:
    std::unique_ptr<ConsignmentReturnWindow> openReturn(const ReturnKind &k)
    {
        return open<ConsignmentReturnWindow>(k.formName, k.word);
    }
    /// A new return of the kind, for its party unless `withParty` is false.
    std::unique_ptr<ConsignmentReturnWindow> newReturn(const ReturnKind &k, bool withParty = true)
    {
        // open may already be on a new document, so add is clicked only when it is not; either way
        // the window returns new.
        auto w = openReturn(k);
        if (!w->session().isNew())
            w->toolbar()->addButton()->click();
        // Leaving the party out lets tests check a refused party or a save without one.
        if (withParty) {
            EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(partyOf(k.word)));
        }
        return w;
    }
    void clearDocuments()
    {
        // Clears lines, headers and components so each kind's pass starts with no documents.
        for (const char *table : {"stock_item", "stock_m", "stock_itembom"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
    }
    /// The consignment "R1130501001" of 10 P1 at 3 with an allowance of
    /// 0.2, at rate 30, a settling document citing 3 of it and an earlier
    /// return citing 2.
    void storeConsignmentDrawnOn(const ReturnKind &k)
    {
        // The consignment: 10 P1 at 3, allowance 0.2, list price 5, rate 30. After it come
        // R1130502001 of the settling kind citing 3 and R1130503001 of the return kind citing 2,
        // which leaves 10 - 3 - 2 = 5 out.
        qtest::Document(k.consigned, QStringLiteral("R1130501001"))
            .date(QStringLiteral("2024/05/01"))
            .party(partyOf(k.word))
            .currency(QStringLiteral("US$"), 30)
            .line(qtest::Line(QStringLiteral("P1"), 10, 3).allowance(0.2).listPrice(5))
            .store(db(), kComp);
        const std::tuple<QString, const char *, double> citing[] = {{k.settling, "02", 3}, {k.word, "03", 2}};
        for (const auto &[word, day, quantity] : citing)
            qtest::Document(word, QStringLiteral("R11305%1001").arg(QLatin1String(day)))
                .date(QStringLiteral("2024/05/") + QLatin1String(day))
                .party(partyOf(k.word))
                .line(qtest::Line(QStringLiteral("P1"), quantity, 3).source(k.consigned, QStringLiteral("R1130501001")))
                .store(db(), kComp);
    }
    QString consignmentRows(const ReturnKind &k)
    {
        // A snapshot of the consignment's lines (serial, quantities, stock_num) joined by ';'.
        // Tests compare it before and after a return is saved or deleted.
        return rowTexts(
                   QStringLiteral("select stock_sn, item_q, item_q2, stock_num from stock_item where stock_type = ? "
                                  "order by stock_sn"),
                   {k.consigned})
            .join(u';');
    }
    /// "寄賣轉入" / "託售轉入": the picker over May, the rows it lists
    /// ("number/remaining") and the first one taken over when `take`.
    QStringList transferIn(ConsignmentReturnWindow &w, bool take)
    {
        QStringList listed;
        // The handler queries from 2024/05/01 and collects each listed line as "number/remaining",
        // e.g. "R1130501001/5".
        script->onModal([&listed, take](QDialog &d) {
            auto &p = dynamic_cast<TransferInPicker &>(d);
            p.dateFromEdit()->setMaskedText(QStringLiteral("2024/05/01"));
            p.queryButton()->click();
            const QStringList numbers = qtest::valuesOf(p.lines(), "stock_no");
            const QStringList remaining = qtest::valuesOf(p.lines(), "item_q2");
            for (int i = 0; i < numbers.size(); ++i)
                listed << numbers[i] + u'/' + remaining[i];
            // Closes the picker without taking anything when take is false or nothing is listed.
            if (!take || numbers.isEmpty())
                return 0;
            p.lineGrid()->setRowSelected(1, true);
            p.takeOverButton()->click();
            return 0;
        });
        // The handler above is registered before this click opens the picker.
        w.transferInButton()->click();
        return listed;
    }
};

TEST_P(ConsignmentReturnTest, EachKindTakesItsPartyCaptionsAndSignsAndKeepsItsLinesInTheShownWarehouse)
{
    for (const ReturnKind &k : kReturnKinds) {
        SCOPED_TRACE(k.formName);
        clearDocuments();
        // The return starts without a party, so the refused other-kind party can be checked first.
        auto w = newReturn(k, false);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->kind().word, k.word);
        EXPECT_EQ(w->windowTitle(), S(k.title));
        EXPECT_EQ(w->transferInButton()->text(), S(k.transferCaption));
        // The return editor shows no copy or merge button and no item_q2 column.
        EXPECT_EQ(w->copyButton(), nullptr);
        EXPECT_EQ(w->mergeButton(), nullptr);
        EXPECT_EQ(quelt::editor::columnOf(w->lineGrid(), "item_q2"), -1);
        EXPECT_EQ(w->lineGrid()->gridColumn(quelt::editor::columnOf(w->lineGrid(), "item_q")).title, S("歸還數量"));
        // The other kind's party is refused.
        const QString other =
            partyOf(k.word) == QStringLiteral("C001") ? QStringLiteral("S001") : QStringLiteral("C001");
        EXPECT_FALSE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(other));
        EXPECT_EQ(lastText(), S("編號錯誤!"));
        EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(partyOf(k.word)));
        typeProduct(*w, QStringLiteral("P1"));
        EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("4")));
        EXPECT_TRUE(typeLine(*w, "item_p", QStringLiteral("10.5")));
        // The warehouse chosen after the line holds it.
        w->header().fieldByName(QStringLiteral("stock_store")).setValue(kShop);
        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        // 4 x 10.5 = 42. For the first kind the row reads "kShop/4/42/4/-42/0", and for the second
        // "kShop/4/42/-4/42/0".
        EXPECT_EQ(rowTexts(QStringLiteral("select stock_store, item_q, item_s, stock_num, stock_acct, item_q2 "
                                          "from stock_item where stock_type = ?"),
                           {k.word}),
                  QStringList{QStringLiteral("%1/4/42/%2/%3/0").arg(kShop).arg(4 * k.qtySign).arg(42 * k.moneySign)});
        // acct_style holds moneySign and acct_type is empty, e.g. "-1/" for the first kind.
        EXPECT_EQ(rowTexts(QStringLiteral("select acct_style, acct_type from stock_m")),
                  QStringList{QString::number(k.moneySign) + u'/'});
        EXPECT_DOUBLE_EQ(onHand("P1", kShop), 4 * k.qtySign);
    }
}

TEST_P(ConsignmentReturnTest, TransferInOffersWhatIsStillOutAndTheConsignmentNeverChanges)
{
    for (const ReturnKind &k : kReturnKinds) {
        SCOPED_TRACE(k.formName);
        clearDocuments();
        storeConsignmentDrawnOn(k);
        const QString consignment = consignmentRows(k);
        // 10 consigned, 3 settled and 2 returned: 5 still out, at this
        // document's rate of 2.
        auto w = newReturn(k);
        // The rate is set before the picker opens because taken lines are converted from the
        // consignment's rate 30 to this document's rate.
        ASSERT_TRUE(w->header().fieldByName(QStringLiteral("stock_cash1")).setText(QStringLiteral("2")));
        EXPECT_EQ(transferIn(*w, true), QStringList{QStringLiteral("R1130501001/5")});
        ASSERT_EQ(w->lines().recordCount(), 1);
        EXPECT_DOUBLE_EQ(line(*w, "item_q"), 5);
        EXPECT_DOUBLE_EQ(line(*w, "item_p"), 45); // 3 x 30 / 2
        EXPECT_DOUBLE_EQ(line(*w, "item_ms"), 3); // 0.2 x 30 / 2
        EXPECT_DOUBLE_EQ(line(*w, "stock_num"), 5 * k.qtySign);
        EXPECT_EQ(w->lines().fieldByName(QStringLiteral("srec_type")).asString(), k.consigned);
        EXPECT_EQ(w->lines().fieldByName(QStringLiteral("srec_no")).asString(), QStringLiteral("R1130501001"));
        EXPECT_DOUBLE_EQ(head(*w, "stock_sum"), 210); // 5 x (45 - 3)
        // More than is out is taken, and nothing is left to offer.
        EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("6")));
        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        EXPECT_EQ(consignmentRows(k), consignment);
        auto other = newReturn(k);
        EXPECT_TRUE(transferIn(*other, false).isEmpty());
        // The second window is cancelled so it leaves no document behind.
        other->toolbar()->cancelButton()->click();
        // Deleted, the return gives its quantity back to the consignment.
        script->answer(QMessageBox::Yes);
        w->toolbar()->deleteButton()->click();
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_type = ? and stock_no = ?"),
                        {k.word, QStringLiteral("R1130517001")}),
                  0);
        auto again = newReturn(k);
        // With the return deleted, only the settled 3 and the earlier return's 2 are drawn, so 5
        // is offered again.
        EXPECT_EQ(transferIn(*again, false), QStringList{QStringLiteral("R1130501001/5")});
        EXPECT_EQ(consignmentRows(k), consignment);
    }
}

TEST_P(ConsignmentReturnTest, ALineTakenBackInPartsToTheLastFractionIsNoLongerOffered)
{
    // 0.1 + 0.7 falls a hair short of 0.8 in floating point.
    const ReturnKind &k = kReturnKinds[0];
    qtest::Document(k.consigned, QStringLiteral("R1130501001"))
        .date(QStringLiteral("2024/05/01"))
        .party(partyOf(k.word))
        .line(QStringLiteral("P1"), 0.8, 3)
        .store(db(), kComp);
    // The settling document cites 0.1 and the return cites 0.7, numbered R1130502001 and
    // R1130502002.
    const std::pair<QString, double> citing[] = {{k.settling, 0.1}, {k.word, 0.7}};
    for (const auto &[word, quantity] : citing)
        qtest::Document(word,
                        QStringLiteral("R1130502") + (word == k.word ? QStringLiteral("002") : QStringLiteral("001")))
            .date(QStringLiteral("2024/05/02"))
            .party(partyOf(k.word))
            .line(qtest::Line(QStringLiteral("P1"), quantity, 3).source(k.consigned, QStringLiteral("R1130501001")))
            .store(db(), kComp);
    auto w = newReturn(k);
    // The leftover of 0.8 - 0.1 - 0.7 must count as nothing, so the picker lists no line.
    EXPECT_TRUE(transferIn(*w, false).isEmpty());
}

TEST_P(ConsignmentReturnTest, TransferInWithoutPartyListsEveryPartyAndTheSaveAsksForOne)
{
    for (const ReturnKind &k : kReturnKinds) {
        SCOPED_TRACE(k.formName);
        clearDocuments();
        storeConsignmentDrawnOn(k);
        auto w = newReturn(k, false);
        // With no party typed, the picker still lists the consignment and takes its line.
        EXPECT_EQ(transferIn(*w, true), QStringList{QStringLiteral("R1130501001/5")});
        EXPECT_EQ(w->lines().recordCount(), 1);
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), S("客戶編號不可以為空!"));
        EXPECT_TRUE(w->session().isNew());
        w->header().fieldByName(QStringLiteral("stock_ip")).setText(partyOf(k.word));
        // The party is now typed and the warehouse cleared, so the next refusal comes from the
        // warehouse.
        w->header().fieldByName(QStringLiteral("stock_store")).setValue(QString());
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), S("倉庫不可以為空!"));
        // The one header of this kind is the stored earlier return, so neither refused save wrote
        // a header.
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_type = ?"), {k.word}), 1);
    }
}

TEST_P(ConsignmentReturnTest, ARateOfZeroOrNoneIsRefusedBeforeAnythingIsDividedByIt)
{
    for (const ReturnKind &k : kReturnKinds) {
        // The rate is set once to 0.0 and once to a null value.
        for (const QVariant &rate : {QVariant(0.0), QVariant()}) {
            SCOPED_TRACE(std::string(k.formName) + (rate.isNull() ? " none" : " 0"));
            clearDocuments();
            auto w = newReturn(k);
            typeProduct(*w, QStringLiteral("P1"));
            const QStringList prices = qtest::valuesOf(w->lines(), "item_p");
            // A currency whose rate is 0 was chosen, or a document came without one.
            w->header().fieldByName(QStringLiteral("stock_cash1")).setValue(rate);
            // The script is cleared before each action, so the message checked comes from that
            // action.
            script->clear();
            const int modals = script->modalCount();
            w->transferInButton()->click();
            EXPECT_EQ(lastText(), S("匯率必須大於0!"));
            // An unchanged modal count shows the picker never opened.
            EXPECT_EQ(script->modalCount(), modals); // no picker
            ASSERT_TRUE(w->lines().append());
            script->clear();
            EXPECT_FALSE(w->lines().fieldByName(QStringLiteral("item_no")).setText(QStringLiteral("P1")));
            EXPECT_EQ(lastText(), S("匯率必須大於0!"));
            // Drops the appended line that the refused product left behind.
            w->lines().cancel();
            script->clear();
            EXPECT_FALSE(w->header().fieldByName(QStringLiteral("stock_cash1")).setText(QStringLiteral("0")));
            EXPECT_EQ(lastText(), S("匯率必須大於0!"));
            // The refused rate leaves the existing line's price as it was, so nothing was
            // rescaled.
            EXPECT_EQ(qtest::valuesOf(w->lines(), "item_p"), prices);
        }
    }
}

TEST_P(ConsignmentReturnTest, ANewLineIsPricedFromHistoryLevelPriceOrCostAndAPromotionWinsOverAll)
{
    const QString out = quelt::kind::consignOutReturn;
    const QString in = quelt::kind::consignInReturn;
    // Fields are name, word, level, history price, history rate, rate, promotion, price. Worked at
    // rate 2: list 125 / 2 = 62.5; level 3's 80 / 2 = 40; cost 60 / 2 = 30; history 90 x 30 / 2 =
    // 1350 even at level 3; 70 x 4 / 2 = 140; promotion 50 / 2 = 25 ahead of history and cost.
    expectNewLinePrices("bstock_2", "bstock_2_1",
                        {
                            {"list price", out, "", 0, 1, 2, 0, 62.5},
                            {"level 3 price", out, "3", 0, 1, 2, 0, 40},
                            {"cost", in, "", 0, 1, 2, 0, 30},
                            {"history times its rate", out, "3", 90, 30, 2, 0, 1350},
                            {"history of a supplier", in, "", 70, 4, 2, 0, 140},
                            {"promotion over history", out, "", 90, 1, 2, 50, 25},
                            {"promotion over history and cost", in, "", 70, 1, 2, 50, 25},
                        });
}

TEST_P(ConsignmentReturnTest, DiscountsMoveThePriceOnlyWhenTypedAndTheRateRescalesEveryLine)
{
    qtest::Product(QStringLiteral("P99")).name(S("外套")).listPrice(99).levelPrice(1, 66).store(db(), kComp);
    // Every party gets level 1, so P99's proposed price is its level price 66.
    exec(QStringLiteral("update custom set cus_level = '1'"));
    auto w = newReturn(kReturnKinds[0]);
    // A level price of 66 on a list price of 99: discount 67, the price kept,
    // whether the product comes to a new line or to one already counted.
    typeProduct(*w, QStringLiteral("P99"));
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 66);
    // 66 / 99 is about 66.7%, shown as discount 67.
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 67);
    // The second line starts on A001 with quantity 2 before P99 replaces it: the case of a line
    // already counted.
    typeProduct(*w, QStringLiteral("A001"));
    EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("2")));
    EXPECT_TRUE(typeLine(*w, "item_no", QStringLiteral("P99")));
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 66);
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 67);
    // A typed discount moves the price (one decimal); a discount worked out
    // from a typed price or quantity does not.
    EXPECT_TRUE(typeLine(*w, "item_dis", QStringLiteral("50")));
    // A typed discount of 50 gives 99 x 50% = 49.5.
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 49.5);
    EXPECT_TRUE(typeLine(*w, "item_p", QStringLiteral("66.5")));
    // 66.5 / 99 is about 67.2%, shown as 67, while the typed 66.5 is kept.
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 67);
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 66.5);
    EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("3")));
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 66.5);
    // A product without a list price: discount 0, product, quantity and
    // price kept, a typed discount moves nothing.
    qtest::Product(QStringLiteral("P0")).name(S("贈品")).cost(8).store(db(), kComp);
    EXPECT_TRUE(typeLine(*w, "item_no", QStringLiteral("P0")));
    EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("3")));
    EXPECT_TRUE(typeLine(*w, "item_p", QStringLiteral("30")));
    EXPECT_TRUE(typeLine(*w, "item_dis", QStringLiteral("80")));
    EXPECT_EQ(w->lines().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("P0"));
    EXPECT_DOUBLE_EQ(line(*w, "item_q"), 3);
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 30);
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 0);

    // From 30 to 32: a price of 100 becomes 93.75, a list price of 160 150.
    auto r = newReturn(kReturnKinds[1]);
    // P160's list price is 4800, i.e. 160 at rate 30.
    qtest::Product(QStringLiteral("P160")).name(S("背包")).listPrice(4800).cost(3000).store(db(), kComp);
    ASSERT_TRUE(r->header().fieldByName(QStringLiteral("stock_cash1")).setText(QStringLiteral("30")));
    typeProduct(*r, QStringLiteral("P160"));
    EXPECT_TRUE(typeLine(*r, "item_q", QStringLiteral("2")));
    EXPECT_TRUE(typeLine(*r, "item_p", QStringLiteral("100")));
    // 100 x 30 / 32 = 93.75 and 4800 / 32 = 150; the amount is 2 x 93.75 = 187.5, shown as 188.
    ASSERT_TRUE(r->header().fieldByName(QStringLiteral("stock_cash1")).setText(QStringLiteral("32")));
    EXPECT_DOUBLE_EQ(line(*r, "item_p"), 93.75);
    EXPECT_DOUBLE_EQ(line(*r, "item_p0"), 150);
    EXPECT_DOUBLE_EQ(line(*r, "item_s"), 188); // 187.5 through the amount pattern
    EXPECT_DOUBLE_EQ(head(*r, "stock_sum"), 188);
}

TEST_P(ConsignmentReturnTest, TotalsUnderTheTaxKindsWithTheAdditions)
{
    struct Case {
        QString taxKind;
        const char *price;
        double sum, tax, total;
    } cases[] = {
        {quelt::taxkind::included, "105", 100, 5, 112},
        {quelt::taxkind::added, "100", 100, 5, 112},
        {quelt::taxkind::none, "100", 100, 0, 107},
    };
    for (const ReturnKind &k : kReturnKinds) {
        auto w = newReturn(k);
        typeProduct(*w, QStringLiteral("P1"));
        // The addition is set once per kind and kept through all three tax kinds.
        w->header().fieldByName(QStringLiteral("stock_option")).setText(QStringLiteral("7"));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(k.formName) + " " + c.taxKind.toStdString());
            EXPECT_TRUE(typeLine(*w, "item_p", QString::fromUtf8(c.price)));
            w->header().fieldByName(QStringLiteral("stock_invtype")).setValue(c.taxKind);
            // Totals are recomputed explicitly after the tax kind changes, and the recompute must
            // succeed.
            ASSERT_TRUE(w->recomputeTotals());
            EXPECT_DOUBLE_EQ(head(*w, "stock_sum"), c.sum);
            EXPECT_DOUBLE_EQ(head(*w, "stock_text"), c.tax);
            EXPECT_DOUBLE_EQ(head(*w, "stock_total"), c.total);
        }
    }
}

TEST_P(ConsignmentReturnTest, ColourAndSizeAreNotAskedAfterATransferInUntilTheProductPicker)
{
    // Gives P1 a colour, so typing P1 can open the colour and size dialog.
    exec(QStringLiteral("insert into item_type1 (comp, item_no, item_type) values (?, 'P1', ?)"), {kComp, S("紅")});
    const ReturnKind &k = kReturnKinds[0];
    storeConsignmentDrawnOn(k);
    auto w = newReturn(k);
    // The only dialog a typed product can open is the colour and size one.
    auto asked = [this, &w] {
        const int before = script->modalCount();
        typeProduct(*w, QStringLiteral("P1"));
        // True when typing P1 opened at least one more modal.
        return script->modalCount() > before;
    };
    EXPECT_TRUE(asked());
    transferIn(*w, true);
    EXPECT_FALSE(asked());
    pickProducts(*w, {}); // the picker left without a product
    EXPECT_TRUE(asked());
}

TEST_P(ConsignmentReturnTest, ComponentsComeFromTheBillTimesTheLineOnASavedReturn)
{
    // P1's bill is 2 of K1 and 1 of K2, so a line of 3 needs 6 and 3.
    for (const auto &[part, quantity] : {std::pair{"K1", 2}, std::pair{"K2", 1}}) {
        qtest::Product(QString::fromUtf8(part)).name(QString::fromUtf8(part)).store(db(), kComp);
        exec(QStringLiteral(
                 "insert into item_bom (comp, item_no, item_ano, item_name, item_q) values (?, 'P1', ?, ?, ?)"),
             {kComp, S(part), S(part), quantity});
    }
    for (const ReturnKind &k : kReturnKinds) {
        SCOPED_TRACE(k.formName);
        clearDocuments();
        auto w = newReturn(k);
        typeProduct(*w, QStringLiteral("P1"));
        EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("3")));
        w->componentsButton()->click();
        EXPECT_FALSE(w->loadComponentsButton()->isEnabled()); // not before the save
        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        ASSERT_TRUE(w->loadComponentsButton()->isEnabled());
        w->loadComponentsButton()->click();
        // A second load finds the components already listed and adds none.
        w->loadComponentsButton()->click(); // listed already: nothing more
        EXPECT_EQ(qtest::valuesOf(w->components(), "item_q"), (QStringList{"6", "3"}));
        w->saveComponentsButton()->click();
        // Components are saved with serials 01 and 02 in bill order.
        EXPECT_EQ(rowTexts(QStringLiteral("select sn, item_ano, item_q from stock_itembom where stock_type = ? "
                                          "order by sn"),
                           {k.word}),
                  (QStringList{"01/K1/6", "02/K2/3"}));
        // The delete takes lines and components with the header.
        script->answer(QMessageBox::Yes);
        w->toolbar()->deleteButton()->click();
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itembom")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 0);
    }
}

TEST_P(ConsignmentReturnTest, AReturnSharesItsNumberWithOtherKindsAndARenumberedOneIsTold)
{
    for (const ReturnKind &k : kReturnKinds) {
        SCOPED_TRACE(k.formName);
        clearDocuments();
        // A consignment of today holds the first number of the day.
        qtest::Document(k.consigned, QStringLiteral("R1130517001")).party(partyOf(k.word)).store(db(), kComp);
        auto w = newReturn(k);
        EXPECT_EQ(w->session().number(), QStringLiteral("R1130517001"));
        typeProduct(*w, QStringLiteral("P1"));
        // Another client saves a return of that number first.
        qtest::Document(k.word, QStringLiteral("R1130517001")).party(partyOf(k.word)).store(db(), kComp);
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), S("單號重複自動續編!"));
        EXPECT_EQ(w->session().number(), QStringLiteral("R1130517002"));
        // The list keeps number order: the one before is the other return.
        w->toolbar()->previousButton()->click();
        // Moving back lands on the stored return R1130517001, of the same kind.
        EXPECT_EQ(w->session().number(), QStringLiteral("R1130517001"));
        EXPECT_EQ(w->kind().word, k.word);
    }
}

TEST_P(ConsignmentReturnTest, APartysListOpensEachKindInThisEditorAndBothLayoutsPrintIt)
{
    // The main window hosts the editor that openDocumentEditor opens, and is searched by formName
    // below.
    MainWindow form;
    for (const ReturnKind &k : kReturnKinds) {
        SCOPED_TRACE(k.formName);
        // Grants the user 'tester' every right except u_cost on program D06 for the first kind and
        // D10 for the second.
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                            "u_lock, u_cost) values (?, 'tester', ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N')"),
             {kComp, k.word == quelt::kind::consignOutReturn ? QStringLiteral("D06") : QStringLiteral("D10")});
        // A return numbered T1 with one red P1 line. The colour text appears in print only with
        // colour and size.
        qtest::Document(k.word, QStringLiteral("T1"))
            .party(partyOf(k.word))
            .line(qtest::Line(QStringLiteral("P1"), 4, 10).name(S("襯衫")).colour(S("紅")))
            .store(db(), kComp);
        quelt::OwnedWindows owned;
        quelt::openDocumentEditor(k.word, QStringLiteral("T1"), owned);
        auto *w = dynamic_cast<ConsignmentReturnWindow *>(form.findChildWindow(QString::fromUtf8(k.formName)));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->kind().word, k.word);
        EXPECT_EQ(w->session().number(), QStringLiteral("T1"));
        for (const bool colourSize : {false, true}) {
            SCOPED_TRACE(colourSize);
            const Printed printed = printDocument(*w, colourSize);
            EXPECT_EQ(printed.kind, k.word);
            EXPECT_EQ(printed.layout,
                      colourSize ? QStringLiteral("rep/cbstock1.frf") : QStringLiteral("rep/bstock1.frf"));
            for (const QString &expected : {S(k.title), QStringLiteral("T1"), S("襯衫")})
                EXPECT_TRUE(printed.text.contains(expected)) << expected.toStdString();
            EXPECT_EQ(printed.text.contains(S("紅")), colourSize);
            EXPECT_TRUE(printed.pdf);
        }
    }
}

// Runs every TEST_P of this suite once per database engine that the macro instantiates.
QUELT_INSTANTIATE_ENGINES(ConsignmentReturnTest);
