/*
 * Holds the print dialog's table of document kinds as a function-local static vector, built on the
 * first call, and answers lookups over it. findPrintKind scans the table for an exact word.
 * layoutFileFor maps a kind's layout group, the colour/size tick and the paper text to a layout
 * path. The two party functions map kind words to "C" or "S" from their own word lists, not from
 * the table. Pointers from findPrintKind point into the static vector and stay valid for the
 * program's run.
 */
#include "printing/printkinds.h"

namespace quelt {

namespace {

// These operators fold Options flags into an unsigned mask for the table rows. Example: O::Amounts
// | O::Paper gives 1 | 2 = 3, and a further | O::Footer gives 35.
unsigned operator|(PrintKind::Options a, PrintKind::Options b)
{
    return unsigned(a) | unsigned(b);
}
unsigned operator|(unsigned a, PrintKind::Options b)
{
    return a | unsigned(b);
}

using O = PrintKind::Options;
using H = PrintKind::Hidden;
using L = PrintKind::Layouts;

// colourSize and paperFollows default to true; three rows pass colourSize false, and only the
// stock-transfer row passes paperFollows false.
PrintKind row(const char *word, const char *title, bool party, unsigned options, H hidden, L layouts,
              bool colourSize = true, bool paperFollows = true)
{
    PrintKind k;
    k.word = QString::fromUtf8(word);
    k.title = QString::fromUtf8(title);
    k.partyRow = party;
    k.options = options;
    k.hidden = hidden;
    k.layouts = layouts;
    k.colourSize = colourSize;
    k.paperFollowsColourSize = paperFollows;
    return k;
}

} // namespace

const std::vector<PrintKind> &printKinds()
{
    // A row with a single flag or none wraps it in unsigned(...) because no operator| is involved
    // to convert it. The vector's order is the order printKinds() returns.
    static const std::vector<PrintKind> kinds{
        row("銷貨", "銷貨單", true, O::Amounts | O::Paper | O::Preprinted | O::Components | O::Descriptions | O::Footer,
            H::None, L::Trade),
        row("銷貨退回", "銷退單", true, O::Amounts | O::Paper | O::Preprinted | O::Descriptions | O::Footer, H::None,
            L::Trade),
        row("進貨", "進貨單", true, O::Amounts | O::Paper | O::Descriptions | O::Footer, H::None, L::Trade),
        row("進貨退回", "進退單", true, O::Amounts | O::Paper | O::Descriptions | O::Footer, H::None, L::Trade),
        row("訂購", "訂購單", true, O::Components | O::Descriptions, H::Warehouse, L::CustomerOrders),
        row("採購", "採購單", true, O::Components | O::Descriptions, H::Warehouse, L::SupplierOrders),
        row("報價", "報價單", true, O::Components | O::Descriptions, H::Warehouse, L::CustomerOrders),
        row("詢價", "詢價單", true, unsigned(O::None), H::Warehouse, L::SupplierOrders),
        row("寄賣", "寄賣單", true, O::Amounts | O::Footer, H::None, L::Consignment),
        row("託售", "託售單", true, O::Amounts | O::Footer, H::None, L::Consignment),
        row("歸還", "歸還單", true, O::Amounts | O::Footer, H::None, L::Consignment),
        row("託售歸還", "託售歸還單", true, O::Amounts | O::Footer, H::None, L::Consignment),
        row("進料", "代工進料單", true, unsigned(O::None), H::None, L::Processing, false),
        row("出料", "託工出料單", true, unsigned(O::None), H::None, L::Processing, false),
        row("組合", "產品組合單", false, unsigned(O::None), H::PartyAndAmounts, L::Assembly),
        row("拆解", "產品拆解單", false, unsigned(O::None), H::PartyAndAmounts, L::Assembly),
        row("轉貨調撥", "轉貨調撥單", false, unsigned(O::Paper), H::PartyAndAmounts, L::StockMoves, true, false),
        row("庫存調整", "庫存調整單", false, unsigned(O::None), H::PartyAndAmounts, L::StockMoves),
        row("庫存盤點", "庫存盤點單", false, unsigned(O::None), H::PartyAndAmounts, L::StockCount),
        row("領料", "生產領料單", false, unsigned(O::None), H::PartyAndAmounts, L::Production, false),
        row("入庫", "生產入庫單", false, unsigned(O::None), H::PartyAndAmounts, L::Production),
    };
    return kinds;
}

const PrintKind *findPrintKind(const QString &word)
{
    // A linear scan; the first row whose word is exactly equal wins.
    for (const PrintKind &k : printKinds())
        if (k.word == word)
            return &k;
    return nullptr;
}

QString layoutFileFor(const QString &word, bool colourSize, const QString &paper)
{
    const PrintKind *k = findPrintKind(word);
    if (!k)
        return {};
    // Only the exact texts "半張" and "全頁" count; any other paper text leaves both flags false.
    const bool half = paper == QStringLiteral("半張");
    const bool full = paper == QStringLiteral("全頁");
    switch (k->layouts) {
    case L::Trade:
        // With colour/size ticked, the trade kinds ignore the paper text. Example: 銷貨 unticked
        // with "全頁" gives rep/stock1-f.frf, and with any other paper text it gives an empty path.
        if (colourSize)
            return QStringLiteral("rep/cstock1.frf");
        return half ? QStringLiteral("rep/stock1.frf") : full ? QStringLiteral("rep/stock1-f.frf") : QString();
    case L::CustomerOrders:
        return QStringLiteral("rep/order1.frf");
    case L::SupplierOrders:
        return QStringLiteral("rep/order2.frf");
    case L::Assembly:
        return QStringLiteral("rep/bstore1.frf");
    case L::Processing:
        return QStringLiteral("rep/manuf1.frf");
    case L::Production:
        return QStringLiteral("rep/manuf2.frf");
    case L::Consignment:
        return colourSize ? QStringLiteral("rep/cbstock1.frf") : QStringLiteral("rep/bstock1.frf");
    case L::StockMoves:
        // Stock moves depend on the paper only; the colourSize argument plays no part.
        return half ? QStringLiteral("rep/store1.frf") : full ? QStringLiteral("rep/store1-f.frf") : QString();
    case L::StockCount:
        return QStringLiteral("rep/store2.frf");
    }
    // Reached only when layouts holds a value outside the enum.
    return {};
}

QString pickPartyType(const QString &word)
{
    // These lists also accept words that have no table row (代工, 託工).
    for (const char *c : {"銷貨", "銷貨退回", "報價", "訂購", "寄賣", "歸還", "進料", "代工"})
        if (word == QString::fromUtf8(c))
            return QStringLiteral("C");
    for (const char *s : {"進貨", "進貨退回", "採購", "託售", "託售歸還", "出料", "託工"})
        if (word == QString::fromUtf8(s))
            return QStringLiteral("S");
    return {};
}

// Narrower than pickPartyType: the consignment and processing words return empty here even where
// the party browse lists "C" or "S".
QString mailPartyType(const QString &word)
{
    for (const char *c : {"銷貨", "銷貨退回", "報價", "訂購", "代工"})
        if (word == QString::fromUtf8(c))
            return QStringLiteral("C");
    for (const char *s : {"進貨", "進貨退回", "採購", "託工"})
        if (word == QString::fromUtf8(s))
            return QStringLiteral("S");
    return {};
}

} // namespace quelt
