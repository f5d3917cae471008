#pragma once

// Small reads of the document rules: rows of a look-up with a failed read
// told apart from "no row", and stored numbers taken as the windows take them.

#include "common/result.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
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

/// The statement by which lockForSave() takes the lock of `name` on
/// PostgreSQL (empty on SQLite): a transaction begun with it
/// (qdb::Transaction(connection, statement)) holds the lock from its begin,
/// at no round trip of its own.
QString lockStatement(const qdb::Connection &connection, const QStringList &name);

/// The refusals of a record (a voucher, an entry, a document) another
/// clerk deleted or changed after it was shown.
inline const QString kGoneMeanwhile = QStringLiteral("資料已被其他使用者刪除，請重新查詢！");
inline const QString kChangedMeanwhile = QStringLiteral("資料已被其他使用者修改，請重新查詢！");

/// One list of a stored record as a window read it: the rows of `rows`
/// (as read, before their pending changes) and the statement that selects
/// them as stored.
struct ShownList {
    const qdb::Dataset *rows;
    QString sql;
    QVariantList params;
    bool currentOnly = false; ///< the dataset's current record alone
    /// Columns another window stamps (a voucher number) that this write
    /// neither edits nor works a figure from: another clerk's stamp is no
    /// change of what was shown. Left out of the decision.
    QStringList stamps = {};
    /// When given, set to whether the stamps stored differ from those read
    /// (the window then shows them as stored).
    bool *stampsMoved = nullptr;
};

/// What a save, delete or approval of a stored record expects of it.
struct ShownRecord {
    QStringList lockName;    ///< the record's lock (lockForSave)
    QString approvalSql;     ///< selects the stored record's approver, one row
    QVariantList key;        ///< bound to approvalSql
    QString approvedRefusal; ///< empty: an approval meanwhile is no refusal of its own
    bool lockHeld = false;   ///< the transaction was begun with the lock's lockStatement()
};

/// The ShownRecord of a stored row of `table` with no approval of its own:
/// locked by `lockName`, gone when no row of `table` has the company's
/// `comp` and `keyColumns` holding `key`.
ShownRecord storedRecord(const QStringList &lockName, const QString &table, const QStringList &keyColumns,
                         const QString &comp, const QVariantList &key);

/// The ShownRecord of a list with no stored row of its own (a line's rows,
/// a company's catalogue, a record not stored yet): the lock named and the
/// lists decide, it is never gone.
ShownRecord listLock(const QStringList &lockName);

/// That stored row of `table` as the current record of `rows` shows it.
ShownList storedRow(const qdb::Dataset &rows, const QString &table, const QStringList &keyColumns, const QString &comp,
                    const QVariantList &key);

/// Inside a write's transaction: the record's lock taken and its stored
/// approver held, then decided again on what the window showed: a record
/// gone is refused with kGoneMeanwhile, an approved one with
/// `approvedRefusal`, one whose lists (inactive ones skipped) are no longer
/// stored as read with kChangedMeanwhile. A second writer of the record
/// waits for the first and then sees what it wrote. Two statements: the
/// lock, then the approver and every list's digest together (on
/// PostgreSQL a list whose stored versions it keeps is set against them
/// instead, and told by its digest only when one moved).
Result holdAsShown(qdb::Connection &connection, const ShownRecord &record, std::initializer_list<ShownList> lists);
Result holdAsShown(qdb::Connection &connection, const ShownRecord &record, const std::vector<ShownList> &lists);

/// A save that decides before it writes, in one transaction: `decide` runs
/// first (holdAsShown(), as a rule); when it agrees, `datasets` are written
/// in their order and the transaction commits. At any refusal it rolls back,
/// nothing written, and the refusal is returned.
Result writeDecided(qdb::Connection &connection, const std::function<Result()> &decide,
                    const std::vector<qdb::Dataset *> &datasets = {});

/// holdAsShown() in two halves, for a transaction whose begin runs the
/// decision's statement in its round trip (qdb::Transaction with a read,
/// `record.lockHeld`): the statement, then decide() on its rows.
class ShownHold {
public:
    ShownHold(const qdb::Connection &connection, ShownRecord record, std::vector<ShownList> lists);
    ShownHold(const ShownHold &) = delete; // its checks point into its lists
    ShownHold &operator=(const ShownHold &) = delete;
    const QString &sql() const { return m_sql; }
    const QVariantList &params() const { return m_params; }
    /// The decision on the statement's `rows` (nullopt: the read failed,
    /// told by the connection's lastError()); a list told changed by its
    /// check is set against the stored rows again, value by value.
    /// `unmoved`, when given, gets the lists whose stored versions were
    /// those they keep (held unchanged since, till the transaction ends).
    Result decide(qdb::Connection &connection, const std::optional<std::vector<QVariantList>> &rows,
                  std::vector<const qdb::Dataset *> *unmoved = nullptr) const;

private:
    struct Checked {
        const ShownList *list;
        std::optional<qdb::RowsCheck> decided, stamps;
        int at = -1, stampsAt = -1; // their first column
        bool byVersions = false;
    };
    ShownRecord m_record;
    std::vector<ShownList> m_lists;
    std::vector<Checked> m_checks;
    QString m_sql;
    QVariantList m_params;
    int m_columns = 0;
};

/// The stored versions of a record's lists (qdb::Dataset::storedVersionsRead)
/// as the transaction that wrote them leaves them: read as its last
/// statement, in the round trip of its COMMIT (read()), and kept by the
/// lists after the commit (keep()), so that the next holdAsShown() of the
/// lists sets them against their versions, not their values. A list the
/// transaction held unmoved (ShownHold::decide) and did not write keeps the
/// versions it holds (carry()), not read again.
class WrittenVersions {
public:
    /// Before the transaction writes: `list`, held since its decision with
    /// the versions it keeps and not to be written by the transaction,
    /// keeps them (taken now) in place of a read at the commit.
    void carry(const ShownList &list);
    /// Asks for them at the commit of the connection's transaction (on
    /// PostgreSQL, in a transaction that is no other's part; nothing
    /// elsewhere): those of `lists` not carried. The lists carried keep
    /// theirs only with that read, so only where it is asked.
    void read(qdb::Connection &connection, const std::vector<ShownList> &lists);
    /// After the commit, the rows written accepted: each list keeps its
    /// versions. Forgets them.
    void keep();
    void forget()
    {
        m_read.clear();
        m_carried.clear();
    }

private:
    struct Read {
        const qdb::Dataset *rows;
        QString sql;
        QVariantList params;
        QVariant count, versions;
    };
    std::vector<Read> m_read, m_carried;
};

/// True for a refusal by holdAsShown of a record no longer as shown.
bool refusedAsShownNoMore(const Result &refusal);

/// The company's accounting currency (`company`.`comp_cur`); empty when the
/// company names none.
QString homeCurrency(qdb::Connection &connection, const QString &company);

} // namespace quelt
