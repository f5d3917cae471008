#pragma once

// Small reads of the document rules: rows of a look-up with a failed read
// told apart from "no row", and stored numbers taken as the windows take them.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace quelt {

/// A stored number: 0 for null, for text that is no number and for a value
/// that is not finite.
double storedNumber(const QVariant &value);

/// The rows of a look-up; refused when the statement fails, with `failure`
/// followed by the data layer's message. `prepare` as qdb::Connection::rows.
Expected<std::vector<QVariantList>> readRows(qdb::Connection &connection, const QString &sql,
                                             const QVariantList &values, const QString &failure,
                                             qdb::Prepare prepare = qdb::Prepare::Reuse);

/// readRows() of rows a save decides from, held till its transaction ends:
/// PostgreSQL locks them (`for update`, appended to `sql`), SQLite already
/// holds the file's write lock from the transaction's start. Rows read so
/// show what other clerks committed before; call inside a transaction.
Expected<std::vector<QVariantList>> readHeldRows(qdb::Connection &connection, const QString &sql,
                                                 const QVariantList &values, const QString &failure);

/// Holds till the transaction ends the lock named by `name` (a run's kind,
/// company and period), so that a second save deciding on the same rows
/// waits for the first and then sees what it wrote: an advisory transaction
/// lock on PostgreSQL; on SQLite the transaction holds the file's write lock
/// from its start. Refused outside a transaction.
Result lockForSave(qdb::Connection &connection, const QStringList &name);

/// The company's accounting currency (`company`.`comp_cur`); empty when the
/// company names none.
QString homeCurrency(qdb::Connection &connection, const QString &company);

} // namespace quelt
