// The settlement's rules without its window: the amount, the allocation of
// the money over the loaded documents, the save checks, and the update of
// the documents' paid and open amounts on both engines.

#include "receivables/settlementrules.h"
#include "support/sessiontest.h"

#include <gtest/gtest.h>

using namespace quelt;

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// A printf-style format that rounds to whole units. It is passed as the rounding format to every
// rule, while cases written with %.2f round to cents.
const QString kWhole = QStringLiteral("%.0f");

} // namespace

TEST(SettlementAmount, AddsTheMoneyAndTakesOffTheNewOverPayment)
{
    // The first five amounts are added and the sixth is taken off: 1000 + 200 + 300 + 50 + 100 −
    // 150 = 1500. In the second call the format rounds 0.1 + 0.2 to 0.3.
    EXPECT_DOUBLE_EQ(settlementAmount(1000, 200, 300, 50, 100, 150, kWhole), 1500);
    EXPECT_DOUBLE_EQ(settlementAmount(0.1, 0.2, 0, 0, 0, 0, QStringLiteral("%.2f")), 0.3);
}

TEST(SettlementAllocation, SpreadsTheMoneyInListOrder)
{
    struct Case {
        const char *name;
        double money;
        std::vector<double> open;
        std::vector<std::optional<double>> paid;
        std::vector<double> left;
        double allocated;
        // Every case but the last rounds to whole units.
        QString fmt = kWhole;
    };
    // Worked cases. With 1000 over 300, 500 and 400, the third document gets the 200 left. A
    // return of −200 raises the money to 1000 for the sale. A negative amount passes but pays
    // nothing and allocates 0. In the last case, 100.1 − 33.37 − 33.37 rounds to 33.36 for the
    // third document, which leaves 50 − 33.36 = 16.64 open.
    const std::vector<Case> cases = {
        {"the last document keeps what is left", 1000, {300, 500, 400}, {300, 500, 200}, {0, 0, 200}, 1000},
        {"a return listed first leaves more for the sale", 800, {-200, 1000}, {-200, 1000}, {0, 0}, 800},
        {"a document paid exactly leaves nothing for the next", 300, {300, 500}, {300, std::nullopt}, {0, 500}, 300},
        {"a negative amount reaches no document", -100, {300}, {std::nullopt}, {300}, 0},
        {"the money left is re-rounded after each document",
         100.1,
         {33.37, 33.37, 50},
         {33.37, 33.37, 33.36},
         {0, 0, 16.64},
         100.1,
         QStringLiteral("%.2f")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SettlementLine> lines;
        std::vector<double> opens;
        // Each line starts unpaid with its open amount. The same amounts feed openTotal, which
        // supplies the open total of the input.
        for (double open : c.open) {
            lines.push_back({open, std::nullopt});
            opens.push_back(open);
        }
        // A sentinel of −1 shows whether allocateSettlement wrote the allocated amount.
        double allocated = -1;
        const Result allocation =
            allocateSettlement(lines, {c.money, openTotal(opens, c.fmt), false, c.fmt}, &allocated);
        ASSERT_TRUE(allocation) << allocation.message().toStdString();
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(lines[i].paid.has_value(), c.paid[i].has_value());
            if (c.paid[i]) {
                // A tolerance of half a cent absorbs the rounding of the %.2f case.
                EXPECT_NEAR(*lines[i].paid, *c.paid[i], 0.005);
            }
            EXPECT_NEAR(lines[i].open, c.left[i], 0.005);
        }
        EXPECT_DOUBLE_EQ(allocated, c.allocated);
    }
}

TEST(SettlementAllocation, RefusesAndChangesNothing)
{
    struct Case {
        AllocationInput input;
        const char *message;
    };
    // Refused inputs: a third member of true; money missing or 0; open total missing; money 1000
    // above the open 800. Each case must leave both lines unpaid, the second still open at 500,
    // and the sentinel at −1.
    const std::vector<Case> cases = {
        {{1000, 1200, true, kWhole}, "已沖過帳!"},
        {{std::nullopt, 1200, false, kWhole}, "請輸入收款金額!"},
        {{0, 1200, false, kWhole}, "請輸入收款金額!"},
        {{1000, std::nullopt, false, kWhole}, "請載入帳款以便結帳!"},
        {{1000, 800, false, kWhole}, "收款金額不得大於未結帳款!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<SettlementLine> lines{{300, std::nullopt}, {500, std::nullopt}};
        double allocated = -1;
        const Result allocation = allocateSettlement(lines, c.input, &allocated);
        EXPECT_FALSE(allocation);
        EXPECT_EQ(allocation.message(), S(c.message));
        EXPECT_FALSE(lines[0].paid || lines[1].paid);
        EXPECT_DOUBLE_EQ(lines[1].open, 500);
        EXPECT_DOUBLE_EQ(allocated, -1);
    }
}

TEST(SettlementSave, ChecksInOrder)
{
    struct Case {
        QString party;
        int lines;
        std::optional<double> allocated;
        double money;
        const char *message; // empty: accepted
    };
    // Earlier checks win. An empty party is reported even with no lines. The last case passes
    // because 1000.2 rounds to the 1000 of the money under kWhole.
    const std::vector<Case> cases = {
        {"", 0, std::nullopt, 0, "客戶編號不可以為空!"},
        {"C001", 0, std::nullopt, 0, "沖帳明細不可以為空白!"},
        {"C001", 2, std::nullopt, 100, "沒有沖帳金額!"},
        {"C001", 2, 900, 1000, "收款金額不等於結帳金額!"},
        {"C001", 2, 1000.2, 1000, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const Result checked = checkSettlementSave(c.party, c.lines, c.allocated, c.money, kWhole);
        EXPECT_EQ(checked.message(), S(c.message));
    }
}

class SettledDocumentsTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        logInToTrade(kComp, QStringLiteral("W1"));
    }

    void storeDocument(const char *kind, const QString &number, double acct, const QString &lock = {})
    {
        // The document starts fully open, with stock_acct and stock_ar both equal to the amount. A
        // lock comes with a fixed lock time of 2024/01/02 so the tests can tell an old lock from a
        // new one.
        exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_acct, stock_ar, stock_lock, "
                            "stock_locktime) values (?, ?, ?, ?, ?, ?, ?)"),
             {kComp, S(kind), number, acct, acct, lock, lock.isEmpty() ? QString() : QStringLiteral("2024/01/02")});
    }
    void storePayment(const char *kind, const QString &number, const char *side, const QString &settlement,
                      double amount)
    {
        // A row paying the document. A side equal to the document's own kind with an empty
        // settlement number counts as paid on the document itself; a "應收" or "應付" side with a
        // number counts as paid by that settlement.
        exec(QStringLiteral("insert into acct_stock (comp, stock_type, stock_no, acct_type, acct_no, stock_re) "
                            "values (?, ?, ?, ?, ?, ?)"),
             {kComp, S(kind), number, S(side), settlement, amount});
    }
    QVariantList amounts(const char *kind, const QString &number)
    {
        // The columns in order: stock_re, stock_re1, stock_re2, stock_ar, stock_lock,
        // stock_locktime. A document that is missing yields an empty list.
        const auto rows = db().rows(QStringLiteral("select stock_re, stock_re1, stock_re2, stock_ar, stock_lock, "
                                                   "stock_locktime from stock_m "
                                                   "where comp = ? and stock_type = ? and stock_no = ?"),
                                    {kComp, S(kind), number});
        return rows.empty() ? QVariantList{} : rows.front();
    }
    bool update(const std::vector<SettledDocument> &docs)
    {
        // The user and date given here are what a newly set lock records.
        const Result updated =
            updateSettledDocuments(db(), kComp, docs, S("測試員"), QStringLiteral("2024/05/17"), kWhole);
        EXPECT_TRUE(updated) << updated.message().toStdString();
        return updated.ok();
    }

    const QString kComp = S("測試公司");
};

TEST_P(SettledDocumentsTest, SaleFollowsItsPaymentsAfterSaveAndDelete)
{
    storeDocument("銷貨", "R1130510001", 1000);
    storePayment("銷貨", "R1130510001", "銷貨", "", 200);
    storePayment("銷貨", "R1130510001", "應收", "R1130517001", 500);
    ASSERT_TRUE(update({{S("銷貨"), "R1130510001"}}));
    // 200 paid on itself plus 500 from the settlement gives re 700, re1 200 and re2 500. The open
    // amount is 1000 − 700 = 300. The document had no lock, so it takes the user and date.
    EXPECT_EQ(amounts("銷貨", "R1130510001"), (QVariantList{700.0, 200.0, 500.0, 300.0, S("測試員"), "2024/05/17"}));

    // the delete first zeroes the settlement's rows, then updates again
    exec(QStringLiteral("update acct_stock set stock_re = 0 where acct_no = 'R1130517001'"));
    ASSERT_TRUE(update({{S("銷貨"), "R1130510001"}}));
    const QVariantList after = amounts("銷貨", "R1130510001");
    // Once the settlement's row is zeroed, only the 200 paid on itself counts, so 1000 − 200
    // leaves 800 open.
    EXPECT_DOUBLE_EQ(after[0].toDouble(), 200);
    EXPECT_DOUBLE_EQ(after[3].toDouble(), 800);
    EXPECT_EQ(after[4].toString(), S("測試員")) << "the delete keeps the review lock";
}

TEST_P(SettledDocumentsTest, RepairOrderCountsThePaymentsTakenOnIt)
{
    storeDocument("維修", "R1130510002", 1500);
    exec(QStringLiteral("insert into service_m (comp, ser_no, ser_total) values (?, 'R1130510002', 1500)"), {kComp});
    exec(QStringLiteral("insert into service_ar (comp, ser_no, sn, ser_num) values (?, 'R1130510002', '01', 300)"),
         {kComp});
    storePayment("維修", "R1130510002", "應收", "R1130517001", 1000);
    ASSERT_TRUE(update({{S("維修"), "R1130510002"}}));
    const QVariantList doc = amounts("維修", "R1130510002");
    // The 300 taken on the repair order plus the settlement's 1000 make 1300 paid, leaving 1500 −
    // 1300 = 200. The order's ser_re and ser_ar get the same figures.
    EXPECT_DOUBLE_EQ(doc[0].toDouble(), 1300);
    EXPECT_DOUBLE_EQ(doc[3].toDouble(), 200);
    const auto order = db().rows(QStringLiteral("select ser_re, ser_ar from service_m where comp = ?"), {kComp});
    ASSERT_EQ(order.size(), 1u);
    EXPECT_DOUBLE_EQ(order[0][0].toDouble(), 1300);
    EXPECT_DOUBLE_EQ(order[0][1].toDouble(), 200);
}

TEST_P(SettledDocumentsTest, KeepsAnEarlierLockAndPassesOverWhatIsMissing)
{
    storeDocument("進貨", "R1130510003", 400, QStringLiteral("U9"));
    storePayment("進貨", "R1130510003", "應付", "R1130517001", 400);
    storeDocument("進貨", "R1130510004", 600);
    // Three documents: one locked and paid in full, one with no payment rows, and one that is not
    // stored. The update still succeeds.
    ASSERT_TRUE(update({{S("進貨"), "R1130510003"}, {S("進貨"), "R1130510004"}, {S("進貨"), "R1130510009"}}));
    // The whole 400 comes from the settlement, so re1 is 0 and nothing is left open. The lock of
    // U9 and its 2024/01/02 time are kept.
    EXPECT_EQ(amounts("進貨", "R1130510003"), (QVariantList{400.0, 0.0, 400.0, 0.0, "U9", "2024/01/02"}));
    const QVariantList untouched = amounts("進貨", "R1130510004");
    EXPECT_DOUBLE_EQ(untouched[3].toDouble(), 600);
    EXPECT_EQ(untouched[4].toString(), QString()) << "a document without payment rows is passed over";
}

QUELT_INSTANTIATE_ENGINES(SettledDocumentsTest);

class SettlementRemovalTest : public SettledDocumentsTest {
protected:
    /// A receivable settlement of 500 on a sale of 1000 paid 200 on itself,
    /// with one cheque, one remittance and one over-payment row.
    void storeSettlement()
    {
        // After the closing update the sale stands at 700 paid and 300 open, which is the baseline
        // the removal tests start from.
        storeDocument("銷貨", "R1130510001", 1000);
        storePayment("銷貨", "R1130510001", "銷貨", "", 200);
        storePayment("銷貨", "R1130510001", "應收", "R1130517001", 500);
        exec(QStringLiteral("insert into acct_m (comp, acct_type, acct_no, acct_money, acct_re) "
                            "values (?, ?, 'R1130517001', 500, 500)"),
             {kComp, S("應收")});
        for (const char *table : {"acct_check", "acct_bank", "acct_over"})
            exec(QStringLiteral("insert into ") + QLatin1String(table)
                     + QStringLiteral(" (comp, acct_type, acct_no, sn) values (?, ?, 'R1130517001', '01')"),
                 {kComp, S("應收")});
        // the payable settlement of the same number is another one
        exec(QStringLiteral("insert into acct_m (comp, acct_type, acct_no) values (?, ?, 'R1130517001')"),
             {kComp, S("應付")});
        ASSERT_TRUE(update({{S("銷貨"), "R1130510001"}}));
    }
    int rowsOfSettlement()
    {
        int rows = 0;
        // Counts this settlement's rows on the "應收" side over all five tables, so one zero proves
        // every table was emptied.
        for (const char *table : {"acct_stock", "acct_check", "acct_bank", "acct_over", "acct_m"})
            rows += count(QStringLiteral("select count(*) from ") + QLatin1String(table)
                              + QStringLiteral(" where comp = ? and acct_no = 'R1130517001' and acct_type = ?"),
                          {kComp, S("應收")});
        return rows;
    }
};

TEST_P(SettlementRemovalTest, RestoresTheDocumentsAndLeavesNoRow)
{
    storeSettlement();
    const Result removed =
        removeSettlement(db(), kComp, S("應收"), "R1130517001", S("測試員"), QStringLiteral("2024/05/17"), kWhole);
    ASSERT_TRUE(removed) << removed.message().toStdString();
    const QVariantList doc = amounts("銷貨", "R1130510001");
    // Only the 200 paid on the sale itself remains, leaving 800 open. The payable header and the
    // own-payment row survive because they do not match the removed side.
    EXPECT_DOUBLE_EQ(doc[0].toDouble(), 200);
    EXPECT_DOUBLE_EQ(doc[3].toDouble(), 800);
    EXPECT_EQ(rowsOfSettlement(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m where acct_type = ?"), {S("應付")}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct_stock where acct_type = ?"), {S("銷貨")}), 1);
}

TEST_P(SettlementRemovalTest, FailureWritesNothing)
{
    storeSettlement();
    // Dropping one table makes a step of the removal fail.
    exec(QStringLiteral("drop table acct_bank"));
    const Result removed =
        removeSettlement(db(), kComp, S("應收"), "R1130517001", S("測試員"), QStringLiteral("2024/05/17"), kWhole);
    EXPECT_FALSE(removed);
    EXPECT_FALSE(removed.message().isEmpty());
    const QVariantList doc = amounts("銷貨", "R1130510001");
    // Nothing the removal did before the failure remains: the document keeps 700 and 300, the
    // payment keeps 500, and the header is still there.
    EXPECT_DOUBLE_EQ(doc[0].toDouble(), 700);
    EXPECT_DOUBLE_EQ(doc[3].toDouble(), 300);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_re from acct_stock where acct_no = 'R1130517001'")).toDouble(),
                     500);
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m where acct_type = ?"), {S("應收")}), 1);
}

QUELT_INSTANTIATE_ENGINES(SettlementRemovalTest);

class OpenDocumentsTest : public SettledDocumentsTest {
protected:
    void storeOpen(const char *kind, const QString &number, const QString &date, const QString &month,
                   const char *party, const char *currency, const char *side, double open)
    {
        // acct_type holds the document's own side code (ar1, ar2, ap1). stock_acct and stock_ar
        // both hold the open amount.
        exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_acctmon, stock_ip, "
                            "stock_cash, acct_type, stock_acct, stock_ar) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {kComp, S(kind), number, date, month, S(party), S(currency), S(side), open, open});
    }
    QStringList load(const QString &side, const OpenDocumentRange &range)
    {
        // Always for party C001 in NT$. The numbers are returned in the order the query gives.
        const auto docs = openDocuments(db(), kComp, side, "C001", "NT$", range);
        EXPECT_TRUE(docs) << docs.message().toStdString();
        QStringList numbers;
        if (docs)
            for (const OpenDocument &doc : *docs)
                numbers << doc.number;
        return numbers;
    }
};

TEST_P(OpenDocumentsTest, LoadsThePartysOpenDocumentsReturnsFirst)
{
    // S4 has nothing open, S5 is in another currency, S6 belongs to another party and P1 is on the
    // other side, so none of them appears among the "應收" results.
    storeOpen("銷貨", "S3", "2024/05/01", "2024/05", "C001", "NT$", "ar1", 300);
    storeOpen("銷貨", "S1", "2024/04/20", "2024/04", "C001", "NT$", "ar1", 500);
    storeOpen("銷貨退回", "S2", "2024/05/03", "2024/05", "C001", "NT$", "ar2", -200);
    storeOpen("銷貨", "S4", "2024/05/02", "2024/05", "C001", "NT$", "ar1", 0);
    storeOpen("銷貨", "S5", "2024/05/02", "2024/05", "C001", "US$", "ar1", 100);
    storeOpen("銷貨", "S6", "2024/05/02", "2024/05", "C002", "NT$", "ar1", 100);
    storeOpen("進貨", "P1", "2024/05/02", "2024/05", "C001", "NT$", "ap1", 100);
    struct Case {
        const char *name;
        QString side;
        OpenDocumentRange range;
        QStringList numbers;
    };
    // The return S2 comes first, then the others by date: S1 on 04/20, then S3 on 05/01. Date
    // bounds include the bound itself. The month bounds filter on stock_acctmon. Bounds made only
    // of spaces are treated as unset.
    const std::vector<Case> cases = {
        {"all", S("應收"), {}, {"S2", "S1", "S3"}},
        {"from a date", S("應收"), {"2024/05/01", "", "", ""}, {"S2", "S3"}},
        {"to a date", S("應收"), {"", "2024/05/01", "", ""}, {"S1", "S3"}},
        {"a month range", S("應收"), {"", "", "2024/04", "2024/04"}, {"S1"}},
        {"blank bounds set nothing", S("應收"), {"    ", "", " ", ""}, {"S2", "S1", "S3"}},
        {"the payable side", S("應付"), {}, {"P1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load(c.side, c.range), c.numbers);
    }
}

TEST_P(OpenDocumentsTest, RefusesWithoutSideOrParty)
{
    // The side and the party are each required, each with its own message.
    const auto noSide = openDocuments(db(), kComp, "", "C001", "NT$", {});
    EXPECT_FALSE(noSide);
    EXPECT_EQ(noSide.message(), S("請指定帳款類別!"));
    const auto noParty = openDocuments(db(), kComp, S("應收"), "", "NT$", {});
    EXPECT_FALSE(noParty);
    EXPECT_EQ(noParty.message(), S("請指定對象!"));
}

QUELT_INSTANTIATE_ENGINES(OpenDocumentsTest);

class SettlementNumbersTest : public SettledDocumentsTest {
protected:
    QString next(const char *side, const QString &date)
    {
        // The stem is built from "R" and the date. settlementNumbers picks the existing numbers of
        // the side in the company.
        const Expected<QString> r = nextNumber(db(), settlementNumbers(S(side), kComp), numberStem("R", date));
        EXPECT_TRUE(r) << r.message().toStdString();
        return r ? *r : QString();
    }
};

TEST_P(SettlementNumbersTest, NumbersEachSideByDay)
{
    // Two stored "應收" numbers. The "XR" one still counts because it holds the stem, so the next
    // number after its counter 009 is 010.
    for (const char *number : {"R1151210007", "XR1151210009"})
        exec(QStringLiteral("insert into acct_m (comp, acct_type, acct_no) values (?, ?, ?)"),
             {kComp, S("應收"), QString::fromLatin1(number)});
    struct Case {
        const char *side;
        QString date;
        QString number;
    };
    // The year part is the year less 1911: 2026/12/10 gives R1151210, 2010 gives the shorter R99
    // and 2011 gives R100. The counter restarts at 001 for each side and each day.
    const std::vector<Case> cases = {
        {"應收", "2026/12/10", "R1151210010"}, // a number holding the stem elsewhere counts
        {"應付", "2026/12/10", "R1151210001"}, // the sides are numbered apart
        {"應收", "2026/12/11", "R1151211001"}, {"應收", "2010/05/02", "R990502001"},
        {"應收", "2011/05/02", "R1000502001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toStdString() + " " + c.side);
        EXPECT_EQ(next(c.side, c.date), c.number);
    }
}

QUELT_INSTANTIATE_ENGINES(SettlementNumbersTest);
