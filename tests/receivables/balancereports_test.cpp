// The runs of the receipt statistics, the over-payment list, the
// open-balance summary and the cash sales statistics without a window, as
// tables of cases on both engines: the settlements with how they were paid,
// the advance-money rows in their order, the summary rows per party and
// currency with and without the balance brought forward, and the payments
// taken on documents outside settlements.

#include "accountreportfixture.h"

#include "common/globals.h"
#include "receivables/cashsalesstatisticsreport.h"
#include "receivables/openbalancesummaryreport.h"
#include "receivables/overpaymentlistreport.h"
#include "receivables/receiptstatisticsreport.h"

namespace {

// Seeds receivable and payable data straight into the tables, runs four report definitions through
// run(), and compares the shown rows and column titles with tables of cases. Each test writes its
// rows first, then runs every case against the same data. The cases start from one accountInput
// period and are copied and widened with text variables through with() and parties(). The first
// accountInput argument picks the side with the two constants here, and the fourth, when given,
// the currency. Three of the reports are also run once with an empty currency, and each must
// refuse.
const QString Receivable = QStringLiteral("應收");
const QString Payable = QStringLiteral("應付");

// Adds helpers that insert rows straight into the tables the reports read, each row under
// kAccountComp, plus two static helpers that set text variables on a report input.
class BalanceReportTest : public AccountReportTest {
protected:
    /// A document of parties D01.. with its amounts as given.
    void document(const char *kind, const char *number, const char *date, const char *party, double amount,
                  double settled, const QString &currency = QStringLiteral("NT$"))
    {
        // Stores one document through the qtest::Document builder. A US$ document gets a rate of
        // 30 and any other currency 1; stock_re holds the settled part and stock_ar the rest, so
        // E1 below (1000, 399.5 settled) leaves 600.5 open. An ASSERT_TRUE inside a void helper
        // only returns from the helper, so a failed store does not stop the calling test.
        ASSERT_TRUE(qtest::Document(QString::fromUtf8(kind), QLatin1String(number))
                        .date(QLatin1String(date))
                        .party(QLatin1String(party))
                        .currency(currency, currency == QStringLiteral("US$") ? 30 : 1)
                        .set(QStringLiteral("stock_acct"), amount)
                        .set(QStringLiteral("stock_re"), settled)
                        .set(QStringLiteral("stock_ar"), amount - settled)
                        .store(db(), kAccountComp));
    }
    /// A row of the advance-money ledger.
    void advance(const char *party, const char *reference, const char *kind, const char *date, double added,
                 double taken, const char *settlement, const QString &side = QStringLiteral("應收"),
                 const QString &currency = QStringLiteral("NT$"))
    {
        // Inserts one acct_over row. The name is the party followed by 簡, acct_tover1 is added
        // minus taken, acct_iptype is C on the 應收 side and S otherwise, and every row gets sn
        // '01'. Rows are written in the order called, so the overpayment test can insert them out
        // of report order.
        exec(QStringLiteral("insert into acct_over (comp, acct_ip, acct_name, rec_no, rec_type, acct_date, acct_over, "
                            "acct_tover, acct_tover1, acct_no, acct_type, acct_cuery, acct_iptype, sn) "
                            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '01')"),
             {kAccountComp, QString::fromUtf8(party), QString(QString::fromUtf8(party) + QStringLiteral("簡")),
              QString::fromUtf8(reference), QString::fromUtf8(kind), QString::fromUtf8(date), added, taken,
              added - taken, QString::fromUtf8(settlement), side, currency,
              side == QStringLiteral("應收") ? QStringLiteral("C") : QStringLiteral("S")});
    }
    /// A settlement paid `cash` and by cheques `cheques`.
    void settlement(const char *number, const char *date, const char *party, double cash, double cheques,
                    const QString &side = QStringLiteral("應收"), const char *salesperson = "王小明",
                    const QString &currency = QStringLiteral("NT$"))
    {
        // Inserts one acct_m settlement whose acct_money and acct_re both equal cash plus cheques;
        // R2 below stores 300 and 700 and a total of 1000.
        exec(QStringLiteral("insert into acct_m (comp, acct_type, acct_no, acct_date, acct_ip, acct_sale, acct_cuery, "
                            "acct_cash, acct_checknum, acct_money, acct_re) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {kAccountComp, side, QString::fromUtf8(number), QString::fromUtf8(date), QString::fromUtf8(party),
              QString::fromUtf8(salesperson), currency, cash, cheques, cash + cheques, cash + cheques});
    }
    // Returns a copy with one text variable set. Because the input is taken by value, the shared
    // period is left as it was and several cases can start from it.
    static quelt::ReportInput with(quelt::ReportInput in, const char *variable, const QString &value)
    {
        in.texts.insert(QLatin1String(variable), value);
        return in;
    }
    // Bounds the parties to D01..D09 through cus1 and cus2, a range that holds every party of the
    // open-balance data.
    static quelt::ReportInput parties(quelt::ReportInput in)
    {
        return with(with(std::move(in), "cus1", QStringLiteral("D01")), "cus2", QStringLiteral("D09"));
    }
};

TEST_P(BalanceReportTest, ReceiptStatisticsListTheSettlementsOfASideByDateAndNumber)
{
    // Out of six settlements, the receivable period 05/01–05/17 in the default currency leaves out
    // R9 (04/30), R8 (US$) and the payable F1. The rest come by date, then by number: R0 on 05/03,
    // then R1 before R2 on 05/10.
    settlement("R2", "2024/05/10", "C001", 300, 700);
    settlement("R1", "2024/05/10", "C002", 100, 0, QStringLiteral("應收"), "李大華");
    settlement("R0", "2024/05/03", "C001", 50, 0);
    settlement("R9", "2024/04/30", "C001", 10, 0);
    settlement("R8", "2024/05/04", "C001", 20, 0, QStringLiteral("應收"), "王小明", QStringLiteral("US$"));
    settlement("F1", "2024/05/05", "0012", 0, 900, QStringLiteral("應付"));
    // Built once and copied into the range cases, so each case narrows the same period and
    // currency.
    const quelt::ReportInput period =
        accountInput(Receivable, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17"));
    struct Case {
        const char *name;
        quelt::ReportInput input;
        // Expected rows join these four fields with |, in this order.
        QStringList rows; // acct_no|acct_ip|acct_cash|acct_checknum
        // Expected title of the acct_ip column: empty for the receivable cases, 廠商編號 for the
        // payable one.
        const char *partyTitle;
    } cases[] = {
        {"the period's settlements of the side and currency",
         period,
         {"R0|C001|50|0", "R1|C002|100|0", "R2|C001|300|700"},
         ""},
        {"a party range",
         with(with(period, "cus1", QStringLiteral("C001")), "cus2", QStringLiteral("C001")),
         {"R0|C001|50|0", "R2|C001|300|700"},
         ""},
        {"a salesperson range",
         with(with(period, "sale1", QStringLiteral("李大華")), "sale2", QStringLiteral("李大華")),
         {"R1|C002|100|0"},
         ""},
        {"the payable side", accountInput(Payable, QString(), QString()), {"F1|0012|0|900"}, "廠商編號"},
    };
    // Every case runs against the same seeded settlements; nothing is reset between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT failing here ends the whole test, so later cases are not run after a failed
        // run.
        const quelt::ReportResult result = run(quelt::receiptStatisticsDefinition(), c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({QStringLiteral("acct_no"), QStringLiteral("acct_ip"), QStringLiteral("acct_cash"),
                             QStringLiteral("acct_checknum")}),
                  c.rows);
        EXPECT_EQ(result.titles.value(QStringLiteral("acct_ip")), QString::fromUtf8(c.partyTitle));
        EXPECT_FALSE(result.titles.contains(QStringLiteral("acct_no"))) << "the number keeps 收款單號";
    }
    // With an empty fourth argument no currency is chosen, and the report answers with this
    // message instead of rows.
    const quelt::ReportResult refused =
        run(quelt::receiptStatisticsDefinition(), accountInput(Receivable, QString(), QString(), QString()));
    EXPECT_EQ(refused.error, QStringLiteral("請指定幣別!"));
}

TEST_P(BalanceReportTest, OverpaymentListPutsEachDepositBeforeItsUses)
{
    // The rows go in out of date order, yet O1's deposit of 05/02 must still be listed before its
    // uses of 05/04 and 05/10.
    advance("C001", "O1", "取用溢收", "2024/05/10", 0, 300, "R2");
    advance("C001", "O1", "溢收", "2024/05/02", 500, 0, "");
    advance("C001", "O1", "取用溢收", "2024/05/04", 0, 100, "R1");
    advance("C001", "A1", "溢收", "2024/05/08", 80, 0, "R3");
    advance("C002", "O2", "溢收", "2024/05/03", 60, 0, "");
    // O3 is US$, O4 lies before the period and Q1 is on the payable side, so each of them appears
    // in only one case below.
    advance("C001", "O3", "溢收", "2024/05/03", 70, 0, "", QStringLiteral("應收"), QStringLiteral("US$"));
    advance("C001", "O4", "溢收", "2024/04/03", 90, 0, "");
    advance("0012", "Q1", "溢付", "2024/05/03", 40, 0, "", QStringLiteral("應付"));
    // Each expected row joins these six fields with |.
    const QStringList fields{QStringLiteral("acct_ip"),   QStringLiteral("rec_no"),    QStringLiteral("rec_type"),
                             QStringLiteral("acct_date"), QStringLiteral("acct_over"), QStringLiteral("acct_tover")};
    const quelt::ReportInput period =
        accountInput(Receivable, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/31"));
    // In the second case only an upper date of 05/05 is given. O4 from April joins, while A1
    // (05/08) and O1's use on 05/10 drop out. O4 still follows O1's rows, because the reference
    // sorts before the date.
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList rows;
        // The payable side changes both titles, the party's and the date's.
        const char *partyTitle, *dateTitle;
    } cases[] = {
        {"by party and reference, the deposit first, then by date",
         period,
         {"C001|A1|溢收|2024/05/08|80|0", "C001|O1|溢收|2024/05/02|500|0", "C001|O1|取用溢收|2024/05/04|0|100",
          "C001|O1|取用溢收|2024/05/10|0|300", "C002|O2|溢收|2024/05/03|60|0"},
         "客戶編號",
         "收款日期"},
        {"a party range and an upper date",
         with(with(accountInput(Receivable, QString(), QStringLiteral("2024/05/05")), "cus1", QStringLiteral("C001")),
              "cus2", QStringLiteral("C001")),
         {"C001|O1|溢收|2024/05/02|500|0", "C001|O1|取用溢收|2024/05/04|0|100", "C001|O4|溢收|2024/04/03|90|0"},
         "客戶編號",
         "收款日期"},
        {"only the chosen currency",
         accountInput(Receivable, QString(), QString(), QStringLiteral("US$")),
         {"C001|O3|溢收|2024/05/03|70|0"},
         "客戶編號",
         "收款日期"},
        {"the payable side",
         accountInput(Payable, QString(), QString()),
         {"0012|Q1|溢付|2024/05/03|40|0"},
         "廠商編號",
         "付款日期"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(quelt::overpaymentListDefinition(), c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows(fields), c.rows);
        EXPECT_EQ(result.titles.value(QStringLiteral("acct_ip")), QString::fromUtf8(c.partyTitle));
        EXPECT_EQ(result.titles.value(QStringLiteral("acct_date")), QString::fromUtf8(c.dateTitle));
    }
    const quelt::ReportResult refused =
        run(quelt::overpaymentListDefinition(), accountInput(Receivable, QString(), QString(), QString()));
    // Besides the message, this report also sets the refused flag.
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.error, QStringLiteral("請指定幣別!"));
}

TEST_P(BalanceReportTest, OpenBalanceSummaryPerPartyAndCurrency)
{
    // D01: open from before the period in both currencies, and documents
    // of the period; D02 open only from before; D03 settled before; D04's
    // period sums to 0; D05 a supplier.
    document("銷貨", "E1", "2024/04/01", "D01", 1000, 399.5);
    // E2 is fully settled, so it adds nothing open to D01.
    document("銷貨", "E2", "2024/03/01", "D01", 300, 300);
    document("銷貨", "P1", "2024/05/05", "D01", 500, 100);
    document("銷貨", "P2", "2024/05/06", "D01", 200.25, 0);
    document("銷貨", "U0", "2024/04/02", "D01", 50, 0, QStringLiteral("US$"));
    document("銷貨", "U1", "2024/05/07", "D01", 80, 0, QStringLiteral("US$"));
    document("銷貨", "O1", "2024/04/20", "D02", 700, 0);
    document("銷貨", "O2", "2024/04/03", "D03", 90, 90);
    document("銷貨", "Z1", "2024/05/03", "D04", 100, 100);
    // Z2 is a return with a negative amount, so D04's amounts in the period cancel to 0; D04
    // appears in no case.
    document("銷貨退回", "Z2", "2024/05/04", "D04", -100, 0);
    document("進貨", "Y1", "2024/05/02", "D05", 900, 0);
    document("銷貨", "L1", "2024/05/20", "D01", 999, 0); // after the period

    // An empty currency here means all currencies. This report runs without refusing, and D01 gets
    // a row per currency.
    const quelt::ReportInput period =
        parties(accountInput(Receivable, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17"), QString()));
    // prel set to 1 adds the open balance from before the from-date, in F03, P03 and P04.
    const quelt::ReportInput broughtForward = with(period, "prel", QStringLiteral("1"));
    // With the floor date every document up to 05/17 falls in the period. D01 NT$ sums 1000 + 300
    // + 500 + 200.25 = 2000.25 with 799.5 settled, and D03 is shown with its 90 settled and 0
    // open.
    struct Case {
        const char *name;
        quelt::ReportInput input;
        // For D01 NT$ with prel, only E1 is open before 05/01, 1000 − 399.5 = 600.5, shown as 601.
        // The period adds 400 open from P1 and 200.25 from P2, so F04 is 600.5 + 600.25 = 1200.75,
        // shown as 1201. P03 1000 and P04 400 match E1's amount and its 399.5 settled, rounded.
        // Without prel, F03 is 0 and F04 is 600.25, shown as 600.
        QStringList rows; // P01|P02|F03|F01|F02|F04|P03|P04|P05
    } cases[] = {
        {"the period alone: nothing brought forward, parties of the period only",
         period,
         {"D01|NT$|0|700.25|100|600|0|0|0", "D01|US$|0|80|0|80|0|0|0"}},
        {"brought forward, each currency its own sums; rounded F03 and F04, P03 and P04 as text",
         broughtForward,
         {"D01|NT$|601|700.25|100|1201|1000|400|0", "D01|US$|50|80|0|130|50|0|0", "D02|NT$|700|0|0|700|700|0|0"}},
        {"one currency",
         with(broughtForward, "cash1", QStringLiteral("NT$")),
         {"D01|NT$|601|700.25|100|1201|1000|400|0", "D02|NT$|700|0|0|700|700|0|0"}},
        {"the floor date brings nothing forward",
         parties(with(accountInput(Receivable, QStringLiteral("1000/01/01"), QStringLiteral("2024/05/17"), QString()),
                      "prel", QStringLiteral("1"))),
         {"D01|NT$|0|2000.25|799.5|1201|0|0|0", "D01|US$|0|130|0|130|0|0|0", "D02|NT$|0|700|0|700|0|0|0",
          "D03|NT$|0|90|90|0|0|0|0"}},
        {"the payable side",
         parties(accountInput(Payable, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17"), QString())),
         {"D05|NT$|0|900|0|900|0|0|0"}},
    };
    // The five cases run one after the other on the same login, which the row count after the loop
    // relies on.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(quelt::openBalanceSummaryDefinition(), c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("F03"), QStringLiteral("F01"),
                             QStringLiteral("F02"), QStringLiteral("F04"), QStringLiteral("P03"), QStringLiteral("P04"),
                             QStringLiteral("P05")}),
                  c.rows);
    }
    // The grid's rows are this login's scratch rows of "彙總", replaced by each run.
    EXPECT_EQ(count(QStringLiteral("select count(*) from report1 where type = ?"), {QStringLiteral("彙總")}), 1);
}

TEST_P(BalanceReportTest, CashSalesListThePaymentsTakenOnDocumentsOutsideSettlements)
{
    // Payments on the fixture's documents: S2 and S5 (sales), B1 (a return),
    // P1 (a purchase), S4 (US$) and X1 (another company).
    const char *insert = "insert into acct_stock (comp, stock_type, stock_no, sn, acct_no, acct_date, acct_sale, "
                         "acct_retype, stock_re, acct_memo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '')";
    // The fields in the order the insert binds them: company, kind, document, sn, settlement
    // number, date, collector, how paid, amount.
    struct Payment {
        const char *comp, *kind, *number, *sn, *settlement, *date, *collector, *paidAs;
        double amount;
    } payments[] = {
        {"帳款公司", "銷貨", "S5", "01", "", "2024/05/11", "王小明", "現金", 100},
        {"帳款公司", "銷貨", "S2", "01", "", "2024/05/10", "王小明", "刷卡", 200},
        {"帳款公司", "銷貨", "S2", "02", "R1130510001", "2024/05/10", "王小明", "現金", 50},
        {"帳款公司", "銷貨退回", "B1", "01", "", "2024/05/10", "李大華", "現金", -30},
        {"帳款公司", "進貨", "P1", "01", "", "2024/05/12", "李大華", "支票", 900},
        {"帳款公司", "銷貨", "S4", "01", "", "2024/05/10", "王小明", "匯款", 800},
        {"帳款公司", "銷貨", "S5", "02", "", "2024/04/30", "王小明", "禮券", 5},
        {"別家", "銷貨", "X1", "01", "", "2024/05/10", "王小明", "現金", 1},
    };
    // Each payment binds its nine values in the column order of insert; acct_memo is always the
    // empty string.
    for (const Payment &p : payments)
        exec(QLatin1String(insert),
             {QString::fromUtf8(p.comp), QString::fromUtf8(p.kind), QString::fromUtf8(p.number),
              QString::fromUtf8(p.sn), QString::fromUtf8(p.settlement), QString::fromUtf8(p.date),
              QString::fromUtf8(p.collector), QString::fromUtf8(p.paidAs), p.amount});
    // S5's first payment now has a null settlement number while the others have an empty string,
    // and both forms are expected in the list.
    exec(QStringLiteral("update acct_stock set acct_no = null where stock_no = 'S5' and sn = '01'"));

    // No side is given, so payments of every document kind count: the purchase P1 and the return
    // B1 with its −30 are listed next to the sales.
    const quelt::ReportInput period =
        accountInput(QString(), QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17"));
    // Within the period, S2's second payment drops out for its settlement number, S4 for its US$,
    // X1 for its company and S5's April payment for its date. For cus2 C001, party 0012 stays
    // because it sorts before C001 as text.
    struct Case {
        const char *name;
        quelt::ReportInput input;
        // On 2024/05/10, S2 is expected before B1.
        QStringList rows; // acct_date|stock_type|stock_no|stock_ip|stock_name|acct_retype|stock_re
    } cases[] = {
        {"without a settlement number, any kind, by date and document",
         period,
         {"2024/05/10|銷貨|S2|C001|C001簡|刷卡|200", "2024/05/10|銷貨退回|B1|C001|C001簡|現金|-30",
          "2024/05/11|銷貨|S5|C002|C002簡|現金|100", "2024/05/12|進貨|P1|0012|0012簡|支票|900"}},
        {"only the upper customer",
         with(period, "cus2", QStringLiteral("C001")),
         {"2024/05/10|銷貨|S2|C001|C001簡|刷卡|200", "2024/05/10|銷貨退回|B1|C001|C001簡|現金|-30",
          "2024/05/12|進貨|P1|0012|0012簡|支票|900"}},
        {"only the lower customer",
         with(period, "cus1", QStringLiteral("C002")),
         {"2024/05/11|銷貨|S5|C002|C002簡|現金|100"}},
        {"who took it",
         with(with(period, "sale1", QStringLiteral("李大華")), "sale2", QStringLiteral("李大華")),
         {"2024/05/10|銷貨退回|B1|C001|C001簡|現金|-30", "2024/05/12|進貨|P1|0012|0012簡|支票|900"}},
        {"another currency",
         accountInput(QString(), QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17"), QStringLiteral("US$")),
         {"2024/05/10|銷貨|S4|C002|C002簡|匯款|800"}},
        {"an earlier day",
         accountInput(QString(), QStringLiteral("2024/04/30"), QStringLiteral("2024/04/30")),
         {"2024/04/30|銷貨|S5|C002|C002簡|禮券|5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(quelt::cashSalesStatisticsDefinition(), c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({QStringLiteral("acct_date"), QStringLiteral("stock_type"), QStringLiteral("stock_no"),
                             QStringLiteral("stock_ip"), QStringLiteral("stock_name"), QStringLiteral("acct_retype"),
                             QStringLiteral("stock_re")}),
                  c.rows);
    }
    // This report takes no side, and it still refuses an empty currency.
    const quelt::ReportResult refused =
        run(quelt::cashSalesStatisticsDefinition(), accountInput(QString(), QString(), QString(), QString()));
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.error, QStringLiteral("請指定幣別!"));
}

// Runs every test of this suite once per database engine.
QUELT_INSTANTIATE_ENGINES(BalanceReportTest);

} // namespace
