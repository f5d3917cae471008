// The size-sheet dialog: headings, rows by product and colour, counts and
// layouts, on both engines.

#include <QFileInfo>

#include "common/globals.h"
#include "printing/sizesheetdialog.h"
#include "platform/report/preview.h"
#include "printfixture.h"

namespace {

// These tests store a document of a given kind and number, open SizeSheetDialog with
// main_stock_type and main_stock_no set to it, and check the seven size headings, the rows
// buildRows writes to ptemp1, the totals, the title, the paper choice and the layout path. Rows
// group the document's lines by product and colour. Quantities fall into the seven size columns
// P01 to P07 by heading, with the total in P11 and the amount in P09. open sets globals that the
// dialog reads when it is built, so lines must be stored before open is called.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

struct Line {
    const char *item, *colour, *size; // nullptr: stored as null
    double quantity, amount;
};

} // namespace

class SizeSheetTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        main_user_computer = QStringLiteral("PC1");
        // With "%.2f", amounts read back as "0.00" or "90.00".
        main_amt_fmt = QStringLiteral("%.2f");
    }

    // Every line has price 10 and the name 品 plus the item number, which the preview test searches
    // for. Colour goes to item_sp and size to item_sp1, and the party is C001.
    void storeLines(const QString &kind, const QString &number, std::initializer_list<Line> lines)
    {
        qtest::Document document(kind, number);
        document.party(QStringLiteral("C001"));
        for (const Line &l : lines) {
            auto text = [](const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
            const QString item = QString::fromUtf8(l.item);
            document.line(qtest::Line(item, l.quantity, 10)
                              .name(QStringLiteral("品") + item)
                              .set(QStringLiteral("item_sp"), text(l.colour))
                              .set(QStringLiteral("item_sp1"), text(l.size))
                              .amount(l.amount));
        }
        document.store(db(), kComp);
    }

    std::unique_ptr<SizeSheetDialog> open(const QString &kind, const QString &number)
    {
        // The dialog consumes main_stock_no, which is empty after construction, so each dialog
        // needs its own open call.
        main_stock_type = kind;
        main_stock_no = number;
        return std::make_unique<SizeSheetDialog>();
    }

    QStringList headings(SizeSheetDialog &d)
    {
        QStringList out;
        for (int i = 0; i < SizeSheetDialog::SizeColumns; ++i)
            out << d.sizeEdit(i)->text();
        return out;
    }

    /// This login's rows as "item|colour|P01..P07|total|amount".
    QStringList rows()
    {
        QStringList out;
        // Rows are filtered by account and computer only. The columns are item, colour, the seven
        // sizes, the total and the amount.
        for (const auto &row :
             db().rows(QStringLiteral("select P00, P13, P01, P02, P03, P04, P05, P06, P07, P11, P09 "
                                      "from ptemp1 where account = ? and login_host = ? order by qrowid"),
                       {main_user_no, main_user_computer})) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(u'|');
        }
        return out;
    }
};

TEST_P(SizeSheetTest, HeadingsAreTheFirstSevenSizesInTextOrder)
{
    // Sizes are sorted as text, so L, M, S and XL fill the first four headings and the rest stay
    // empty. Each size has quantity 1, which gives 1 in P01 to P04 and a total of 4.
    storeLines(S("銷貨"), QStringLiteral("A1"),
               {{"A001", "", "S", 1, 0}, {"A001", "", "M", 1, 0}, {"A001", "", "L", 1, 0}, {"A001", "", "XL", 1, 0}});
    auto d = open(S("銷貨"), QStringLiteral("A1"));
    EXPECT_EQ(headings(*d), (QStringList{QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("S"),
                                         QStringLiteral("XL"), QString(), QString(), QString()}));
    EXPECT_TRUE(main_stock_no.isEmpty());
    EXPECT_EQ(d->title(), S("銷貨單"));
    EXPECT_TRUE(d->paperBox()->isVisibleTo(d.get()));
    // The default paper gives stock-D1, and 全頁 gives stock-D2.
    EXPECT_EQ(d->chooseLayout(), QStringLiteral("rep/stock-D1.frf"));
    d->paperBox()->setCurrentText(S("全頁"));
    EXPECT_EQ(d->chooseLayout(), QStringLiteral("rep/stock-D2.frf"));
    ASSERT_TRUE(d->buildRows());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("A001||1|1|1|1|0|0|0|4|0.00")});

    // Headings are editable: the user chooses which size goes where.
    d->sizeEdit(0)->setText(QStringLiteral("XL"));
    ASSERT_TRUE(d->buildRows());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("A001||1|1|1|1|0|0|0|4|0.00")});
    EXPECT_EQ(d->reportValue(QStringLiteral("P01")).toString(), QStringLiteral("XL"));
}

TEST_P(SizeSheetTest, SizesBeyondSevenCountOnlyInTotals)
{
    // Sizes 8 and 9 get no heading. Their quantities still reach the total: 7 × 1 + 2 + 3 = 12.
    // The amount is 9 × 10 = 90.
    storeLines(S("銷貨"), QStringLiteral("A2"),
               {{"A001", "R", "1", 1, 10},
                {"A001", "R", "2", 1, 10},
                {"A001", "R", "3", 1, 10},
                {"A001", "R", "4", 1, 10},
                {"A001", "R", "5", 1, 10},
                {"A001", "R", "6", 1, 10},
                {"A001", "R", "7", 1, 10},
                {"A001", "R", "8", 2, 10},
                {"A001", "R", "9", 3, 10}});
    auto d = open(S("銷貨"), QStringLiteral("A2"));
    EXPECT_EQ(headings(*d).join(u','), QStringLiteral("1,2,3,4,5,6,7"));
    ASSERT_TRUE(d->buildRows());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("A001|R|1|1|1|1|1|1|1|12|90.00")});
    EXPECT_EQ(d->reportValue(QStringLiteral("q_sum")).toLongLong(), 12);
}

TEST_P(SizeSheetTest, QuantitiesRoundHalvesToEvenAndGroupByProductAndColour)
{
    // Trace: the null and empty colours merge into one row with quantity 1 + 1 = 2 and amount 8 +
    // 16 = 24. Red 2.5 and 3.5 give 6 with amount 3. Blue gives 1 with amount 4. A002's 0.4 gives
    // 0 but keeps its amount of 0.10. Rows sort by item and then colour, and the total is 2 + 1 +
    // 6 + 0 = 9.
    storeLines(S("銷貨"), QStringLiteral("A3"),
               {{"A001", "R", "M", 2.5, 1},
                {"A001", "R", "M", 3.5, 2},
                {"A001", "B", "M", 1, 4},
                {"A001", nullptr, "M", 1, 8},
                {"A001", "", "M", 1, 16},
                {"A002", "R", "M", 0.4, 0.1}});
    auto d = open(S("銷貨"), QStringLiteral("A3"));
    ASSERT_TRUE(d->buildRows());
    // A null colour is the empty colour: one row with both lines.
    EXPECT_EQ(
        rows(),
        (QStringList{QStringLiteral("A001||2|0|0|0|0|0|0|2|24.00"), QStringLiteral("A001|B|1|0|0|0|0|0|0|1|4.00"),
                     QStringLiteral("A001|R|6|0|0|0|0|0|0|6|3.00"), QStringLiteral("A002|R|0|0|0|0|0|0|0|0|0.10")}));
    EXPECT_EQ(d->totalQuantity(), 9);
}

// A line without a size counts in the field named after the no-size group
// only, not in the fields left empty for want of sizes.
TEST_P(SizeSheetTest, LinesWithoutSizeCountOnlyInTheNoSizeField)
{
    storeLines(S("銷貨"), QStringLiteral("A4"),
               {{"A001", "R", nullptr, 2, 0}, {"A001", "R", "", 1, 0}, {"A001", "R", "M", 5, 0}});
    auto d = open(S("銷貨"), QStringLiteral("A4"));
    // The null and empty sizes make one empty heading in the first place, and M follows. Trace: 2
    // + 1 = 3 falls in P01 and 5 in P02, so the total is 8.
    EXPECT_EQ(headings(*d),
              (QStringList{QString(), QStringLiteral("M"), QString(), QString(), QString(), QString(), QString()}));
    ASSERT_TRUE(d->buildRows());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("A001|R|3|5|0|0|0|0|0|8|0.00")});
}

TEST_P(SizeSheetTest, OrderKindsUseTheOrderLayoutWithoutPaperChoice)
{
    // The four order kinds use order-D1 and hide the paper box. Purchases and sales returns use
    // stock-D1 and show it. Each preview has one page holding the title and 品A001, and 20 reads
    // back as 20.00.
    const struct {
        const char *kind, *title;
        bool order;
    } cases[] = {{"報價", "報價單", true}, {"訂購", "訂購單", true},  {"採購", "採購單", true},
                 {"詢價", "詢價單", true}, {"進貨", "進貨單", false}, {"銷退", "銷退單", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        storeLines(S(c.kind), QStringLiteral("B1"), {{"A001", "R", "M", 2, 20}});
        auto d = open(S(c.kind), QStringLiteral("B1"));
        EXPECT_EQ(d->title(), S(c.title));
        EXPECT_EQ(d->paperBox()->isVisibleTo(d.get()), !c.order);
        EXPECT_EQ(d->chooseLayout(), c.order ? QStringLiteral("rep/order-D1.frf") : QStringLiteral("rep/stock-D1.frf"));
        int pages = -1;
        script->onModal([&pages](QDialog &dialog) {
            pages = static_cast<qrep::PreviewWindow &>(dialog).pageCount();
            return 0;
        });
        d->previewButton()->click();
        EXPECT_EQ(pages, 1);
        const QString text = d->report().document().pages.value(0).text();
        EXPECT_TRUE(text.contains(S(c.title)));
        EXPECT_TRUE(text.contains(S("品A001")));
        EXPECT_EQ(rows(), QStringList{QStringLiteral("A001|R|2|0|0|0|0|0|0|2|20.00")});
    }
}

// rows() reads whichever login main_user_no names, so switching it back shows that the first
// login's rows were untouched by the second build.
TEST_P(SizeSheetTest, TwoLoginsKeepTheirOwnRows)
{
    storeLines(S("銷貨"), QStringLiteral("C1"), {{"A001", "R", "M", 1, 0}});
    storeLines(S("進貨"), QStringLiteral("C2"), {{"A002", "B", "L", 2, 0}});
    auto first = open(S("銷貨"), QStringLiteral("C1"));
    ASSERT_TRUE(first->buildRows());
    main_user_no = QStringLiteral("second");
    auto second = open(S("進貨"), QStringLiteral("C2"));
    ASSERT_TRUE(second->buildRows());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("A002|B|2|0|0|0|0|0|0|2|0.00")});
    main_user_no = QStringLiteral("tester");
    EXPECT_EQ(rows(), QStringList{QStringLiteral("A001|R|1|0|0|0|0|0|0|1|0.00")});
}

// Each test runs on both engines.
QUELT_INSTANTIATE_ENGINES(SizeSheetTest);
