#pragma once

// The document kinds the print dialog serves, as data: the title, whether
// the party row shows, which print options it offers, which list columns it
// hides, and the layouts it prints with. A kind without a row keeps the
// title "title", the default controls and the layout chosen last.

#include <QString>

#include <vector>

namespace quelt {

struct PrintKind {
    enum class Options : unsigned {
        None = 0,
        Amounts = 1,       ///< "列印金額"
        Paper = 2,         ///< "格式"
        Preprinted = 4,    ///< "套表"
        Components = 8,    ///< "列印組合"
        Descriptions = 16, ///< "列印多行描述"
        Footer = 32,       ///< "表尾" with "儲存"
    };
    enum class Hidden { None, Warehouse, PartyAndAmounts };
    /// Which layouts a kind prints with.
    enum class Layouts {
        Trade,
        CustomerOrders,
        SupplierOrders,
        Assembly,
        Processing,
        Production,
        Consignment,
        StockMoves,
        StockCount
    };

    QString word;                       ///< `stock_type`
    QString title;                      ///< the title label and the layouts' "title"
    bool partyRow = true;               ///< "對象", both party fields and their "瀏覽"
    unsigned options = 0;               ///< Options shown
    bool colourSize = true;             ///< "列印顏色/尺寸" shown
    bool paperFollowsColourSize = true; ///< false: "格式" stays enabled when the box is ticked
    Hidden hidden = Hidden::None;
    Layouts layouts = Layouts::Trade;

    bool offers(Options o) const { return options & unsigned(o); }
};

/// Every kind of the table, in the table's order.
const std::vector<PrintKind> &printKinds();
/// The row of a kind word, or nullptr.
const PrintKind *findPrintKind(const QString &word);

/// The layout file (under the program folder, "rep/...") a kind prints with:
/// `colourSize` is "列印顏色/尺寸" ticked, `paper` the text of "格式". Empty
/// when nothing is chosen (a kind without a row, a paper text other than
/// "半張" and "全頁" for the kinds that depend on it).
QString layoutFileFor(const QString &word, bool colourSize, const QString &paper);

/// The party kind the party "瀏覽" lists for a kind ("C", "S"), or empty
/// when the kind has none.
QString pickPartyType(const QString &word);
/// The party kind a document's mail recipient is looked up among ("C", "S"),
/// or empty for both.
QString mailPartyType(const QString &word);

} // namespace quelt
