#pragma once

// The document rules over an editor's datasets: the current line of a line
// dataset (`stock_item` columns) read into LineValues and written back, the
// new-line defaults, and the document totals over the lines and the header row.

#include "common/documenttotals.h"
#include "common/dockind.h"
#include "common/linerules.h"
#include "platform/db/dataset.h"

#include <QString>

#include <optional>

namespace quelt {

/// The current record of a line dataset. Columns the dataset lacks read
/// as empty; a null or empty number is an empty optional where LineValues
/// has one, else 0.
LineValues readLine(const qdb::Dataset &lines);

/// Writes the values of `line` into the current record, putting it into
/// edit state. Only columns whose value differs are written, so the
/// dataset's field events run for real changes only; columns the dataset
/// lacks are skipped. False when the dataset refuses a value.
bool writeLine(qdb::Dataset &lines, const LineValues &line);

/// What a new line copies from its header (the header's boxes as shown).
struct LineHeader {
    QString comp, stock_type, stock_no, stock_date, stock_ip, stock_store, item_cash;
    double item_cash1 = 1;
    QString rec_type = QStringLiteral("S");
};

/// The defaults of a line just inserted: `stock_sn` from `counter` ("001"),
/// the header's company, kind, number, date, party, warehouse, currency and
/// rate (the rate as text), `rec_type`, and '' for colour, size and batch.
bool newLineDefaults(qdb::Dataset &lines, const LineHeader &header, int counter);

/// "數量加總": lines that agree in everything they carry (product, name,
/// colour, size, unit, prices, discount, allowance, sources, warehouse,
/// batch, bin, width, length, remark, record kind) become one, so that no
/// link, batch, bin, remark or price is lost. The first line of each group
/// takes the summed quantity through the quantity rule, the others are
/// removed; nothing is written. True when a line changed or went.
bool mergeEqualLines(qdb::Dataset &lines, const LineRules &rules);

struct TotalsSettings {
    QString defaultRate; ///< `main_tax_rate`
    QString amtFmt;      ///< `main_amt_fmt`
    /// Non-zero: stock_acct := total x sign and stock_ar := (total -
    /// stock_re1) x sign are stored too (kinds with an open amount).
    int moneySign = 0;
    bool shownOnly = true;
    bool allowancePerUnit = true;
    bool netOfAllowance = false;
    bool singlePrecision = false; ///< sums, tax and total as 32-bit floats

    /// The sale and purchase editor's settings for `kind` from the login state.
    static TotalsSettings forKind(const DocKind &kind);
};

/// The document totals over an editor's datasets: posts the line being edited, deletes
/// every line without a product number (whatever the filter hides), sums
/// the lines the filter shows, computes tax by the header's `stock_invtype`
/// and `stock_rate` (empty: the default rate), puts the header into edit and
/// stores `stock_ms`, `stock_sum`, `stock_text`, `stock_total` (an empty
/// `stock_option` becomes 0), then returns to the line that was current
/// (the last one when it is gone). nullopt when a dataset refuses a change.
std::optional<DocumentTotals> storeDocumentTotals(qdb::Dataset &lines, qdb::Dataset &header,
                                                  const TotalsSettings &params);

} // namespace quelt
