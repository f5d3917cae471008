/*
 * Prepares the data the trade reports read: users, four customers and a supplier, and sales,
 * returns, purchases, an order and another company's sale. Most fall inside the default period of
 * 2024/05/01 to 2024/05/17, and some sit just outside it. input() builds report input from those
 * defaults plus a case's overrides. queryAndPrint runs a window's query and collects its printed
 * pages, expectInOrder checks the order of texts in them, and csvRows reads a window's CSV export.
 */
#include "tradereportfixture.h"

#include <QDir>
#include <QFile>

#include "common/globals.h"
#include "platform/office/csv.h"
#include "reports/reportwindow.h"
#include "support/printtopdf.h"
#include "support/builders.h"

void TradeReportTest::SetUp()
{
    // ASSERT inside a called function returns only from that function, so ASSERT_NO_FATAL_FAILURE
    // is needed to stop SetUp when the base setup or the layout copy fails.
    ASSERT_NO_FATAL_FAILURE(ReportTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(copyLayouts());
    for (const char *user : {"tester|測試員", "u1|王小明", "u2|李大華", "u3|張三"}) {
        // Each entry is "number|name", split on the bar into the account's user_no and user_name.
        const QStringList parts = QString::fromUtf8(user).split(u'|');
        exec(QStringLiteral("insert into account (comp, user_no, user_name) values (?, ?, ?)"),
             {kReportComp, parts[0], parts[1]});
    }
    ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C001"))
                    .name(QStringLiteral("甲客"))
                    .phone(QStringLiteral("02-1234"))
                    .address(QStringLiteral("台北市中山路1號,3樓"))
                    .set(QStringLiteral("cus_tel2"), QStringLiteral("0912345678"))
                    .set(QStringLiteral("cus_fax"), QStringLiteral("02-5678"))
                    .set(QStringLiteral("cus_sale"), kWang)
                    .store(db(), kReportComp));
    ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C002"))
                    .name(QStringLiteral("乙客"))
                    .set(QStringLiteral("cus_sale"), kLi)
                    .store(db(), kReportComp));
    ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C003"))
                    .name(QStringLiteral("丙客"))
                    .set(QStringLiteral("cus_sale"), kZhang)
                    .store(db(), kReportComp));
    ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C004")).name(QStringLiteral("丁客")).store(db(), kReportComp));
    ASSERT_TRUE(qtest::Party::supplier(QStringLiteral("0012"))
                    .name(QStringLiteral("甲廠"))
                    .set(QStringLiteral("cus_tel2"), QStringLiteral("03-111"))
                    .set(QStringLiteral("cus_sale"), kWang)
                    .store(db(), kReportComp));

    const QString sale = QStringLiteral("銷貨"), back = QStringLiteral("銷貨退回");
    const QString buy = QStringLiteral("進貨"), buyBack = QStringLiteral("進貨退回");
    // The party name is derived from its code: "C001" gives "C001名". The salesperson is written to
    // stock_sale.
    const auto document = [](const QString &kind, const char *number, const char *date, const char *party,
                             const QString &salesperson) {
        return qtest::Document(kind, QLatin1String(number))
            .date(QLatin1String(date))
            .party(QLatin1String(party), QLatin1String(party) + QStringLiteral("名"))
            .set(QStringLiteral("stock_sale"), salesperson);
    };
    // Each line gets the name "品" plus its item code, and a cost; the purchase lines below omit
    // this helper and so carry neither.
    const auto line = [](const char *item, double quantity, double price, double cost) {
        return qtest::Line(QLatin1String(item), quantity, price)
            .name(QStringLiteral("品") + QLatin1String(item))
            .cost(cost);
    };
    // D01 sells 2 × 100 + 1 × 50 = 250, with an invoice number and a payment of 100.
    ASSERT_TRUE(document(sale, "D01", "2024/05/02", "C001", kWang)
                    .line(line("A001", 2, 100, 60))
                    .line(line("A002", 1, 50, 20))
                    .set(QStringLiteral("stock_ivno"), QStringLiteral("AB00000001"))
                    .payment(100)
                    .store(db(), kReportComp));
    ASSERT_TRUE(
        document(back, "D02", "2024/05/03", "C001", kWang).line(line("A001", 1, 100, 60)).store(db(), kReportComp));
    ASSERT_TRUE(document(sale, "D03", "2024/05/10", "C002", kLi)
                    .warehouse(QStringLiteral("分倉"))
                    .line(line("A002", 3, 50, 20))
                    .store(db(), kReportComp));
    // A return sharing the number of the sale.
    ASSERT_TRUE(
        document(back, "D03", "2024/05/13", "C002", kLi).line(line("A002", 1, 50, 20)).store(db(), kReportComp));
    // D04 is priced in US$ at a rate of 30, while input() defaults cash1 to NT$.
    ASSERT_TRUE(document(sale, "D04", "2024/05/11", "C003", kZhang)
                    .currency(QStringLiteral("US$"), 30)
                    .line(line("A001", 1, 10, 60))
                    .store(db(), kReportComp));
    // D05 (2024/04/20) and D06 (2024/05/18) fall just outside the default date range that input()
    // sets.
    ASSERT_TRUE(
        document(sale, "D05", "2024/04/20", "C002", kLi).line(line("A001", 1, 100, 60)).store(db(), kReportComp));
    ASSERT_TRUE(
        document(sale, "D06", "2024/05/18", "C001", kWang).line(line("A002", 1, 50, 20)).store(db(), kReportComp));
    ASSERT_TRUE(document(buy, "D07", "2024/05/05", "0012", kWang).line("A001", 5, 60).store(db(), kReportComp));
    ASSERT_TRUE(document(buyBack, "D08", "2024/05/06", "0012", kWang).line("A001", 1, 60).store(db(), kReportComp));
    // No salesperson; its line's own date, party, warehouse and currency
    // differ from the header's.
    ASSERT_TRUE(document(sale, "D09", "2024/05/12", "C001", QString())
                    .line(line("B001", 1, 20, 5)
                              .set(QStringLiteral("stock_date"), QStringLiteral("2024/03/01"))
                              .set(QStringLiteral("stock_ip"), QStringLiteral("C999"))
                              .set(QStringLiteral("stock_store"), QStringLiteral("分倉"))
                              .set(QStringLiteral("item_cash"), QStringLiteral("US$")))
                    .store(db(), kReportComp));
    // An order is no document that moves stock and money.
    ASSERT_TRUE(document(QStringLiteral("訂購"), "D10", "2024/05/04", "C001", kWang)
                    .line("A001", 1, 100)
                    .store(db(), kReportComp));
    // Another company's sale is never read.
    ASSERT_TRUE(
        document(sale, "D01", "2024/05/02", "C001", kWang).line("A001", 9, 999).store(db(), QStringLiteral("別家")));
}

void TradeReportTest::copyLayouts()
{
    QDir app(main_app_path);
    ASSERT_TRUE(qtest::copyLayouts({"list3.frf", "list32.frf", "list5.frf", "list31.frf", "list13.frf", "list7.frf",
                                    "list8.frf", "list12.frf", "list4.frf", "list4_1.frf"}));
}

// The defaults are kind 銷貨, the period 2024/05/01 to 2024/05/17 and cash1 NT$. A given text with
// the same key replaces its default on insert. The filter is read after the overrides, so a case's
// date1, date2, store, item1 or item2 reaches it too.
quelt::ReportInput TradeReportTest::input(std::initializer_list<std::pair<const char *, QString>> texts)
{
    quelt::ReportInput in;
    in.texts = {{QStringLiteral("kind"), QStringLiteral("銷貨")},
                {QStringLiteral("date1"), QStringLiteral("2024/05/01")},
                {QStringLiteral("date2"), QStringLiteral("2024/05/17")},
                {QStringLiteral("cash1"), QStringLiteral("NT$")}};
    for (const auto &[variable, text] : texts)
        in.texts.insert(QLatin1String(variable), text);
    in.filter.dateFrom = in.text(QStringLiteral("date1"));
    in.filter.dateTo = in.text(QStringLiteral("date2"));
    in.filter.warehouse = in.text(QStringLiteral("store"));
    in.filter.codeFrom = in.text(QStringLiteral("item1"));
    in.filter.codeTo = in.text(QStringLiteral("item2"));
    return in;
}

QString TradeReportTest::queryAndPrint(ReportWindow &w)
{
    // The Yes answer goes to the print question the query asks. The modal handler counts preview
    // dialogs, and exactly one is expected.
    script->answer(QMessageBox::Yes);
    int previews = 0;
    script->onModal([&previews](QDialog &) {
        ++previews;
        return 0;
    });
    w.queryButton()->click();
    EXPECT_EQ(previews, 1);
    // Each page's text is followed by a newline, so expectInOrder can search across pages.
    QString text;
    for (const auto &page : w.report().document().pages)
        text += page.text() + u'\n';
    return text;
}

// Each item is searched from where the previous one was found, so the items must appear in this
// order. A missing item gives -1, and max keeps the position from moving back. Two equal entries
// can match the same occurrence.
void TradeReportTest::expectInOrder(const QString &text, const std::vector<const char *> &expected)
{
    qsizetype at = 0;
    for (const char *item : expected) {
        const qsizetype found = text.indexOf(QString::fromUtf8(item), at);
        EXPECT_GE(found, 0) << item;
        at = std::max(at, found);
    }
}

QList<QStringList> TradeReportTest::csvRows(const ReportWindow &w)
{
    QList<QStringList> rows;
    // The CSV is read as Big5. A failed read is recorded as a non-fatal failure, and the list is
    // returned as readCsv left it.
    qoffice::CsvOptions big5;
    big5.encoding = qoffice::Encoding::Big5;
    EXPECT_TRUE(qoffice::readCsv(w.csvPath(), &rows, big5).ok);
    return rows;
}
