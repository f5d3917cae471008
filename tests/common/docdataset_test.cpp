/*
 * Exercises the dataset side of document editing: storeDocumentTotals reads the line dataset and
 * writes totals into the header dataset, and per-line helpers fill, read and write one line. The
 * helpers build in-memory line and header datasets holding just the fields this code touches.
 * Totals are checked for each tax kind and money sign. After the call, the line dataset's filter,
 * current record and product-less lines are checked too. The round trip fills a new line with
 * defaults, prices it from a product through LineValues, writes it back, and checks that an
 * unchanged write fires no field event.
 */
#include <gtest/gtest.h>

#include "common/docdataset.h"
#include "common/numfmt.h"
#include "common/pricing.h"

using namespace quelt;
using qdb::FieldType;

namespace {

// Declares every line field as a string, a float or the integer item_dis, and sets cached updates
// before createDataset is called.
void defineLines(qdb::Dataset &ds)
{
    for (const char *name : {"comp", "stock_type", "stock_no", "stock_sn", "stock_date", "stock_ip", "stock_store",
                             "item_cash", "item_cash1", "rec_type", "item_no", "item_name", "item_ps", "item_sp",
                             "item_sp1", "item_part", "stock_area"})
        ds.defineField(QString::fromLatin1(name), FieldType::String);
    for (const char *name : {"item_q", "item_p", "item_p0", "item_ms", "item_q2", "item_K", "item_H", "item_s",
                             "item_cost", "stock_num", "stock_acct"})
        ds.defineField(QString::fromLatin1(name), FieldType::Float);
    ds.defineField(QStringLiteral("item_dis"), FieldType::Integer);
    ds.setCachedUpdates(true);
    ds.createDataset();
}

// The header holds the tax kind, rate and option that are read, plus the total fields that get
// written.
void defineHeader(qdb::Dataset &ds)
{
    ds.defineField(QStringLiteral("stock_invtype"), FieldType::String);
    for (const char *name : {"stock_rate", "stock_option", "stock_ms", "stock_sum", "stock_text", "stock_total",
                             "stock_acct", "stock_ar", "stock_re1"})
        ds.defineField(QString::fromLatin1(name), FieldType::Float);
    ds.setCachedUpdates(true);
    ds.createDataset();
}

// Appends and posts one line with product, quantity, amount and allowance. An ASSERT that fails in
// this helper returns only from the helper, so the caller carries on.
void addLine(qdb::Dataset &ds, const char *item, double q, double s, double ms = 0)
{
    ASSERT_TRUE(ds.append());
    ds.fieldByName(QStringLiteral("item_no")).setValue(QString::fromLatin1(item));
    ds.fieldByName(QStringLiteral("item_q")).setValue(q);
    ds.fieldByName(QStringLiteral("item_s")).setValue(s);
    ds.fieldByName(QStringLiteral("item_ms")).setValue(ms);
    ASSERT_TRUE(ds.post());
}

} // namespace

TEST(DocDataset, CalsumOverTheEditorsDatasets)
{
    struct Case {
        const char *name;
        QVariant taxKind, rate, option;
        int moneySign;
        double sum, tax, total, acct, ar;
    };
    // Traced for tax added: the shown lines with a product are 1000 and 500, so the sum is 1500,
    // tax 75 and total 1575. stock_ar is stock_acct less the 100 in stock_re1, giving 1475; a sign
    // of -1 negates both, and 0 zeroes them. Tax included gives 1500 / 1.05 = 1428.57, stored as
    // 1429 with 71 tax. An empty rate takes the 0.1 default, giving 150, and the option 10 goes on
    // after tax for 1660.
    const Case cases[] = {
        {"sale, tax added", QStringLiteral("外加"), 0.05, 0.0, +1, 1500, 75, 1575, 1575, 1475},
        {"sales return, tax added", QStringLiteral("外加"), 0.05, 0.0, -1, 1500, 75, 1575, -1575, -1475},
        {"tax included", QStringLiteral("內含"), 0.05, 0.0, +1, 1429, 71, 1500, 1500, 1400},
        {"no tax, empty option", QStringLiteral("免稅"), 0.05, QVariant(), +1, 1500, 0, 1500, 1500, 1400},
        {"empty rate: the default", QStringLiteral("外加"), QVariant(), 10.0, +1, 1500, 150, 1660, 1660, 1560},
        {"order family: no signed amounts", QStringLiteral("外加"), 0.05, 0.0, 0, 1500, 75, 1575, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qdb::Dataset lines, header;
        defineLines(lines);
        defineHeader(header);
        addLine(lines, "A001", 1, 1000);
        addLine(lines, "", 1, 300); // no product: goes
        addLine(lines, "A002", 2, 500, 5);
        addLine(lines, "A003", 0, 700); // hidden by the filter: kept, not summed
        addLine(lines, "", 0, 50);      // hidden and no product: goes too
        // item_q > 0 hides both zero-quantity lines from the sum.
        ASSERT_TRUE(lines.setFilter(QStringLiteral("item_q > 0")));
        lines.setFiltered(true);
        // A002 is made current so the checks below can see whether the current line survives the
        // call.
        ASSERT_TRUE(lines.locate(QStringLiteral("item_no"), {QStringLiteral("A002")}));

        ASSERT_TRUE(header.append());
        header.fieldByName(QStringLiteral("stock_invtype")).setValue(c.taxKind);
        header.fieldByName(QStringLiteral("stock_rate")).setValue(c.rate);
        header.fieldByName(QStringLiteral("stock_option")).setValue(c.option);
        // A paid amount: stock_ar comes out as stock_acct less this 100.
        header.fieldByName(QStringLiteral("stock_re1")).setValue(100.0);
        ASSERT_TRUE(header.post());

        TotalsSettings p;
        p.defaultRate = QStringLiteral("0.1");
        p.amtFmt = QStringLiteral("%.0f");
        p.moneySign = c.moneySign;
        const auto t = storeDocumentTotals(lines, header, p);
        ASSERT_TRUE(t);
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_sum")).asDouble(), c.sum);
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_text")).asDouble(), c.tax);
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_total")).asDouble(), c.total);
        // An empty option is written back as 0, not left null.
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_option")).asDouble(), c.option.toDouble());
        EXPECT_FALSE(header.fieldByName(QStringLiteral("stock_option")).value().isNull());
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_acct")).asDouble(), c.acct);
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_ar")).asDouble(), c.ar);
        EXPECT_EQ(t->total, c.total);

        // After the call A002 is still current and the filter is still on, showing A001 and A002.
        // Unfiltered, A003 remains as well, while both product-less lines are gone.
        EXPECT_EQ(lines.fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A002"));
        EXPECT_EQ(lines.recordCount(), 2);
        EXPECT_TRUE(lines.filtered());
        lines.setFiltered(false);
        EXPECT_EQ(lines.recordCount(), 3);
    }
}

// When the current line has no product it is deleted, and the last line left, A002, becomes
// current.
TEST(DocDataset, ReturnsToTheLastLineWhenTheCurrentOneWent)
{
    qdb::Dataset lines, header;
    defineLines(lines);
    defineHeader(header);
    addLine(lines, "A001", 1, 10);
    addLine(lines, "A002", 1, 20);
    addLine(lines, "", 1, 30); // the current line, without product
    ASSERT_TRUE(header.append());
    ASSERT_TRUE(header.post());
    TotalsSettings p;
    p.amtFmt = QStringLiteral("%.0f");
    // With no tax kind set, the total is just 10 + 20.
    ASSERT_TRUE(storeDocumentTotals(lines, header, p));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A002"));
    EXPECT_EQ(header.fieldByName(QStringLiteral("stock_total")).asDouble(), 30);
}

TEST(DocDataset, LineRoundTrip)
{
    qdb::Dataset lines;
    defineLines(lines);
    ASSERT_TRUE(lines.append());
    LineHeader h;
    h.comp = QStringLiteral("範例公司");
    h.stock_type = QStringLiteral("銷貨");
    h.stock_no = QStringLiteral("R950310001");
    h.stock_date = QStringLiteral("2006/03/10");
    h.stock_ip = QStringLiteral("C001");
    h.stock_store = QStringLiteral("S1");
    h.item_cash = QStringLiteral("US$");
    h.item_cash1 = 30.5;
    // Line number 7 is padded to 007. item_cash1 30.5 reads back as the text 30.5, and rec_type is
    // set to S.
    ASSERT_TRUE(newLineDefaults(lines, h, 7));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("stock_sn")).asString(), QStringLiteral("007"));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("item_cash1")).asString(), QStringLiteral("30.5"));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("rec_type")).asString(), QStringLiteral("S"));
    // These text fields hold empty strings, not null.
    for (const char *name : {"item_sp", "item_sp1", "item_part"}) {
        SCOPED_TRACE(name);
        const QVariant v = lines.fieldByName(QString::fromLatin1(name)).value();
        EXPECT_TRUE(v.isValid());
        EXPECT_FALSE(v.toString().isNull());
        EXPECT_TRUE(v.toString().isEmpty());
    }

    LineValues l = readLine(lines);
    // A new line has no quantity or price yet.
    EXPECT_FALSE(l.item_q);
    EXPECT_FALSE(l.item_p);
    const DocKind &k = *findDocKind(kind::sale);
    const LineRules rules =
        LineRules::forKind(k, QStringLiteral("%.0f"), QStringLiteral("%.2f"), QStringLiteral("%.0f"));
    ProductRow product;
    product.item_no = QStringLiteral("A001");
    product.item_name = QStringLiteral("產品一");
    product.item_cost = 60;
    PriceProposal proposal;
    proposal.item_p = 95.5;
    proposal.listPrice = 100;
    // With price rule 1, the proposal's 95.5 becomes the price of one unit, and the amount is 96
    // under %.0f. A sale takes that unit out of stock, hence stock_num -1, and the cost of 60
    // comes from the product.
    applyProduct(l, rules, PriceRule::forKind(k, QStringLiteral("1")), product, proposal);
    ASSERT_TRUE(writeLine(lines, l));
    ASSERT_TRUE(lines.post());

    const LineValues back = readLine(lines);
    EXPECT_EQ(back.item_no, QStringLiteral("A001"));
    EXPECT_EQ(back.item_q, std::optional<double>(1));
    EXPECT_EQ(back.item_p, std::optional<double>(95.5));
    EXPECT_EQ(back.item_s, std::optional<double>(96));
    EXPECT_EQ(back.item_dis, 96);
    EXPECT_EQ(back.stock_num, -1);
    EXPECT_EQ(back.stock_acct, 96);
    EXPECT_EQ(back.item_cost, 60);

    // writing the same values again changes nothing, so no field event runs
    int changes = 0;
    // Counts onChange calls on item_q to tell which writes actually change the field.
    lines.fieldByName(QStringLiteral("item_q")).onChange = [&](qdb::Field &) { ++changes; };
    ASSERT_TRUE(writeLine(lines, back));
    EXPECT_EQ(changes, 0);
    // An unchanged write also leaves the dataset out of edit mode.
    EXPECT_FALSE(lines.isEditing());
    LineValues more = back;
    // A false Notice means the typed quantity 3 was accepted.
    ASSERT_FALSE(typeQuantity(more, rules, QStringLiteral("3")));
    ASSERT_TRUE(writeLine(lines, more));
    EXPECT_EQ(changes, 1);
    // Exactly one change, to item_q. The amount is 3 x 95.5 = 286.5, stored as 287.
    EXPECT_EQ(lines.fieldByName(QStringLiteral("item_s")).asDouble(), 287);
}
