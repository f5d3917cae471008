// The line history: each kind of its table lists its lines (highest number
// first), a kind without a list is empty, another company's lines with the
// same number stay out, and the sales-report list takes its range and
// warehouse as values.

#include "common/globals.h"
#include "lookupfixture.h"
#include "lookups/linehistorydialog.h"
#include "shell/windowregistry.h"

class LineHistoryTest : public LookupTest {
protected:
    // A request for product A001 with the given kind and reference; colour, size, follow-up kind
    // and range keep their defaults.
    static LineHistoryRequest request(const char *kind, const char *ref)
    {
        LineHistoryRequest r;
        r.kind = QString::fromUtf8(kind);
        r.itemNo = QStringLiteral("A001");
        r.refNo = QString::fromUtf8(ref);
        return r;
    }
    /// Lines of product A001 (and one of A002) for every list of the dialog.
    void seedHistory()
    {
        // The optional strings are read in order as party, source kind, source number, colour and
        // size, and a missing one becomes empty. An empty party keeps the StoredLine default,
        // which the first group below relies on.
        auto L = [this](const char *kind, const char *number, std::initializer_list<const char *> more = {}) {
            StoredLine l;
            l.kind = QString::fromUtf8(kind);
            l.number = QString::fromLatin1(number);
            auto it = more.begin();
            // Steps through the initializer list and returns an empty string once it is used up,
            // so short lists are fine.
            auto next = [&]() { return it != more.end() ? QString::fromUtf8(*it++) : QString(); };
            const QString party = next(), sourceKind = next(), sourceNo = next(), colour = next(), size = next();
            if (!party.isEmpty())
                l.party = party;
            l.sourceKind = sourceKind;
            l.sourceNo = sourceNo;
            l.colour = colour;
            l.size = size;
            storeLine(l);
        };
        // With party C001, of several kinds; C002 and product A002 stay out.
        L("銷貨", "N01");
        L("報價", "N02");
        L("銷貨退回", "N03");
        L("銷貨", "N04", {"C002"});
        StoredLine other;
        other.kind = QStringLiteral("銷貨");
        other.number = QStringLiteral("N05");
        other.item = QStringLiteral("A002");
        storeLine(other);
        // Receipts from purchase order PO1 in red M; another colour, order or kind stays out.
        L("進貨", "N11", {"S001", "採購", "PO1", "紅", "M"});
        L("進貨", "N12", {"S001", "採購", "PO1", "藍", "M"});
        L("進貨", "N13", {"S001", "採購", "PO2", "紅", "M"});
        L("銷貨", "N14", {"C001", "採購", "PO1", "紅", "M"});
        L("進貨", "N15", {"S001", "採購", "PO1", "紅", "M"});
        // Sales from customer order SO1 without colour and size.
        L("銷貨", "N21", {"C001", "訂購", "SO1"});
        L("銷貨", "N22", {"C001", "訂購", "SO9"});
        // Lines that drew on consignment B1 and consigned-in T1.
        L("銷貨", "N31", {"C001", "寄賣", "B1"});
        L("歸還", "N32", {"C001", "寄賣", "B1"});
        L("進貨", "N33", {"S001", "託售", "T1"});
        // Processing order M1: a material issue, a production receipt and a sale.
        L("領料", "N41", {"F01", "代工", "M1"});
        L("入庫", "N42", {"F01", "代工", "M1"});
        L("銷貨", "N43", {"C009", "代工", "M1"});
        // Subcontract order W1: its receipt.
        L("進貨", "N51", {"S002", "託工", "W1"});
    }
};

// Each case builds a fresh dialog from a request and compares the listed numbers in the order
// shown. The party list collects every kind for C001, while PO1 in red M keeps only 進貨 receipts,
// excluding the 銷貨 line N14 and the blue N12. 代工 with a follow-up kind lists that kind and hides
// prices. 製令 without one, and 報價, list nothing.
TEST_P(LineHistoryTest, EachKindListsItsLinesHighestNumberFirst)
{
    seedHistory();
    const struct {
        const char *name;
        const char *kind;
        const char *ref;
        const char *colour;
        const char *size;
        const char *followUp;
        QStringList numbers;
        bool prices;
    } cases[] = {
        {"transactions with a party",
         "銷貨",
         "C001",
         "",
         "",
         "",
         {"N32", "N31", "N22", "N21", "N14", "N03", "N02", "N01"},
         true},
        {"receipts of a purchase-order line", "採購", "PO1", "紅", "M", "", {"N15", "N11"}, true},
        {"sales of a customer-order line", "訂購", "SO1", "", "", "", {"N21"}, true},
        {"lines on a consignment out", "寄賣", "B1", "", "", "", {"N32", "N31"}, true},
        {"lines on a consignment in", "託售", "T1", "", "", "", {"N33"}, true},
        {"material issues of a processing order", "代工", "M1", "", "", "領料", {"N41"}, false},
        {"receipts of a processing order", "代工", "M1", "", "", "入庫", {"N42"}, false},
        {"sales of a processing-order line", "代工", "M1", "", "", "", {"N43"}, true},
        {"receipts of a subcontract-order line", "託工", "W1", "", "", "", {"N51"}, true},
        {"a production order without follow-up kind", "製令", "M1", "", "", "", {}, true},
        {"a kind without a list", "報價", "C001", "", "", "", {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LineHistoryRequest r;
        r.kind = QString::fromUtf8(c.kind);
        r.itemNo = QStringLiteral("A001");
        r.refNo = QString::fromUtf8(c.ref);
        r.colour = QString::fromUtf8(c.colour);
        r.size = QString::fromUtf8(c.size);
        r.followUpKind = QString::fromUtf8(c.followUp);
        LineHistoryDialog dialog(nullptr, r);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("單據查詢"));
        // The query must be open even when it returns no rows.
        ASSERT_TRUE(dialog.lines().isActive());
        EXPECT_EQ(valuesOf(dialog.lines(), "stock_no"), c.numbers);
        // The four price columns are shown or hidden together according to the case. Quantity is
        // always shown, cost is always hidden, and the keyword edit and search button are hidden.
        for (const char *priceColumn : {"stock_cash", "stock_cash1", "item_dis", "item_p"})
            EXPECT_EQ(dialog.columnShown(QString::fromLatin1(priceColumn)), c.prices) << priceColumn;
        EXPECT_TRUE(dialog.columnShown(QStringLiteral("item_q")));
        EXPECT_FALSE(dialog.columnShown(QStringLiteral("item_cost")));
        EXPECT_FALSE(dialog.keywordEdit()->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.searchButton()->isVisibleTo(&dialog));
    }
}

// The same number is stored for two companies with quantities 2 and 7. Only the current company's
// line, with quantity 2, may appear, and its amounts display with two decimals.
TEST_P(LineHistoryTest, OnlyTheCurrentCompanysLinesWithTheSameNumber)
{
    StoredLine ours;
    ours.kind = QStringLiteral("銷貨");
    ours.number = QStringLiteral("R1130501001");
    ours.quantity = 2;
    storeLine(ours);
    StoredLine theirs = ours;
    theirs.comp = QStringLiteral("別家公司");
    theirs.quantity = 7;
    storeLine(theirs);
    LineHistoryDialog dialog(nullptr, request("銷貨", "C001"));
    ASSERT_EQ(dialog.lines().recordCount(), 1);
    EXPECT_DOUBLE_EQ(dialog.lines().fieldByName("item_q").asDouble(), 2);
    EXPECT_EQ(dialog.lines().fieldByName("item_p").displayText(), QStringLiteral("100.00"));
    EXPECT_EQ(dialog.lines().fieldByName("stock_cash1").displayText(), QStringLiteral("1.00"));
}

// Kind 異動 lists the sales and returns of A001 within the range, in every warehouse. V1 and V7 fall
// outside the dates, V5 is a receipt and V6 is another product. The remaining rows come highest
// number first.
TEST_P(LineHistoryTest, SalesOfTheReportTakeTheirRangeAndWarehouse)
{
    const struct {
        const char *kind;
        const char *number;
        const char *date;
        const char *store;
        const char *party;
        const char *item;
    } lines[] = {
        {"銷貨", "V1", "2024/04/30", "總倉", "C001", "A001"}, // before the range
        {"銷貨", "V2", "2024/05/01", "總倉", "C001", "A001"}, {"銷貨退回", "V3", "2024/05/10", "總倉", "C002", "A001"},
        {"銷貨", "V4", "2024/05/31", "分倉", "C003", "A001"}, // other warehouse
        {"進貨", "V5", "2024/05/05", "總倉", "S001", "A001"}, // not a sale
        {"銷貨", "V6", "2024/05/05", "總倉", "C001", "A002"}, // other product
        {"銷貨", "V7", "2024/06/01", "總倉", "C001", "A001"}, // after the range
    };
    for (const auto &l : lines) {
        StoredLine s;
        s.kind = QString::fromUtf8(l.kind);
        s.number = QString::fromLatin1(l.number);
        s.date = QString::fromLatin1(l.date);
        s.store = QString::fromUtf8(l.store);
        s.party = QString::fromLatin1(l.party);
        s.item = QString::fromLatin1(l.item);
        storeLine(s);
    }
    LineHistoryRequest r;
    r.kind = QStringLiteral("異動");
    r.itemNo = QStringLiteral("A001");
    r.dateFrom = QStringLiteral("2024/05/01");
    r.dateTo = QStringLiteral("2024/05/31");
    {
        LineHistoryDialog all(nullptr, r);
        EXPECT_EQ(valuesOf(all.lines(), "stock_no"), (QStringList{"V4", "V3", "V2"}));
        // The party in the product's place, and the cost shown.
        EXPECT_EQ(valuesOf(all.lines(), "item_no"), (QStringList{"C003", "C002", "C001"}));
        EXPECT_TRUE(all.columnShown(QStringLiteral("item_cost")));
        EXPECT_EQ(all.grid()->gridColumn(all.grid()->gridColumnCount() - 1).title, QStringLiteral("成本"));
    }
    // With a warehouse set, V4 from 分倉 drops out, leaving V3 and V2.
    r.store = kStore;
    LineHistoryDialog one(nullptr, r);
    EXPECT_EQ(valuesOf(one.lines(), "stock_no"), (QStringList{"V3", "V2"}));
}

// The window named showitem is built from the hand-over globals. Kind 採購, order PO1, colour 藍 and
// size M select only N12. The unique_ptr owns the created widget.
TEST_P(LineHistoryTest, OpenedByNameReadsTheHandOverValues)
{
    seedHistory();
    main_stock_type = QStringLiteral("採購");
    main_item_no = QStringLiteral("A001");
    main_ref_no = QStringLiteral("PO1");
    main_item_sp = QStringLiteral("藍");
    main_item_sp1 = QStringLiteral("M");
    std::unique_ptr<QWidget> w(quelt::WindowRegistry::instance().create(QStringLiteral("showitem"), nullptr));
    auto *dialog = dynamic_cast<LineHistoryDialog *>(w.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(valuesOf(dialog->lines(), "stock_no"), (QStringList{"N12"}));

    // The static opening sets the hand-over values as the callers did.
    const LineHistoryRequest r = request("訂購", "SO1");
    int shown = 0;
    // The handler counts modal showings and checks the list while the dialog is open.
    script->onModal([&](QDialog &d) {
        ++shown;
        EXPECT_EQ(valuesOf(static_cast<LineHistoryDialog &>(d).lines(), "stock_no"), (QStringList{"N21"}));
        return 0;
    });
    // showHistory writes the request into the globals before showing the dialog once. The request
    // has no colour, so main_item_sp ends up empty, replacing the earlier 藍.
    LineHistoryDialog::showHistory(nullptr, r);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(main_stock_type, QStringLiteral("訂購"));
    EXPECT_EQ(main_ref_no, QStringLiteral("SO1"));
    EXPECT_TRUE(main_item_sp.isEmpty());
}

// Instantiates every LineHistoryTest case once per database engine.
QUELT_INSTANTIATE_ENGINES(LineHistoryTest);
