#pragma once

// The labels a label dialog prints, in print order, as this login's `ptemp1`
// rows: first the blank positions (rows with every column empty), then each
// listed row as many times as its count. Every count is read before anything
// is written, so a count that is no whole number leaves the labels as they
// were. No widgets.

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

#include "common/result.h"

namespace qdb {
class Connection;
}
namespace qrep {
class TableSource;
}

namespace quelt::labels {

/// How a count below zero reads: refused like any other bad count, or as no label.
enum class BelowZero { Refused, NoLabel };

/// One listed row: its count as typed and the texts of its label (P02 .. P06).
struct ListedRow {
    QString count;
    QStringList texts;
};

/// A count as typed: a whole number, spaces around allowed, empty as 0;
/// none when it is no whole number (or below zero, when refused).
std::optional<int> readCount(const QString &text, BelowZero belowZero);

/// Replaces this login's `ptemp1` rows by `blanks` empty rows and the
/// copies of `rows`, in one transaction. Refused, with nothing written, when
/// `blanks` or a row's count is no whole number.
Result writeLabels(qdb::Connection &db, const QString &blanks, const QList<ListedRow> &rows, BelowZero belowZero);

/// This login's `ptemp1` rows (P00 .. P09) in print order, the layouts' data set.
std::shared_ptr<qrep::TableSource> labelSource(qdb::Connection &db);

} // namespace quelt::labels
