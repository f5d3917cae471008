#pragma once

// One consignment count sheet opened, filled, numbered, saved, reviewed and
// deleted without a window: its header (`stock_m2`) and lines
// (`stock_item2`), the previous count taken with the party, the count date
// kept at or after it, the lines loaded from the book or picked, and the
// difference of each line kept with its counted quantity.
//
//   quelt::stock::ConsignmentCountSheet sheet(db, quelt::stock::countKind(main_stock_type));
//   sheet.addNew(today, store);
//   sheet.setParty(code, fullName);
//   sheet.loadAll();
//   const auto saved = sheet.save();   // saved->renumbered: tell clashNotice()

#include "common/numbering.h"
#include "common/result.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "stock/consignmentcount.h"

#include <optional>
#include <vector>

namespace quelt::stock {

/// Where the sheets of a kind take their numbers: `stock_m2`.
NumberSource countSheetNumbers(const CountKind &kind, const QString &comp);

class ConsignmentCountSheet {
public:
    ConsignmentCountSheet(qdb::Connection &db, const CountKind &kind);

    const CountKind &kind() const { return m_kind; }
    qdb::Dataset &header() { return m_header; }
    qdb::Dataset &lines() { return m_lines; }
    /// Being made and not saved yet.
    bool isNew() const { return m_new; }
    bool isReviewed() const;
    QString number() const;
    /// The sheet's party, warehouse and period.
    CountScope scope() const;

    /// The latest sheet of the kind; none: a new one is started.
    Result openLatest(const QString &store);
    Result openNumber(const QString &number);
    /// The sheet after (or before) the one open, by number; false when
    /// there is none.
    Expected<bool> browse(bool forward);
    /// A new sheet dated `date` in `store`, numbered by its date.
    Result addNew(const QString &date, const QString &store);
    /// The party (new sheets only) with its previous count; the count date
    /// moves up to it.
    Result setParty(const QString &code, const QString &fullName);
    /// The count date, never before the previous count; a new sheet is
    /// numbered by it, a saved one keeps its number.
    Result setDate(const QString &date);

    /// Every product, colour and size the party holds (see loadAllCounts);
    /// a product no longer in the product list is left out and refused
    /// ("產品編號錯誤!") after the others are loaded.
    Result loadAll();
    /// A picked product at `cost` (see pickedProductCounts).
    Result addPicked(const QString &itemNo, double cost);
    /// The counted quantity of the current line; its difference follows.
    void setCounted(double quantity);

    /// Writes header and lines in one transaction, a new sheet under a
    /// number claimed under the numbering lock. Refused when the book
    /// loaded since the sheet was opened moved meanwhile (recheckCounts).
    /// The sheet is then shown as stored (with what other clerks saved).
    Expected<NumberClaim> save();
    /// Removes the sheet's lines and header in one transaction and shows the
    /// sheet before it.
    Result remove();
    /// Sets or clears the reviewer (written at once).
    Result review(bool reviewed);

private:
    Result openSheet(const QString &number);
    Result holdShown(const QString &approvedRefusal) const;
    void showStoredIfShownNoMore(const Result &refusal);
    Result renumber();
    // A line of the sheet, its product filled in; refused (nothing added)
    // when the product is unknown.
    Result appendLine(const CountLine &line, std::optional<double> price);

    qdb::Connection &m_db;
    const CountKind &m_kind;
    qdb::Dataset m_header;
    qdb::Dataset m_lines;
    bool m_new = false;
    int m_lineCounter = 0;
    /// What loading all read since the sheet was opened: the save reads it
    /// again for the products still on the sheet.
    std::vector<CountLine> m_booksRead;
};

} // namespace quelt::stock
