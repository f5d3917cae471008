// The copy picker and the transfer-in picker on their own, and the editor's
// "單據拷貝" and "單據轉入" that take their lines over.

#include "common/globals.h"
#include "documentfixture.h"
#include "documents/documentcopypicker.h"
#include "documents/documentlookups.h"
#include "documents/transferinpicker.h"
#include "shell/recordtoolbar.h"
#include "support/dialogscript.h"

namespace {

// Tests the copy picker and the transfer-in picker by writing source documents straight into
// stock_m and stock_item, then driving the pickers' filters and buttons and reading back the lines
// they list. The fixture's storeSource and storeCitingLine build stored documents and lines that
// cite them, and listed turns a picker's line dataset into a list of one field. Editor tests queue
// a scripted answer with qtest::onDialog before clicking the editor button that opens the picker
// modally, so the answer must be queued first. The globals main_stock_ip and main_stock_type carry
// party and kind between editor and picker, and TearDown resets lookup hooks a test replaced.
struct Line {
    const char *item;
    double quantity;
    double price;
    const char *colour = "";
};

} // namespace

class SourceLineTest : public DocumentTest {
protected:
    // Resets the document lookups so a hook replaced in one test does not carry over into later
    // tests. One example is the searchDocument lambda, which captures a local by reference.
    void TearDown() override
    {
        quelt::resetDocumentLookups();
        DocumentTest::TearDown();
    }

    /// A stored document with its lines, written directly.
    void storeSource(const QString &kind, const QString &number, const QString &party, const QString &date,
                     const std::vector<Line> &lines, const QString &rate = QStringLiteral("1"),
                     const QString &recType = QStringLiteral("O"))
    {
        // Writes the header with the currency fixed to 'US$'. The rate goes in as a number in
        // stock_cash1, while each line gets it as text in item_cash1. recType defaults to "O"; the
        // conversion test passes "S".
        exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, stock_store, "
                            "rec_type, stock_cash, stock_cash1) values (?, ?, ?, ?, ?, ?, ?, 'US$', ?)"),
             {kComp, kind, number, date, party, kStore, recType, rate.toDouble()});
        // Lines are numbered from 1 through quelt::lineNumber in vector order, so a picker's list
        // order follows the vector. Every line gets item_ms 2, and item_sp holds the colour, which
        // is empty unless given.
        int sn = 0;
        for (const Line &l : lines)
            exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, stock_ip, "
                                "item_no, item_name, item_q, item_p, item_ms, item_K, item_H, item_sp, item_sp1, "
                                "item_cash, item_cash1, stock_num, stock_store, rec_type) "
                                "values (?, ?, ?, ?, ?, ?, ?, 'x', ?, ?, 2, 0, 0, ?, '', 'US$', ?, 0, ?, ?)"),
                 {kComp, kind, number, quelt::lineNumber(++sn), date, party, QString::fromUtf8(l.item), l.quantity,
                  l.price, QString::fromUtf8(l.colour), rate, kStore, recType});
    }
    /// A saved line citing a source document.
    void storeCitingLine(const QString &kind, const QString &number, const QString &sourceKind, const QString &sourceNo,
                         const char *item, double quantity)
    {
        // Every citing line is stored as '001' with rec_type 'S' and stock_num 0, and carries no
        // date or party. Only its document, item, quantity and the srec_type/srec_no it cites are
        // set.
        exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, item_q, item_sp, "
                            "item_sp1, srec_type, srec_no, stock_num, rec_type) values (?, ?, ?, '001', ?, ?, '', '', "
                            "?, ?, 0, 'S')"),
             {kComp, kind, number, QString::fromUtf8(item), quantity, sourceKind, sourceNo});
    }
    // Walks the picker's own dataset from first to eof and reads each value as a string, so
    // quantities come back as "1", "3", "10". The dataset cursor is left at the end.
    static QStringList listed(SourceLinePicker &p, const char *field)
    {
        QStringList values;
        qdb::Dataset &l = p.lines();
        for (l.first(); !l.eof(); l.next())
            values << l.fieldByName(QLatin1String(field)).asString();
        return values;
    }
};

TEST_P(SourceLineTest, CopyPickerQueriesOnlyWhatItsFiltersMatch)
{
    // Two 進貨 documents of S001 are stored: P001 with two lines and P002 with one. A 銷貨 of C001 is
    // also stored, and no 進貨 query may list it.
    storeSource(QStringLiteral("進貨"), QStringLiteral("P001"), QStringLiteral("S001"), QStringLiteral("2024/05/01"),
                {{"A001", 5, 100}, {"A002", 3, 50}});
    storeSource(QStringLiteral("進貨"), QStringLiteral("P002"), QStringLiteral("S001"), QStringLiteral("2024/05/10"),
                {{"A001", 7, 100}});
    storeSource(QStringLiteral("銷貨"), QStringLiteral("X001"), QStringLiteral("C001"), QStringLiteral("2024/05/10"),
                {{"A001", 1, 100}});
    // The picker takes its party from main_stock_ip. Clearing it first leaves the party filter
    // empty when the picker opens.
    main_stock_ip.clear();
    DocumentCopyPicker p(QStringLiteral("銷貨"));
    EXPECT_EQ(p.windowTitle(), QStringLiteral("轉單拷貝"));
    EXPECT_EQ(p.title()->text(), QStringLiteral("單據轉單拷貝"));
    EXPECT_TRUE(p.sourceKindBox()->isEnabled());
    EXPECT_TRUE(p.dateFromEdit()->isBlank());

    // Each case sets all seven filters, so nothing carries over from the previous case. stock_no
    // repeats once per matching line, which is why "every receipt" lists P001 twice. The range
    // 2024/05/05 to 2024/05/31 keeps only P002, dated 05/10, and the number range P002 to P009
    // keeps P002 alone.
    struct Case {
        const char *name, *kind, *from, *to, *party, *product, *numberFrom, *numberTo;
        QStringList numbers;
    } cases[] = {
        {"empty kind lists nothing", "", "", "", "", "", "", "", {}},
        {"every receipt", "進貨", "", "", "", "", "", "", {"P001", "P001", "P002"}},
        {"date range", "進貨", "2024/05/05", "2024/05/31", "", "", "", "", {"P002"}},
        {"party that has none", "進貨", "", "", "S999", "", "", "", {}},
        {"product", "進貨", "", "", "", "A002", "", "", {"P001"}},
        {"number range", "進貨", "", "", "", "", "P002", "P009", {"P002"}},
        {"product no matching document has", "進貨", "", "", "", "A003", "", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p.sourceKindBox()->setEditText(QString::fromUtf8(c.kind));
        p.dateFromEdit()->setMaskedText(QString::fromUtf8(c.from));
        p.dateToEdit()->setMaskedText(QString::fromUtf8(c.to));
        p.partyEdit()->setText(QString::fromUtf8(c.party));
        p.productEdit()->setText(QString::fromUtf8(c.product));
        p.numberFromEdit()->setText(QString::fromUtf8(c.numberFrom));
        p.numberToEdit()->setText(QString::fromUtf8(c.numberTo));
        p.queryButton()->click();
        EXPECT_EQ(listed(p, "stock_no"), c.numbers);
    }
}

TEST_P(SourceLineTest, CopyPickerTakesItsPartyAndFixedKindFromTheHandOver)
{
    main_stock_ip = QStringLiteral("C001");
    // The caller's kind fixes the source, whatever the hand-over holds.
    main_stock_type = QStringLiteral("銷貨");
    // The caller's kind "歸還" fixes the source kind to 寄賣 and disables the box, even though
    // main_stock_type still holds 銷貨.
    DocumentCopyPicker p(QStringLiteral("歸還"));
    EXPECT_EQ(p.partyEdit()->text(), QStringLiteral("C001"));
    EXPECT_EQ(p.sourceKindBox()->currentText(), QStringLiteral("寄賣"));
    EXPECT_FALSE(p.sourceKindBox()->isEnabled());

    // The calendar of the first date fills both dates.
    p.showCalendar(true);
    p.calendar()->choose(QDate(2024, 5, 3));
    EXPECT_EQ(p.dateFromEdit()->maskedText(), QStringLiteral("2024/05/03"));
    EXPECT_EQ(p.dateToEdit()->maskedText(), QStringLiteral("2024/05/03"));
    // With showCalendar(false) the calendar fills only the second date, and the first keeps
    // 2024/05/03.
    p.showCalendar(false);
    p.calendar()->choose(QDate(2024, 5, 9));
    EXPECT_EQ(p.dateFromEdit()->maskedText(), QStringLiteral("2024/05/03"));
    EXPECT_EQ(p.dateToEdit()->maskedText(), QStringLiteral("2024/05/09"));

    // The number search hands its kind over and fills the range end.
    QString askedKind;
    // Replaces the lookup so it records the kind it was asked for and answers B0005. TearDown
    // restores the hook afterwards.
    quelt::documentLookups().searchDocument = [&askedKind](QWidget *, const QString &kind) {
        askedKind = kind;
        return std::optional<QString>(QStringLiteral("B0005"));
    };
    p.numberToButton()->click();
    EXPECT_EQ(askedKind, QStringLiteral("寄賣"));
    // The number search also writes its kind into the hand-over main_stock_type.
    EXPECT_EQ(main_stock_type, QStringLiteral("寄賣"));
    EXPECT_EQ(p.numberToEdit()->text(), QStringLiteral("B0005"));
}

TEST_P(SourceLineTest, CopiedLinesConvertPricesCiteTheirSourceAndLeavingCopiesNothing)
{
    // A purchase receipt in US$ at rate 30: price 100, allowance 2 per unit.
    storeSource(QStringLiteral("進貨"), QStringLiteral("P001"), QStringLiteral("S001"), QStringLiteral("2024/05/01"),
                {{"A001", 5, 100}, {"A002", 3, 50}}, QStringLiteral("30"), QStringLiteral("S"));
    auto w = openEditor(QStringLiteral("銷貨"));
    pickParty(*w, 2);

    // drive queues the answer for the next DocumentCopyPicker the editor opens. It clears the
    // party so S001's receipt is listed, selects rows 2 then 1, and clicks either take-over or
    // leave.
    auto drive = [this](bool take) {
        qtest::onDialog<DocumentCopyPicker>(*script, [take](DocumentCopyPicker &p) {
            EXPECT_EQ(p.partyEdit()->text(), QStringLiteral("C002")); // the sale's party
            p.partyEdit()->clear();
            p.sourceKindBox()->setEditText(QStringLiteral("進貨"));
            p.queryButton()->click();
            p.lineGrid()->setRowSelected(2, true);
            p.lineGrid()->setRowSelected(1, true);
            (take ? p.takeOverButton() : p.leaveButton())->click();
            return 0;
        });
    };
    drive(false);
    // Leaving copies no lines, but the sale's party has already been handed over through
    // main_stock_ip.
    w->copyButton()->click();
    EXPECT_TRUE(w->lines().isEmpty());
    EXPECT_EQ(main_stock_ip, QStringLiteral("C002")); // a sale hands its party over

    drive(true);
    w->copyButton()->click();
    qdb::Dataset &l = w->lines();
    ASSERT_EQ(l.recordCount(), 2);
    // Rows were selected 2 then 1, yet the lines arrive in list order.
    l.first(); // list order: document number, then line
    EXPECT_EQ(l.fieldByName("item_no").asString(), QStringLiteral("A001"));
    // Prices convert by the source rate: 100 × 30 = 3000 and the allowance 2 × 30 = 60. For A002,
    // 50 × 30 = 1500.
    EXPECT_DOUBLE_EQ(l.fieldByName("item_p").asDouble(), 3000);
    EXPECT_DOUBLE_EQ(l.fieldByName("item_ms").asDouble(), 60);
    EXPECT_DOUBLE_EQ(l.fieldByName("item_q").asDouble(), 5);
    EXPECT_EQ(l.fieldByName("srec_type").asString(), QStringLiteral("進貨"));
    EXPECT_EQ(l.fieldByName("srec_no").asString(), QStringLiteral("P001"));
    // Copied into a sale, quantity 5 counts out as stock_num -5.
    EXPECT_DOUBLE_EQ(l.fieldByName("stock_num").asDouble(), -5);
    l.next();
    EXPECT_EQ(l.fieldByName("item_no").asString(), QStringLiteral("A002"));
    EXPECT_DOUBLE_EQ(l.fieldByName("item_p").asDouble(), 1500);
    // The sum is 5 × (3000 − 60) + 3 × (1500 − 60), which is 14700 + 4320 = 19020.
    EXPECT_DOUBLE_EQ(w->header().fieldByName("stock_sum").asDouble(), 5 * (3000 - 60) + 3 * (1500 - 60));

    w->toolbar()->saveButton()->click();
    // After the save, both stored lines still cite P001.
    EXPECT_EQ(column("select srec_no from stock_item where stock_type = '銷貨' order by stock_sn"),
              (QStringList{QStringLiteral("P001"), QStringLiteral("P001")}));
}

TEST_P(SourceLineTest, CopyOfAProductThatNoLongerExistsStopsAtThatLine)
{
    // GONE sits between two existing products.
    storeSource(QStringLiteral("進貨"), QStringLiteral("P001"), QStringLiteral("S001"), QStringLiteral("2024/05/01"),
                {{"A001", 1, 10}, {"GONE", 1, 10}, {"A002", 1, 10}});
    auto w = openEditor(QStringLiteral("進貨"));
    w->toolbar()->addButton()->click();
    qtest::onDialog<DocumentCopyPicker>(*script, [](DocumentCopyPicker &p) {
        p.sourceKindBox()->setEditText(QStringLiteral("進貨"));
        p.queryButton()->click();
        p.selectAllButton()->click();
        p.takeOverButton()->click();
        return 0;
    });
    w->copyButton()->click();
    // The copy shows the error and stops at GONE, so A001 is kept and A002, which comes after it,
    // is never added.
    EXPECT_EQ(script->lastText(), QStringLiteral("產品編號錯誤!"));
    ASSERT_EQ(w->lines().recordCount(), 1);
    EXPECT_EQ(w->lines().fieldByName("item_no").asString(), QStringLiteral("A001"));
}

TEST(RemainingQuantity, TakenQuantitiesAreSharedOutInLineOrder)
{
    // The amount taken for key "k" is used up line by line. For example, 6 taken against {5, 3}
    // empties the first line and leaves 3 − 1 = 2. Taking more than ordered floors every line at
    // 0.
    struct Case {
        const char *name;
        std::vector<double> quantities;
        double taken;
        std::vector<double> remaining;
    } cases[] = {
        {"nothing taken", {10}, 0, {10}},
        {"part taken", {10}, 4, {6}},
        {"two equal lines", {5, 3}, 4, {1, 3}},
        {"first line used up", {5, 3}, 6, {0, 2}},
        {"more taken than ordered", {5, 3}, 9, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<quelt::RemainingInput> lines;
        for (double q : c.quantities)
            lines.push_back({QStringLiteral("k"), q});
        QMap<QString, double> taken;
        taken[QStringLiteral("k")] = c.taken;
        EXPECT_EQ(quelt::allocateRemaining(lines, taken), c.remaining);
    }
}

TEST(SourceLineRate, ARateThatIsNoNumberAboveZeroCountsAsOne)
{
    // Rate text is trimmed before parsing, so " 1.5 " gives 1.5. Empty, non-numeric, zero and
    // negative text all give 1.
    struct Case {
        const char *text;
        double rate;
    } cases[] = {{"30", 30}, {" 1.5 ", 1.5}, {"", 1}, {"abc", 1}, {"0", 1}, {"-2", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SourceLine line;
        line.rateText = QString::fromUtf8(c.text);
        EXPECT_DOUBLE_EQ(line.rate(), c.rate);
    }
}

TEST_P(SourceLineTest, TransferInListsRemainingQuantitiesOfTheParty)
{
    const QString today = QStringLiteral("2024/05/17");
    // O001 belongs to C001: two A001 lines of 5 and 3, A002 of 10 and A003 of 2. O002 belongs to
    // C002 and must not be listed.
    storeSource(QStringLiteral("訂購"), QStringLiteral("O001"), QStringLiteral("C001"), today,
                {{"A001", 5, 100}, {"A001", 3, 100}, {"A002", 10, 50}, {"A003", 2, 8}});
    storeSource(QStringLiteral("訂購"), QStringLiteral("O002"), QStringLiteral("C002"), today, {{"A001", 9, 100}});
    // S001 takes 4 of A001 from O001.
    storeCitingLine(QStringLiteral("銷貨"), QStringLiteral("S001"), QStringLiteral("訂購"), QStringLiteral("O001"),
                    "A001", 4);
    // A line of any kind that cites the order counts; one of another order does not.
    storeCitingLine(QStringLiteral("銷貨退回"), QStringLiteral("S002"), QStringLiteral("訂購"), QStringLiteral("O001"),
                    "A003", 2);
    // S003 cites O002, so O001's A002 keeps all 10.
    storeCitingLine(QStringLiteral("銷貨"), QStringLiteral("S003"), QStringLiteral("訂購"), QStringLiteral("O002"),
                    "A002", 5);

    // For a 銷貨 caller the picker starts on 訂購 with the party locked. It runs the query in its
    // constructor.
    TransferInPicker p(QStringLiteral("銷貨"), QStringLiteral("C001"));
    EXPECT_EQ(p.windowTitle(), QStringLiteral("轉單轉入"));
    EXPECT_EQ(p.title()->text(), QStringLiteral("單據轉入"));
    EXPECT_EQ(p.sourceKindBox()->currentText(), QStringLiteral("訂購"));
    EXPECT_EQ(p.partyEdit()->text(), QStringLiteral("C001"));
    EXPECT_FALSE(p.partyEdit()->isEnabled());
    EXPECT_FALSE(p.partyKindBox()->isEnabled());
    EXPECT_EQ(p.dateFromEdit()->maskedText(), today);
    EXPECT_EQ(p.lineGrid()->gridColumn(9).title, QStringLiteral("訂購數量"));
    EXPECT_EQ(p.lineGrid()->gridColumn(10).title, QStringLiteral("未出數量"));
    // The query ran at once: the two equal lines leave 1 and 3, A003 is gone.
    EXPECT_EQ(listed(p, "item_no"), (QStringList{"A001", "A001", "A002"}));
    EXPECT_EQ(listed(p, "item_q2"), (QStringList{"1", "3", "10"}));
}

TEST_P(SourceLineTest, TransferInSetUpFollowsTheCallerAndTheSourceKind)
{
    // The caller decides the starting source kind and the quantity column titles. Only 入庫 starts
    // with no kind and leaves the party editable.
    struct Case {
        const char *caller, *start, *party, *quantity, *remaining;
        bool partyLocked;
    } cases[] = {{"銷貨", "訂購", "C001", "訂購數量", "未出數量", true},
                 {"進貨", "採購", "S001", "採購數量", "未到數量", true},
                 {"歸還", "寄賣", "C001", "寄賣數量", "未歸數量", true},
                 {"託售歸還", "託售", "S001", "託售數量", "未歸數量", true},
                 {"入庫", "", "X1", "生產數量", "未入數量", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caller);
        TransferInPicker p(QString::fromUtf8(c.caller), QString::fromUtf8(c.party));
        EXPECT_EQ(p.sourceKindBox()->currentText(), QString::fromUtf8(c.start));
        EXPECT_EQ(p.partyEdit()->isEnabled(), !c.partyLocked);
        EXPECT_EQ(p.partyEdit()->text(), QString::fromUtf8(c.party));
        EXPECT_EQ(p.lineGrid()->gridColumn(9).title, QString::fromUtf8(c.quantity));
        EXPECT_EQ(p.lineGrid()->gridColumn(10).title, QString::fromUtf8(c.remaining));
    }
    // With 入庫 and no party nothing is listed, and price column 11 is hidden.
    TransferInPicker p(QStringLiteral("入庫"), QString());
    EXPECT_TRUE(p.lines().isEmpty());
    EXPECT_FALSE(p.lineGrid()->gridColumn(11).visible); // price
    // setCurrentText does not trigger the handler here, so sourceKindChanged is called directly.
    // Switching to 製令 hides the party column and clears and locks the party.
    p.sourceKindBox()->setCurrentText(QStringLiteral("製令"));
    p.sourceKindChanged();
    EXPECT_FALSE(p.lineGrid()->gridColumn(3).visible); // party
    EXPECT_TRUE(p.partyEdit()->text().isEmpty());
    EXPECT_FALSE(p.partyEdit()->isEnabled());
}

TEST_P(SourceLineTest, SaleTakesOverRemainingQuantitiesAndTheOrderLineGoes)
{
    const QString today = QStringLiteral("2024/05/17");
    // O001's two A001 lines of 5 and 3 lose 4 to S001, leaving 1 and 3.
    storeSource(QStringLiteral("訂購"), QStringLiteral("O001"), QStringLiteral("C001"), today,
                {{"A001", 5, 100}, {"A001", 3, 100}});
    storeCitingLine(QStringLiteral("銷貨"), QStringLiteral("S001"), QStringLiteral("訂購"), QStringLiteral("O001"),
                    "A001", 4);
    auto w = openEditor(QStringLiteral("銷貨"));
    pickParty(*w, 1);
    EXPECT_TRUE(w->transferInButton()->isVisibleTo(w.get()));
    // takeAll queues a picker answer that selects every line and takes them over.
    auto takeAll = [this] {
        qtest::onDialog<TransferInPicker>(*script, [](TransferInPicker &p) {
            p.selectAllButton()->click();
            p.takeOverButton()->click();
            return 0;
        });
    };
    takeAll();
    w->transferInButton()->click();
    qdb::Dataset &l = w->lines();
    ASSERT_EQ(l.recordCount(), 2);
    l.first();
    EXPECT_DOUBLE_EQ(l.fieldByName("item_q").asDouble(), 1);
    EXPECT_EQ(l.fieldByName("srec_type").asString(), QStringLiteral("訂購"));
    EXPECT_EQ(l.fieldByName("srec_no").asString(), QStringLiteral("O001"));
    l.next();
    EXPECT_DOUBLE_EQ(l.fieldByName("item_q").asDouble(), 3);
    // After the transfer-in, the hand-over kind is the editor's own 銷貨.
    EXPECT_EQ(main_stock_type, QStringLiteral("銷貨"));

    // Not yet saved: the picker offers the same again.
    qtest::onDialog<TransferInPicker>(*script, [](TransferInPicker &p) {
        EXPECT_EQ(p.lines().recordCount(), 2);
        p.leaveButton()->click();
        return 0;
    });
    w->transferInButton()->click();
    EXPECT_EQ(l.recordCount(), 2);

    // Once saved, the new lines take the remaining 1 and 3, so a new sale for the same party finds
    // nothing left.
    w->toolbar()->saveButton()->click();
    w->toolbar()->addButton()->click();
    pickParty(*w, 1);
    qtest::onDialog<TransferInPicker>(*script, [](TransferInPicker &p) {
        EXPECT_TRUE(p.lines().isEmpty());
        p.leaveButton()->click();
        return 0;
    });
    w->transferInButton()->click();
    EXPECT_TRUE(w->lines().isEmpty());
}

QUELT_INSTANTIATE_ENGINES(SourceLineTest);
