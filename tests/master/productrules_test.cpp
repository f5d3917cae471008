// Rules of the product tools: the EAN-13 check digit, fitting pictures into
// their frames, the loop check of bills, copies of products, the families of
// a product's lines and the consignment tracking figures.

#include "common/globals.h"
#include "master/documenteditors.h"
#include "master/productrules.h"
#include "masterfixture.h"

// The expected digits follow the EAN-13 weighting: the twelve digits take weights 1 and 3 in turn
// from the left, and the check digit brings the sum up to a multiple of ten. For 400638133393 the
// weight-1 digits add to 20 and the weight-3 digits to 23, so the sum is 20 + 69 = 89 and the
// check digit is 1. For 471234567890 the sum is 110, so the check digit is 0, not 10.
TEST(Ean13, CheckDigitOfTwelveDigits)
{
    const struct {
        const char *digits;
        int check;
    } cases[] = {{"400638133393", 1}, {"590123412345", 7}, {"978030640615", 7}, {"471234567890", 0},
                 {"000000000000", 0}, {"123456789012", 8}, {"471000000001", 1}};
    // Each case checks both entry points, so the bare digit and the completed thirteen-digit
    // number must agree.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(quelt::ean13CheckDigit(QString::fromLatin1(c.digits)), c.check);
        const quelt::Ean13Outcome o = quelt::completeEan13(QString::fromLatin1(c.digits));
        EXPECT_EQ(o.kind, quelt::Ean13Outcome::Completed);
        // Completing keeps the twelve typed digits as they are and only appends the digit computed
        // above.
        EXPECT_EQ(o.number, QString::fromLatin1(c.digits) + QString::number(c.check));
    }
}

// Only exactly twelve digits are completed. Eleven digits, thirteen digits and empty input come
// back Unchanged with an empty number, and a letter or a dash gives NotDigits. Spaces around the
// digits are stripped before the length is counted, as the last case shows.
TEST(Ean13, OtherLengthsAndLetters)
{
    const struct {
        const char *typed;
        quelt::Ean13Outcome::Kind kind;
        const char *number;
    } cases[] = {{"47123456789", quelt::Ean13Outcome::Unchanged, ""},
                 {"4712345678901", quelt::Ean13Outcome::Unchanged, ""},
                 {"", quelt::Ean13Outcome::Unchanged, ""},
                 {"47123456789A", quelt::Ean13Outcome::NotDigits, ""},
                 {"4712-4567890", quelt::Ean13Outcome::NotDigits, ""},
                 {" 471234567890 ", quelt::Ean13Outcome::Completed, "4712345678900"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const quelt::Ean13Outcome o = quelt::completeEan13(QString::fromLatin1(c.typed));
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.number, QString::fromLatin1(c.number));
    }
    // The message is pinned character for character, including the carriage return and newline in
    // front of it, so any change to the text shown for a bad barcode fails here.
    EXPECT_EQ(quelt::kBarcodeInputError, QStringLiteral("\n\r條碼輸入有誤!請重新檢查資料是否正確!"));
}

// fitPicture scales a picture of w by h into a square frame of the given side, keeping its
// proportions, and centres it across the shorter side. For 440 by 220 in a frame of 220 the scale
// is one half, which gives 220 by 110 placed (220 - 110) / 2 = 55 down. A 100 by 50 picture is
// enlarged to the same box. For 350 by 175 in a frame of 175, the height 87.5 comes out as 88 and
// the offset 43.5 as 44.
TEST(PictureFit, ScaledToTheFrameAndCentred)
{
    const struct {
        int w, h, frame;
        bool single;
        QRect box;
    } cases[] = {{440, 220, 220, false, {0, 55, 220, 110}}, {100, 50, 220, false, {0, 55, 220, 110}},
                 {220, 440, 220, false, {55, 0, 110, 220}}, {220, 220, 220, false, {0, 0, 220, 220}},
                 {350, 175, 175, true, {0, 44, 175, 88}},   {175, 350, 175, true, {44, 0, 88, 175}},
                 {0, 0, 220, false, {110, 110, 0, 0}}};
    // An empty 0 by 0 picture is not refused: it yields an empty box at the frame's centre,
    // 110,110 in a frame of 220.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(quelt::fitPicture(QSize(c.w, c.h), c.frame, c.single), c.box);
    }
}

// The helpers write rows straight into the database: product() stores a product row, component()
// adds a bill line and line() stores a one-line document. The rules under test then read them as
// stored data.
class ProductRulesTest : public MasterTest {
protected:
    // Sets several columns besides the basic ones, each with a value the copy test can recognise,
    // so a column the copy drops or replaces shows up. Cost defaults to 5 so the company-copy test
    // can tell this company's rows from the other company's 9.
    void product(const QString &number, const QString &comp = kComp, double cost = 5)
    {
        qtest::Product(number)
            .name(QStringLiteral("產品") + number)
            .listPrice(100)
            .cost(cost)
            .set(QStringLiteral("item_mcost"), 77)
            .picture(QStringLiteral("a.jpg"))
            .set(QStringLiteral("item_web"), QStringLiteral("<p>x</p>"))
            .set(QStringLiteral("item_chtime"), QStringLiteral("2020/01/01"))
            .set(QStringLiteral("item_p6"), 3)
            .store(db(), comp);
    }
    void component(const QString &parent, const QString &child)
    {
        // Every bill line goes under kComp with quantity 1; the loop check only looks at which
        // product contains which.
        exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_q) values (?, ?, ?, 1)"),
             {kComp, parent, child});
    }
    // Every call stores a document numbered N1, with one date and a single line of the item (W1
    // unless given) with quantity q. Source names the kind of document the line was drawn from,
    // and the consignment figures use it to tell settlements from ordinary sales.
    void line(const QString &type, const QString &party, double q, const QString &source = QString(),
              const QString &item = QStringLiteral("W1"))
    {
        qtest::Document(type, QStringLiteral("N1"))
            .date(QStringLiteral("2024/01/01"))
            .party(party)
            .line(qtest::Line(item, q, 0).source(source, QString()))
            .storeLines(db(), kComp);
    }
};

// componentWouldLoop(parent, component) is true when putting component into parent's bill would
// close a cycle: either they are the same product, or parent can already be reached from
// component. D under A is allowed even though A reaches D through B and C, because D contains
// nothing. A under D loops because A already reaches D.
TEST_P(ProductRulesTest, ABillNeverLoops)
{
    // A -> B -> C -> D, and E on its own.
    component(QStringLiteral("A"), QStringLiteral("B"));
    component(QStringLiteral("B"), QStringLiteral("C"));
    component(QStringLiteral("C"), QStringLiteral("D"));
    const struct {
        const char *parent, *component;
        bool loops;
    } cases[] = {{"A", "A", true},  {"D", "A", true},  {"D", "B", true},  {"C", "A", true},
                 {"A", "D", false}, {"D", "E", false}, {"E", "A", false}, {"A", "C", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.parent) + " <- " + c.component);
        // ok reports whether the check itself ran; it is reset to false before each call so that a
        // call which never sets it is caught.
        bool ok = false;
        EXPECT_EQ(quelt::componentWouldLoop(db(), kComp, QString::fromLatin1(c.parent),
                                            QString::fromLatin1(c.component), &ok),
                  c.loops);
        EXPECT_TRUE(ok);
    }
    // Another company's bills do not count.
    exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano) values ('別家', 'D', 'E')"));
    // In the other company D contains E, so E under D would loop if bills were not kept apart by
    // company. Under kComp, D has no components, so the call is allowed.
    EXPECT_FALSE(quelt::componentWouldLoop(db(), kComp, QStringLiteral("E"), QStringLiteral("D")));
}

TEST_P(ProductRulesTest, SingleCopyTakesEveryColumnButTheManufacturingCost)
{
    product(QStringLiteral("P1"));
    const quelt::Result done = quelt::copyProduct(db(), kComp, QStringLiteral("P1"), QStringLiteral("P2"));
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    const auto rows = db().rows(QStringLiteral("select item_name, item_cost, item_mcost, item_pic, item_web, "
                                               "item_chtime, item_p6 from item where comp = ? and item_no = 'P2'"),
                                {kComp});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("產品P1"));
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 5);
    // item_mcost, set to 77 on the source, is left null on the copy, while every other column
    // checked is carried over.
    EXPECT_TRUE(rows[0][2].isNull());
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("a.jpg"));
    EXPECT_EQ(rows[0][4].toString(), QStringLiteral("<p>x</p>"));
    // The change time is not the source's stored value; the copy is stamped with a fresh one.
    EXPECT_EQ(rows[0][5].toString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(rows[0][6].toInt(), 3);
}

// Each refusal carries its own message. A target of only spaces counts as empty, and an empty
// source number is reported as a missing source.
TEST_P(ProductRulesTest, SingleCopyRefusals)
{
    product(QStringLiteral("P1"));
    product(QStringLiteral("P2"));
    const struct {
        const char *from, *to, *message;
    } cases[] = {{"P1", "P2", "產品編號重複!"},
                 {"P1", "  ", "拷貝目的產品編號不可為空!"},
                 {"P9", "P3", "拷貝來源產品不存在!"},
                 {"", "P3", "拷貝來源產品不存在!"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const quelt::Result o = quelt::copyProduct(db(), kComp, QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_FALSE(o.ok());
        EXPECT_EQ(o.message(), QString::fromUtf8(c.message));
    }
    // Only the two seeded products remain, so no refused copy wrote a row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from item where comp = ?"), {kComp}), 2);
}

// copyProductsFromCompany(from, to, first, last, &copied) copies the source company's products
// numbered first to last into the target, skips numbers the target already has, and reports how
// many it added. The cases run in order on the same data. M3..M3 adds only M3. The empty range
// then takes every number and adds M1 and M4, because M2 and M3 are already there, giving 2.
TEST_P(ProductRulesTest, MultipleCopyAddsOnlyWhatTheCompanyLacks)
{
    const QString other = QStringLiteral("乙公司");
    for (const char *n : {"M1", "M2", "M3", "M4"})
        product(QString::fromLatin1(n), other, 9);
    product(QStringLiteral("M2")); // ours, cost 5: kept as it is
    const struct {
        const char *first, *last;
        QStringList ours;
        int copied;
    } cases[] = {{"M3", "M3", {"M2", "M3"}, 1}, {"", "", {"M1", "M2", "M3", "M4"}, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + ".." + c.last);
        // copied starts at -1 so that a call which never writes it fails the count check.
        int copied = -1;
        const quelt::Result o = quelt::copyProductsFromCompany(db(), other, kComp, QString::fromLatin1(c.first),
                                                               QString::fromLatin1(c.last), &copied);
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(column(QStringLiteral("select item_no from item where comp = ? order by item_no"), {kComp}), c.ours);
    }
    // This company's M2 keeps cost 5 rather than taking the other company's 9: products already
    // present are skipped, not overwritten.
    EXPECT_DOUBLE_EQ(
        db().scalar(QStringLiteral("select item_cost from item where comp = ? and item_no = 'M2'"), {kComp}).toDouble(),
        5);
    // The source company still has all four of its products.
    EXPECT_EQ(count(QStringLiteral("select count(*) from item where comp = ?"), {other}), 4);
    // No company to copy from: refused.
    const quelt::Result none = quelt::copyProductsFromCompany(db(), QString(), kComp, QString(), QString());
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(none.message(), QStringLiteral("沒有可拷貝的來源公司!"));
}

// consignmentFigures adds up, per party, the lines of one product on one side. Out lists the
// customers and In the suppliers. Remaining is consigned less returned less settled; for V that is
// 8 - 1 - 2 = 5. Only sales or purchases drawn from consignment documents, or from a consignment
// count, are settled, so K's ordinary sale of 7 and the W2 line are left out.
TEST_P(ProductRulesTest, ConsignmentFiguresPerParty)
{
    qtest::Party::customer(QStringLiteral("K")).name(QStringLiteral("客戶K")).store(db(), kComp);
    qtest::Party::customer(QStringLiteral("L")).name(QStringLiteral("客戶L")).store(db(), kComp);
    qtest::Party::supplier(QStringLiteral("V")).name(QStringLiteral("廠商V")).store(db(), kComp);
    // K: 10 placed, 2 returned, 5 sold through consignment, 1 of them by a count.
    line(QStringLiteral("寄賣"), QStringLiteral("K"), 6);
    line(QStringLiteral("寄賣"), QStringLiteral("K"), 4);
    line(QStringLiteral("歸還"), QStringLiteral("K"), 2);
    line(QStringLiteral("銷貨"), QStringLiteral("K"), 4, QStringLiteral("寄賣"));
    line(QStringLiteral("銷貨"), QStringLiteral("K"), 1, QStringLiteral("寄賣盤點"));
    line(QStringLiteral("銷貨"), QStringLiteral("K"), 7);                                   // an ordinary sale
    line(QStringLiteral("寄賣"), QStringLiteral("K"), 50, QString(), QStringLiteral("W2")); // another product
    // L: 3 placed, nothing more.
    line(QStringLiteral("寄賣"), QStringLiteral("L"), 3);
    // V: 8 taken in, 1 given back, 2 bought.
    line(QStringLiteral("託售"), QStringLiteral("V"), 8);
    line(QStringLiteral("託售歸還"), QStringLiteral("V"), 1);
    line(QStringLiteral("進貨"), QStringLiteral("V"), 2, QStringLiteral("託售"));
    // A party without a customer row is not listed.
    line(QStringLiteral("寄賣"), QStringLiteral("X"), 5);

    bool ok = false;
    // Out lists K and L, the parties with a customer row. X has consignment lines but no customer
    // row and is left out.
    auto out = quelt::consignmentFigures(db(), kComp, QStringLiteral("W1"), quelt::ConsignmentSide::Out, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].party, QStringLiteral("K"));
    EXPECT_EQ(out[0].name, QStringLiteral("客戶K"));
    EXPECT_DOUBLE_EQ(out[0].consigned, 10);
    EXPECT_DOUBLE_EQ(out[0].returned, 1);
    EXPECT_DOUBLE_EQ(out[0].settled, 5);
    EXPECT_DOUBLE_EQ(out[0].remaining, 4);
    // L has only a placement, so its remaining equals what was placed.
    EXPECT_EQ(out[1].party, QStringLiteral("L"));
    EXPECT_DOUBLE_EQ(out[1].remaining, 3);

    // On the In side only the supplier documents count, so V alone is listed.
    auto in = quelt::consignmentFigures(db(), kComp, QStringLiteral("W1"), quelt::ConsignmentSide::In, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].party, QStringLiteral("V"));
    EXPECT_DOUBLE_EQ(in[0].consigned, 8);
    EXPECT_DOUBLE_EQ(in[0].returned, 1);
    EXPECT_DOUBLE_EQ(in[0].settled, 2);
    EXPECT_DOUBLE_EQ(in[0].remaining, 5);
}

// writeTrackingRows replaces the tracking rows of one company, account and login host. The old row
// of tester on PC1 goes, while rows of another host, another account or another company stay.
TEST_P(ProductRulesTest, TrackingRowsBelongToThisLoginOnly)
{
    const QString insert =
        QStringLiteral("insert into report1 (comp, account, type, login_host, P01) values (?, ?, '貨品追蹤', ?, ?)");
    exec(insert, {kComp, QStringLiteral("tester"), QStringLiteral("PC1"), QStringLiteral("old")});
    exec(insert, {kComp, QStringLiteral("tester"), QStringLiteral("PC2"), QStringLiteral("other computer")});
    exec(insert, {kComp, QStringLiteral("someone"), QStringLiteral("PC1"), QStringLiteral("other user")});
    exec(insert,
         {QStringLiteral("別家"), QStringLiteral("tester"), QStringLiteral("PC1"), QStringLiteral("other company")});
    // Only the party and the four figures are set.
    quelt::TrackingFigures f;
    f.party = QStringLiteral("K");
    f.consigned = 10;
    f.returned = 1;
    f.settled = 5;
    f.remaining = 4;
    const quelt::Result written =
        quelt::writeTrackingRows(db(), {kComp, QStringLiteral("tester"), QStringLiteral("PC1")}, {f});
    ASSERT_TRUE(written.ok()) << written.message().toStdString();
    // Reading all of report1 shows both sides: the new K row in place of the old one, plus the
    // three rows of others.
    EXPECT_EQ(column(QStringLiteral("select P01 from report1 order by P01")),
              (QStringList{QStringLiteral("K"), QStringLiteral("other company"), QStringLiteral("other computer"),
                           QStringLiteral("other user")}));
    // The figures land in F01 to F04 in the order consigned, returned, settled, remaining.
    const auto row = db().rows(QStringLiteral("select F01, F02, F03, F04 from report1 where P01 = 'K'"));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_DOUBLE_EQ(row[0][0].toDouble(), 10);
    EXPECT_DOUBLE_EQ(row[0][1].toDouble(), 1);
    EXPECT_DOUBLE_EQ(row[0][2].toDouble(), 5);
    EXPECT_DOUBLE_EQ(row[0][3].toDouble(), 4);
}

// lineFamilies gives six families. lineFamilyCondition turns a family into an SQL fragment that
// starts with " and ", so it can be appended to a where clause. An unknown family gives an empty
// string and so adds no condition.
TEST(LineFamilies, ConditionsAndEditors)
{
    EXPECT_EQ(quelt::lineFamilies().size(), 6);
    EXPECT_TRUE(quelt::lineFamilyCondition(QStringLiteral("別的")).isEmpty());
    EXPECT_EQ(quelt::lineFamilyCondition(QStringLiteral("銷/退貨")), QStringLiteral(" and stock_type like '銷%'"));
    // documentEditorFor maps a document kind to the form that edits it, its program code and
    // whether the opener owns it; a kind without an editor gives nullptr.
    const struct {
        const char *kind, *form, *code;
        bool owned;
    } cases[] = {{"銷貨", "stock", "D01", false},
                 {"託售", "bstock_1", "D09", true},
                 {"託售歸還", "bstock_2_1", "D10", true},
                 {"提案", "order_5", "R08", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const quelt::DocumentEditor *e = quelt::documentEditorFor(QString::fromUtf8(c.kind));
        // The assertion stops the case before e is dereferenced when no editor is found.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->formName, QString::fromUtf8(c.form));
        EXPECT_EQ(e->programCode, QString::fromUtf8(c.code));
        EXPECT_EQ(e->ownedByOpener, c.owned);
    }
    EXPECT_EQ(quelt::documentEditorFor(QStringLiteral("調撥")), nullptr);
}

// Without this instantiation the TEST_P cases of ProductRulesTest would not run.
QUELT_INSTANTIATE_ENGINES(ProductRulesTest);
