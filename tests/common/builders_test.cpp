// The document builder the fixtures rely on stores what a save of the kind
// stores: signs from the kind, totals and tax, signed and open amounts.

#include <gtest/gtest.h>

#include "support/builders.h"
#include "support/testdb.h"

// Parameterised on the database engine, so each case is stored once per engine.
class DocumentBuilder : public ::testing::TestWithParam<qdb::Engine> {};
QUELT_INSTANTIATE_ENGINES(DocumentBuilder);

TEST_P(DocumentBuilder, StoresWhatASaveOfTheKindStores)
{
    qtest::TestDatabase db(GetParam());
    qdb::Connection &c = db.connection();
    const QString comp = QStringLiteral("測試公司");
    // Each case is one document of a kind, with one line and an optional payment, plus what must
    // land in stock_item, stock_m and acct_stock. A 銷貨 of 10 at 100 with tax added stores
    // stock_num -10, tax 50, total 1050 and an open 1000 after the 50 paid; its return flips these
    // to +2 and -200. A 進貨 with tax included splits its 1050 into 1000 and 50.
    struct Case {
        const char *kind, *taxKind;
        double quantity, price, paid;
        const char *recType;
        QVariant stockNum, lineAcct; // null: not stored
        double sum, tax, total;
        QVariant acct, open;
    } cases[] = {
        {"銷貨", "外加", 10, 100, 50, "S", -10, 1000, 1000, 50, 1050, 1050, 1000},
        {"銷貨退回", "免稅", 2, 100, 0, "S", 2, -200, 200, 0, 200, -200, -200},
        {"進貨", "內含", 10, 105, 0, "S", 10, 1050, 1000, 50, 1050, 1050, 1050},
        {"進貨退回", "免稅", 1, 10, 0, "S", -1, -10, 10, 0, 10, -10, -10},
        {"寄賣", "免稅", 3, 10, 0, "S", -3, 30, 30, 0, 30, QVariant(), QVariant()},
        {"訂購", "外加", 2, 100, 0, "O", QVariant(), QVariant(), 200, 10, 210, QVariant(), QVariant()},
    };
    // Null stays null and anything else becomes a double, so an integer read on one engine equals
    // a real read on another.
    auto number = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toDouble()); };
    for (const Case &k : cases) {
        const QString kind = QString::fromUtf8(k.kind);
        SCOPED_TRACE(k.kind);
        qtest::Document document(kind, QStringLiteral("R1"));
        document.party(QStringLiteral("C001"))
            .tax(QString::fromUtf8(k.taxKind))
            .line(QStringLiteral("A001"), k.quantity, k.price);
        // A zero payment stores no acct_stock row at all.
        if (k.paid != 0)
            document.payment(k.paid);
        ASSERT_TRUE(document.store(c, comp));

        // Each kind has its own stock_type, so only this document's one line matches.
        const auto line = c.rows(QStringLiteral("select stock_sn, rec_type, stock_ip, stock_store, item_s, stock_num, "
                                                "stock_acct from stock_item where comp = ? and stock_type = ?"),
                                 {comp, kind});
        ASSERT_EQ(line.size(), 1u);
        EXPECT_EQ(line[0].value(0).toString(), QStringLiteral("001"));
        EXPECT_EQ(line[0].value(1).toString(), QString::fromUtf8(k.recType));
        EXPECT_EQ(line[0].value(2).toString(), QStringLiteral("C001"));
        EXPECT_EQ(line[0].value(3).toString(), QStringLiteral("總倉"));
        // The line amount is quantity times price even when tax is included: 10 x 105 = 1050,
        // against a sum of 1000.
        EXPECT_EQ(line[0].value(4).toDouble(), k.quantity * k.price);
        // 寄賣 still stores stock_num -3, but 訂購 (rec_type O) stores neither stock_num nor
        // stock_acct.
        EXPECT_EQ(number(line[0].value(5)), number(k.stockNum));
        EXPECT_EQ(number(line[0].value(6)), number(k.lineAcct));

        const auto header = c.rows(QStringLiteral("select stock_sum, stock_text, stock_total, stock_acct, stock_ar, "
                                                  "stock_re1 from stock_m where comp = ? and stock_type = ?"),
                                   {comp, kind});
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header[0].value(0).toDouble(), k.sum);
        EXPECT_EQ(header[0].value(1).toDouble(), k.tax);
        EXPECT_EQ(header[0].value(2).toDouble(), k.total);
        EXPECT_EQ(number(header[0].value(3)), number(k.acct));
        EXPECT_EQ(number(header[0].value(4)), number(k.open));
        EXPECT_EQ(c.scalar(QStringLiteral("select sum(stock_re) from acct_stock where comp = ? and stock_type = ?"),
                           {comp, kind})
                      .toDouble(),
                  k.paid);
    }
}
