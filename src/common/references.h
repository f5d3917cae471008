#pragma once

// A master record (a product, a party, a warehouse, a bank account) and the
// rows of other records that refer to it, written by two clerks at once:
// the delete decides on its guard with the record's row held, the writers
// that refer to it hold that row too, so that one of the two waits for the
// other and then sees what it wrote.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace quelt {

/// One guard of a delete: the rows that refer to the record (`countSql`
/// with `values`, a count) and the words that refuse it when there are any.
struct Referrers {
    QString countSql;
    QVariantList values;
    QString refusal;
};

/// The guards counted as they stand (before a delete's question, nothing
/// held): refused in the first finding guard's words.
Result refuseReferenced(qdb::Connection &connection, const std::vector<Referrers> &guards);

/// Inside a delete's transaction, after its question: the record's stored
/// row (`rowSql` with `rowValues`) held (on PostgreSQL `for update`, which
/// waits for a writer holding it by holdReferenced() and makes a later one
/// wait; SQLite holds the file from the transaction's start), then each
/// guard counted on what is committed by then. Refused in the first
/// finding guard's words, with kGoneMeanwhile when the row is gone.
Result decideUnreferenced(qdb::Connection &connection, const QString &rowSql, const QVariantList &rowValues,
                          const std::vector<Referrers> &guards);

/// decideUnreferenced() for the master records the documents name: a
/// product no document line names ("已有單據不可刪除!"), a party no document
/// names ("已有交易不可刪除!"), a warehouse no document names
/// ("已有單據不可刪除!").
Result decideProductUnreferenced(qdb::Connection &connection, const QString &comp, const QString &product);
/// The delete of a product decided unreferenced, in its transaction: its row
/// and the lists that go with it (bill of materials, descriptions, colours,
/// sizes, bins); its quotes, custom fields and unit conversions stay with
/// the number. Refused in the engine's words.
Result deleteProductRows(qdb::Connection &connection, const QString &comp, const QString &product);
Result decidePartyUnreferenced(qdb::Connection &connection, const QString &comp, const QString &party,
                               const QString &kind);
Result decideWarehouseUnreferenced(qdb::Connection &connection, const QString &comp, const QString &store);

/// Master records a write refers to: the company's rows of `table` whose
/// `column` holds one of `keys`. `named`, when given, selects (as `k`) the
/// keys the writer's record names as stored: a delete already counts those,
/// so they are neither held nor asked for.
struct Referenced {
    QString table;
    QString column;
    QStringList keys;
    QString named = {};
    QVariantList namedValues = {};
};

/// The statement that holds `references` (holdReferenced()), for a write
/// that runs it as part of one of its own: rows of (the reference's index,
/// a key found); rows of other parts carry an index below 0.
class ReferenceHold {
public:
    /// Holds nothing.
    ReferenceHold() = default;
    ReferenceHold(const qdb::Connection &connection, const QString &comp, std::vector<Referenced> references);
    /// Empty when nothing is named.
    const QString &sql() const { return m_sql; }
    const QVariantList &params() const { return m_params; }
    /// The keys found in no row of `rows`, for each reference in its order.
    std::vector<QStringList> missing(const std::vector<QVariantList> &rows) const;
    /// The statement run on its own (holdReferenced()): the keys missing.
    Expected<std::vector<QStringList>> run(qdb::Connection &connection) const;
    /// `write` (a statement with `writeValues`) and the hold: on the server
    /// in one statement, the write a data-modifying part of it run to its
    /// end whatever the hold finds, so that the hold costs no round trip of
    /// its own; elsewhere the hold, then the write. The keys missing (a
    /// refusal then rolls the write back with the rest of the transaction);
    /// refused in the engine's words when the write fails.
    Expected<std::vector<QStringList>> runWith(qdb::Connection &connection, const QString &write,
                                               const QVariantList &writeValues) const;

private:
    std::vector<Referenced> m_references;
    QString m_sql;
    QVariantList m_params;
};

/// Inside a writer's transaction: the rows of `references` held against
/// their delete till it ends (on PostgreSQL `for key share`: a delete's
/// decideUnreferenced() waits for the write, and a write after a delete
/// waits for it and no longer finds the row), in one statement. The keys
/// found in no row, for each reference in its order.
Expected<std::vector<QStringList>> holdReferenced(qdb::Connection &connection, const QString &comp,
                                                  const std::vector<Referenced> &references);

/// kGoneMeanwhile when a hold found a key missing (`missing`, as
/// holdReferenced() gives it), else nothing.
Result refuseGone(const std::vector<QStringList> &missing);

} // namespace quelt
