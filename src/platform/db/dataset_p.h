#pragma once

// Private to the data layer: the row and state types behind qdb::Dataset,
// shared by dataset.cpp (fields, editing, listeners), dataset_read.cpp,
// dataset_write.cpp (batch updates) and dataset_view.cpp (navigation,
// filter and sort).

#include "platform/db/dataset.h"

#include <QHash>
#include <QMetaObject>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/db/filterexpr.h"
#include "platform/db/rowstore.h"

namespace qdb {

class DirectStatements;

// The hidden row id column of tables without a usable key.
inline const QString kRowIdColumn = QStringLiteral("qrowid");

enum class RowStatus { Unchanged, Modified, Inserted };

struct Row {
    qint64 id = 0;
    Values values;
    // The values as read, kept from the first change until the batch is
    // accepted: the WHERE of an update or delete uses their key.
    std::unique_ptr<Values> original;
    // Inserted also marks a row that is not (or no longer) in the database.
    RowStatus status = RowStatus::Unchanged;
    bool deleted = false;
    bool provisional = false; // appended or inserted, not yet posted
    bool stored = false;      // lives in the dataset's RowStore (a read row)
};

// Frees a row made on the heap; a read row's memory goes with its store.
struct RowDeleter {
    void operator()(Row *row) const noexcept
    {
        if (row->stored)
            row->~Row();
        else
            delete row;
    }
};
using RowPtr = std::unique_ptr<Row, RowDeleter>;

// A row made by editing, on the heap.
inline RowPtr newRow()
{
    return RowPtr(new Row);
}

// A row whose change the next batch must write.
inline bool isPending(const Row &row)
{
    if (row.provisional)
        return false;
    return row.deleted ? row.status != RowStatus::Inserted : row.status != RowStatus::Unchanged;
}

inline bool isNumericType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::Float;
}

// ------------------------------------------------ helpers shared by the parts

// The field type a declared SQLite column type stands for (its affinity),
// or -1 when nothing is declared.
int typeFromDeclared(const QString &declared);
// A declared type that holds text (or nothing declared).
bool isTextColumnType(const QString &declared);
// The array cast a server column's rows travel in ("text[]"; whole numbers
// as "numeric[]", rounded on assignment as a single value is), or empty for
// types sent only one value at a time (bytea, types of their own).
QString serverArrayType(const QString &declared);

/// No text: a null value, or a variant holding a null QString (not null to
/// Qt 6, yet bound as NULL by the drivers). A text column stores it as ''.
inline bool isNullText(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
}
// The field type of a driver-reported column type, or -1.
int typeFromMeta(int id);

// A value in the form the field's type keeps it; false when it cannot be.
bool convertTo(FieldType type, const QVariant &in, QVariant *out);

// Equal as stored: null and '' are the same text.
bool sameStored(const QVariant &a, const QVariant &b);

// A table or column name quoted for SQL.
QString quoteName(const QString &name);

// The first table after FROM at the outer level of a select.
QString firstTableOf(const QString &sql);

class RowSource; // dataset_read.cpp

struct Dataset::Private {
    Dataset *q = nullptr;
    Connection *conn = nullptr;
    QString name, sql, lastError;
    QVariantList params;

    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Field>> retired; // fields a re-read query no longer has
    // Lower-case name -> first field of it; emptied whenever the fields
    // change and rebuilt by the next look-up.
    mutable QHash<QString, int> fieldIndex;
    // The field a name's characters (a literal, mostly) found last; a hit is
    // taken only when that field's name still equals the name.
    mutable std::unordered_map<const char *, int> literalIndex;
    std::unique_ptr<Field> nullField;

    // Read rows and their values (declared before the rows, which it outlives).
    RowStore store;
    std::vector<RowPtr> rows; // read order
    std::vector<Row *> view;  // visible order
    int cur = -1;
    bool bof = true, eof = true;
    DatasetState state = DatasetState::Inactive;
    bool active = false;

    Values buffer; // the record being edited or inserted (on the heap)
    Row *editRow = nullptr;
    bool modified = false;

    QString filterText;
    std::unique_ptr<FilterExpr> filterExpr;
    bool filterBound = false;
    bool filterTried = false; // bound (or failed to) for the current fields
    std::function<bool(const Dataset &)> filterFn;
    bool filtered = false;

    QString sortText;
    std::vector<std::pair<int, bool>> sortKeys; // field index, descending

    bool cached = true;
    WriteRights rights;
    int bypass = 0; // RightsBypass scopes open
    QString updateTable;
    QStringList keyFields;

    std::map<int, std::shared_ptr<Listener>> listeners;
    // Listeners bound to a context object: its destroyed() removes them.
    std::map<int, QMetaObject::Connection> contextBindings;
    int nextListener = 1;
    int disabled = 0;
    bool reopenedWhileDisabled = false; // opened or closed with the controls off

    qint64 nextRowId = 1;
    // Bookmark -> position in view, built on the second look-up after a
    // change: a loop that deletes and returns to a bookmark pays one scan,
    // not a rebuilt index of every row, per turn.
    mutable std::unordered_map<qint64, int> pos;
    mutable bool posValid = false;
    mutable bool scannedSinceChange = false;

    // While set, fields read (and calculated fields write) these values:
    // onCalcFields and the filter function see one row at a time.
    Values *override = nullptr;
    bool inCalc = false;
    quint64 generation = 0;
    // The stored versions of the rows held (keepStoredVersions()).
    struct KeptVersions {
        QString sql;
        QVariantList params;
        qint64 count = 0;
        QString versions;
    };
    std::optional<KeptVersions> keptVersions;
    // setReadsVersions(): the count and sorted versions of the rows the last
    // read gave, while they are the rows held.
    bool readsVersions = false;
    std::optional<std::pair<qint64, QString>> versionsRead;
    // storedVersionsRead()'s statements for the last `sql` it was asked of
    // (empty: no plain statement of one table), without and with the hold:
    // a list asks the same statement at every check.
    struct VersionsStatement {
        QString sql;
        QString free, held;
    };
    mutable std::optional<VersionsStatement> versionsStatement;

    struct LookupCache {
        quint64 generation = ~quint64(0);
        const Dataset *source = nullptr;
        QHash<QString, const Row *> byKey;
    };
    mutable std::unordered_map<const Field *, LookupCache> lookupCaches;

    std::shared_ptr<int> alive = std::make_shared<int>(0);

    // Paging by key (setKeyPaging): whether the last page came back full,
    // the key values of the last row read, the rows a fetch appended.
    QStringList pageKeys;
    int pageSize = 250;
    bool morePages = false;
    QVariantList lastKey;
    int appended = 0;

    // The statement of a page: the query's rows after the last key read
    // (`after`), in key order, at most `limit` (0: all); the query itself
    // when not paged.
    QString pageSql(bool after, int limit) const;
    // After a page of `read` rows (`limit` asked, 0: all): whether more
    // follow and the last row's key.
    void pageRead(size_t read, int limit);
    // Appends the page after the last key (at most `limit` rows, 0: all)
    // and tells it; the rows added.
    int fetchPage(int limit);
    // Runs `text` and hands its result to `read`: straight from SQLite or
    // through libpq, else (or should that not be taken) through the Qt driver.
    bool runQuery(const QString &text, const QVariantList &values, bool (Private::*read)(RowSource &));
    // After a read: its failure told, else the columns' tables named.
    bool readEnded(bool ok, const QSqlError &failure, const std::vector<quint32> &tables,
                   bool (Private::*read)(RowSource &));
    // Reads the fields and rows of a query's result (dataset_read.cpp);
    // false when the source failed part way (nothing kept).
    bool readRows(RowSource &source);
    // Appends a further page's rows to those read, in the fields' types;
    // false when the source failed part way (nothing kept).
    bool appendRows(RowSource &source);
    // The source's rows into `into`, carved from `in`; false when it failed
    // part way.
    bool takeRows(RowSource &source, RowStore &in, std::vector<RowPtr> &into);
    // The rows refreshRows() reads, in a store of their own until they take
    // the place of the rows held.
    struct FreshRows {
        RowStore store; // outlives the rows carved from it
        std::vector<RowPtr> rows;
        bool otherColumns = false; // the query's columns are no longer the fields
    };
    std::unique_ptr<FreshRows> fresh;
    // The query's rows into `fresh`, in the fields' types (none when its
    // columns are not the data fields); false when the source failed part way.
    bool readFresh(RowSource &source);
    // `read` holds the rows held, value for value (data fields) and in order.
    bool sameRows(const std::vector<RowPtr> &read) const;
    std::optional<RowsCheck> digestCheck(const std::vector<const Values *> &held, const QString &sql,
                                         const QVariantList &params, bool hold, const QStringList &leftOut,
                                         bool exact) const;
    std::optional<bool> storedDigestMatches(const std::vector<const Values *> &held, const QString &sql,
                                            const QVariantList &params, bool hold, const QStringList &leftOut,
                                            bool exact) const;
    std::vector<const Values *> rowsAsRead(bool currentOnly) const;
    // No row left: the store's chunks go.
    void clearRows();
    // Browse state on the rows read, then afterOpen and the listeners.
    bool opened();

    bool editing() const { return state == DatasetState::Edit || state == DatasetState::Insert; }

    // Write rights: only a dataset that reads or writes a table is held to them.
    bool gated() const { return bypass == 0 && (!sql.isEmpty() || !updateTable.isEmpty()); }
    bool mayAdd() const { return !gated() || rights.add; }
    // A row not yet in the database changes under the add right.
    bool mayChange(const Row *row) const
    {
        return !gated() || (row->status == RowStatus::Inserted ? rights.add : rights.save);
    }
    bool mayRemove(const Row *row) const { return !gated() || row->status == RowStatus::Inserted || rights.remove; }
    // The pending change of a row, as a write would make it.
    bool mayWrite(const Row *row) const { return row->deleted ? mayRemove(row) : mayChange(row); }
    bool refused()
    {
        lastError = QStringLiteral("沒有權限!");
        return false;
    }

    // "dataset goods" in messages, or "dataset" when it has no name.
    QString label() const { return name.isEmpty() ? QStringLiteral("dataset") : QStringLiteral("dataset ") + name; }

    Values *currentValues()
    {
        if (override)
            return override;
        if (editing())
            return &buffer;
        if (cur >= 0 && cur < int(view.size()))
            return &view[cur]->values;
        return nullptr;
    }

    /// The id of the row shown as current; -1 when there is none.
    qint64 currentRowId() const { return (cur >= 0 && cur < int(view.size())) ? view[cur]->id : -1; }

    void notify(DatasetChange change, Field *field = nullptr);

    void scrolled();

    void viewChanged();

    // The position of a row in view, or -1 when it is not visible.
    int positionOf(qint64 id) const;

    int indexOf(const QString &fieldName) const;
    int indexOf(QLatin1StringView fieldName) const;

    bool hasCalc() const;

    void calc(Values &values);

    void calcAll();

    bool accepts(Row *row);

    bool bindFilter();

    // A field's value in one row; a lookup field is looked up for that row.
    QVariant valueIn(Row *row, int index);

    void sortView();

    // The sort text's columns as field indexes (again after each open, since
    // a re-read query may order its columns differently).
    void resolveSort();

    // Rebuilds the visible rows; keeps the current row when it stays visible.
    void rebuildView();
    /// The view anew, on the row of id `keep` when it is still shown.
    void rebuildView(qint64 keep);

    // Leaves edit or insert state before moving: a changed record is
    // posted, an unchanged one cancelled. False when the post was refused.
    bool checkBrowseMode();

    void removeFromRows(Row *row);

    void setState(DatasetState s);

    Field *newField(const QString &n, FieldType type, FieldKind kind);

    // --- writing
    struct TableMeta {
        QString table;
        QHash<QString, QString> columns; // lower name -> name as reported
        QHash<QString, QString> types;   // lower name -> declared type
        QStringList keys;                // field names
        bool rowId = false;
    };

    bool tableMeta(TableMeta *meta, bool needKeys);

    // Whether a field is written to the table, and the column it goes to.
    QString columnFor(const TableMeta &meta, const Field *f) const;

    QVariant bindValue(const TableMeta &meta, const QString &column, const QVariant &v) const;

    bool whereKeys(const TableMeta &meta, const Values &values, QString *where, QVariantList *binds);

    bool writeDelete(const TableMeta &meta, Row *row);

    bool writeUpdate(const TableMeta &meta, Row *row);

    // What a batch of this dataset writes, worked out by the first batch and
    // kept while the fields, the connection, the statement, the update table
    // and the keys stay: the table's columns, the written fields and the
    // insert statement of each set of columns a row fills.
    struct InsertColumn {
        int field = 0;
        QString column; // quoted
        bool text = false;
        QString arrayType; // the server's array cast of the column ("text[]"), empty when none fits
    };
    struct WritePlan {
        TableMeta meta;
        bool withKeys = false;
        std::vector<InsertColumn> inserts;
        QHash<QByteArray, QString> insertSql; // columns written (one byte each) -> statement
        QHash<QByteArray, QString> unnestSql; // the same, many rows as one array per column (server)
    };
    std::unique_ptr<WritePlan> writePlan;
    WritePlan *planWrites(bool needKeys);
    // The fields, or how they are written, changed.
    void fieldsChanged()
    {
        fieldIndex.clear();
        literalIndex.clear();
        writePlan.reset();
        checkStatements.clear();
    }
    // The digest checks' statements made for these fields, by what they
    // check (see digestCheck()).
    mutable QHash<QString, QString> checkStatements;

    // One row's insert: which planned columns it writes (one byte each)
    // and their values.
    struct InsertValues {
        QByteArray written;
        QVariantList binds;
    };
    InsertValues insertValues(const WritePlan &plan, const Row *row) const;
    const QString &insertSql(WritePlan &plan, const QByteArray &written);
    // INSERT .. SELECT FROM unnest(one array per column): the server parses
    // one short statement for any number of rows; empty when a written
    // column has no array cast (bytea, types of its own).
    const QString &unnestSql(WritePlan &plan, const QByteArray &written);
    void keepEmptyTexts(const WritePlan &plan, Row *row) const;
    // Why an insert failed, naming the row (by its place among the new
    // rows and its key) when it is known.
    QString insertFailed(const TableMeta &meta, const QString &error, const Row *row = nullptr,
                         size_t position = 0) const;
    bool writeInsert(WritePlan &plan, Row *row, size_t position);
    // One statement for the rows [at, end) of one shape, and its binds.
    QString insertRunSql(WritePlan &plan, const std::vector<InsertValues> &values, size_t at, size_t end,
                         QVariantList *binds);
    bool writeInsertRun(WritePlan &plan, const std::vector<Row *> &rows, const std::vector<InsertValues> &values,
                        size_t at, size_t end, DirectStatements *statements);
    // The rows' inserts: rows of one shape go many in one statement, within
    // the engine's bound-value limit, their row ids coming back in order.
    bool writeInserts(WritePlan &plan, const std::vector<Row *> &rows);

    // Writes the given rows' pending changes in one (possibly nested)
    // transaction: deletes, then updates, then inserts.
    bool writeRows(const std::vector<Row *> &list);

    void acceptRow(Row *row);

    std::vector<Row *> pendingRows() const;

    // Runs `accept` once the caller's transaction (if any) has committed,
    // unless this dataset is gone by then.
    void acceptWhenCommitted(Connection &connection, const std::function<void()> &accept);

    bool startInsert(bool append);

    QVariant lookupValue(const Field &f);
};

} // namespace qdb
