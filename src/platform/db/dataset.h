#pragma once

#include "platform/db/connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QObject;

namespace qdb {

class Dataset;
class Field;
enum class DatasetChange;

/// What data-aware controls are told about a dataset's changes.
using Listener = std::function<void(Dataset &, DatasetChange, Field *)>;

/// A listener's registration, removed when this object goes (or on reset()).
/// Move-only; inert when the dataset was destroyed first.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    ~Subscription();
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;

    /// Removes the listener now; the subscription becomes empty.
    void reset();
    /// True while the listener is registered with a living dataset.
    bool isActive() const;

private:
    friend class Dataset;
    Subscription(Dataset *dataset, std::weak_ptr<int> alive, int id);
    Dataset *m_dataset = nullptr;
    std::weak_ptr<int> m_alive;
    int m_id = 0;
};

enum class FieldType { String, Integer, Float, Boolean, Blob };
enum class FieldKind { Data, Calculated, Lookup };

/// How the database keeps a value written to a data field's column, as its
/// read told: as the field holds it (texts, whole numbers, doubles on either
/// engine), rounded to a decimal column's scale (PostgreSQL's numeric of a
/// scale), or in a way the data layer does not foresee.
enum class StoredForm { AsHeld, Rounded, Unforeseen };

/// A column of a dataset. Reads and writes go to the dataset's current
/// record; writes outside edit or insert state are refused (false).
class Field {
public:
    QString name() const { return m_name; }
    FieldType type() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    int index() const { return m_index; }
    Dataset &dataset() const { return *m_dataset; }

    QVariant value() const;
    bool isNull() const;      // null, or empty text
    QString asString() const; // "" for null
    double asDouble() const;  // 0 for null or not a number
    qint64 asInteger() const;
    bool asBoolean() const;
    QByteArray asBytes() const;

    /// Sets the value directly (no onSetText); runs onValidate then onChange.
    bool setValue(const QVariant &value);
    bool setAsString(const QString &text) { return setValue(text); }
    bool setAsDouble(double v) { return setValue(v); }
    bool setAsInteger(qint64 v) { return setValue(v); }
    void clear() { setValue(QVariant()); }

    /// The text a control shows: the display format applied, or onGetText.
    QString displayText() const;
    /// What a control writes: onSetText decides when set (it may refuse by
    /// returning false and leave the value as it was), else the text is
    /// converted to the field's type.
    bool setText(const QString &text);

    // Presentation, read by grids and data-aware controls.
    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int chars) { m_displayWidth = chars; }
    QString displayFormat() const { return m_displayFormat; }
    /// A number pattern such as "#,##0.00" or "0.0000" (see formatFloat).
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    QString editMask() const { return m_editMask; }
    void setEditMask(const QString &mask) { m_editMask = mask; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }

    /// Field events. onSetText returns false to refuse the typed text;
    /// onValidate returns false to refuse a new value (the old one stays).
    std::function<void(Field &)> onChange;
    std::function<bool(Field &, const QString &)> onSetText;
    std::function<QString(const Field &)> onGetText;
    std::function<bool(Field &, const QVariant &newValue)> onValidate;

    // Lookup fields: value = lookupDataset row where lookupKeyField ==
    // this dataset's keyField, column resultField.
    QString lookupKeyFieldOwn;
    Dataset *lookupDataset = nullptr;
    QString lookupKeyField;
    QString lookupResultField;

private:
    friend class Dataset;
    Dataset *m_dataset = nullptr;
    QString m_name;
    QString m_label;
    FieldType m_type = FieldType::String;
    FieldKind m_kind = FieldKind::Data;
    int m_index = -1;
    int m_displayWidth = 0;
    int m_size = 0;
    QString m_displayFormat;
    QString m_editMask;
    QString m_origin; // the table a data column was read from, when known
    StoredForm m_stored = StoredForm::Unforeseen;
    int m_scale = 0;          // the decimal places a Rounded column keeps
    quint32 m_serverType = 0; // PostgreSQL's type of the column read (its oid)
    bool m_visible = true;
    bool m_readOnly = false;
};

/// A row's identity inside one dataset; stays valid across sort and
/// filter changes until the row is deleted or the dataset re-read.
using Bookmark = qint64;
constexpr Bookmark InvalidBookmark = -1;

enum class DatasetState { Inactive, Browse, Edit, Insert };

/// What changed, for data-aware controls listening to a dataset.
enum class DatasetChange {
    Opened, // structure and rows new
    Closed,
    Scrolled,     // current record moved
    StateChanged, // browse/edit/insert
    FieldChanged, // one field of the current record; `field` says which
    RowsChanged   // rows added, removed, re-sorted or re-filtered
};

/// A check of stored rows against rows held, made to run alone or joined
/// with others into one statement: `sql` with `params` gives one row of two
/// columns, the count and the digest of the rows stored now, which
/// matches() sets against those of the rows held.
struct RowsCheck {
    QString sql;
    QVariantList params;
    qint64 count = 0;
    QVariant digest;
    bool matches(const QVariant &storedCount, const QVariant &storedDigest) const;
};

/// What a dataset may write: the rights of the window that shows it for its
/// program, handed down by the window. A dataset read from a table refuses,
/// with lastError() "沒有權限!": a new row (append, insert, typing into an
/// empty list) without `add`; an edit of a stored row without `save` (a new
/// row not yet written edits under `add`); deleting a stored row without
/// `remove`; and a write of pending changes these forbid. A dataset made in
/// memory (createDataset) writes nowhere and refuses nothing.
struct WriteRights {
    bool add = true, save = true, remove = true;
    static WriteRights none() { return {false, false, false}; }
    bool operator==(const WriteRights &) const = default;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // the row's text starts with the value
};

/// Rows held in memory, read by a query and written back by batch update.
///
/// Batch updates: post() and remove() change memory only; writeBatch()
/// writes the pending inserts, updates and deletes of the update table by
/// key; acceptBatch() forgets them once the caller's transaction has
/// committed. updateBatch() does all three for one dataset inside its own
/// (possibly nested) transaction. On a failed write nothing is forgotten,
/// so the window can correct and save again. Rows are written by key: the
/// key fields given, else the table's primary key, else the hidden row id
/// column `qrowid` of tables without a natural key.
class Dataset {
public:
    explicit Dataset(Connection *connection = nullptr);
    virtual ~Dataset();
    Dataset(const Dataset &) = delete;
    Dataset &operator=(const Dataset &) = delete;

    void setConnection(Connection *connection);
    Connection *connection() const;
    void setName(const QString &name); // for messages and report sources
    QString name() const;

    // --- the query
    void setSql(const QString &sql);
    QString sql() const;
    /// Values for the `?` placeholders, in order.
    void setParams(const QVariantList &values);
    QVariantList params() const;

    bool open(); // runs the query; false with lastError()
    void close();
    bool requery(); // re-runs; keeps the record number where it can
    /// Reads the query's rows again and takes them in place of the rows
    /// held, keeping the fields and what controls laid out for them: they
    /// are told the rows changed (RowsChanged, then the current record, the
    /// first), not that the dataset opened. Rows read as they are held
    /// (value for value, in order) leave everything as it was, nothing told;
    /// `changed` says which it was. Refused while a row is edited or changes
    /// wait to be written; false with lastError() when the read fails or the
    /// query's columns are no longer the fields (the rows held then stay).
    bool refreshRows(bool *changed = nullptr);
    /// Whether the rows `sql` selects with `params` (the dataset's own
    /// query, in any order) are, as stored now, the rows held: the database
    /// digests its rows, which is set against the same digest of the rows
    /// held, so no row is read. A null and an empty text count as one, and
    /// so do a whole number kept as an integer or as a real. nullopt where
    /// it cannot tell: while changes wait to be written, for a value not in
    /// its field's form, or when the statement fails.
    std::optional<bool> holdsStoredRows(const QString &sql, const QVariantList &params) const;
    /// Whether the rows `sql` selects with `params` are, as stored now, the
    /// rows this dataset read: as they were before the changes waiting to
    /// be written (a changed row as read, a removed one counted, one added
    /// left out). Set by the digest of holdsStoredRows(), and where the
    /// digests differ value by value, in any order, a null and an empty text
    /// alike, numbers by their value. `hold`: inside a transaction the rows
    /// stay held till it ends (PostgreSQL locks them; SQLite's transaction
    /// holds the file). nullopt when the statement fails or rows remain to
    /// be read. `currentOnly`: the current record alone (a header the
    /// dataset holds beside others it showed before).
    /// `leftOut`: data fields this decision leaves out (stamps another
    /// window writes that this one neither edits nor works a figure from).
    std::optional<bool> storesRowsAsRead(const QString &sql, const QVariantList &params, bool hold,
                                         bool currentOnly = false, const QStringList &leftOut = {}) const;
    /// The digest check storesRowsAsRead() makes first, as a statement to
    /// run alone or beside others in one (see RowsCheck); nullopt for a
    /// value not in its field's form or while rows remain to be read.
    std::optional<RowsCheck> rowsAsReadCheck(const QString &sql, const QVariantList &params, bool hold,
                                             bool currentOnly = false, const QStringList &leftOut = {}) const;
    /// On PostgreSQL, for rows read by a plain statement of one table
    /// ("select * from <table> where ..."): the statement, to run alone or
    /// beside others, giving the count of the rows `sql` selects as stored
    /// and their versions (the writing transaction of each, `xmin`), held
    /// for update with `hold`; nullopt elsewhere. A version changes with
    /// every write of a row and never comes back, so versions equal to
    /// those kept (keepStoredVersions()) tell rows unchanged without a
    /// value sent.
    std::optional<RowsCheck> storedVersionsRead(const QString &sql, const QVariantList &params, bool hold) const;
    /// Keeps the versions a storedVersionsRead() of `sql` gave as the last
    /// statement of the transaction that wrote the rows held, read after
    /// that transaction committed: the rows held are those versions. Kept
    /// till rows are read, written or accepted (acceptBatch()) again;
    /// nothing is kept when `count` is not the number of rows held.
    /// Knowledge of the stored rows, not of the rows held: const.
    void keepStoredVersions(const QString &sql, const QVariantList &params, const QVariant &count,
                            const QVariant &versions) const;
    /// On PostgreSQL, with `read`: a whole read of a plain statement of one
    /// table ("select [top N] * from <table> where ...", in any order) reads
    /// its rows' versions too, in the same statement and without a field, so
    /// they are the versions of exactly the rows read (keepVersionsRead()).
    /// Off unless set; nothing on SQLite.
    void setReadsVersions(bool read);
    /// Keeps, as keepStoredVersions() does, the versions read with the rows
    /// held (setReadsVersions()), for `sql` with `params`: a statement that
    /// selects those very rows as stored (the read's without its order; a
    /// row's key). False, nothing kept, when none were read with them (a
    /// read through the Qt driver, a page of the rows, a write since).
    bool keepVersionsRead(const QString &sql, const QVariantList &params) const;
    /// Whether versions are kept for versionsAsReadCheck().
    bool keepsVersions() const;
    /// The count and versions kept for `sql` with `params` (as
    /// keepStoredVersions() took them); nullopt when none are kept for it.
    std::optional<std::pair<qint64, QString>> keptVersions(const QString &sql, const QVariantList &params) const;
    /// The check of the rows as read by the versions kept for `sql`
    /// (storedVersionsRead() with `hold`, matching as RowsCheck does);
    /// nullopt when none are kept. A mismatch only says a version moved:
    /// the values may still be those read (storesRowsAsRead()).
    std::optional<RowsCheck> versionsAsReadCheck(const QString &sql, const QVariantList &params, bool hold,
                                                 bool currentOnly = false) const;
    /// After the rows held were written and accepted: each takes the form a
    /// read would give it (on PostgreSQL a number rounded to its numeric
    /// column's scale), so the rows held are those stored without a read;
    /// controls are told when a value changed. False, nothing changed, while
    /// changes wait to be written or where a column keeps its values in a
    /// way not foreseen (then ask holdsStoredRows()).
    bool takeStoredForm();
    bool isActive() const;
    QString lastError() const;

    // --- reading a page at a time. A list of many rows reads only what is
    // looked at: open() reads the first page of the query in the order of
    // its key fields, fetchMore() the rows after the last one read. Each
    // page is a statement of its own, run to its end at once, so no read
    // stays open between pages (another clerk's save is never held up).
    /// Pages by `keys`: fields of the query, ascending, whose values taken
    /// together are unique and never null. The query is given without an
    /// order (the keys give it); empty keys read every row at open().
    void setKeyPaging(const QStringList &keys);
    QStringList pageKeys() const;
    /// Rows a page reads (250 unless set).
    void setPageSize(int rows);
    int pageSize() const;
    /// A paged dataset whose last page came back full.
    bool canFetchMore() const;
    /// Reads the next page after the last row read; the rows added (0 at
    /// the end, or on a failure, with lastError()). next() past the last
    /// row read and last() fetch too; a filter and a sort apply to the rows
    /// read.
    int fetchMore();
    /// Reads every row not yet read, in one statement; false with lastError().
    bool fetchAll();
    /// While the RowsChanged that a fetch tells is told: the rows it added
    /// at the end of the visible rows (no sort or filter moved any); else 0.
    int appendedRows() const;

    /// A dataset without a query: define fields, then createDataset().
    Field &defineField(const QString &name, FieldType type, int size = 0);
    void createDataset();

    // --- fields
    int fieldCount() const;
    Field &field(int index) const;
    Field *findField(const QString &name) const; // case-insensitive
    /// The same for a name in a literal: no text is built once the name was
    /// looked up (saves and imports look fields up for every row).
    Field *findField(QLatin1StringView name) const;
    /// Case-insensitive; an unknown name is a programming error: it is
    /// reported as critical in the "quelt.db" category (the test programs
    /// fail on it) and a detached null field, which takes no value, is returned.
    Field &fieldByName(const QString &name) const;
    Field &fieldByName(QLatin1StringView name) const;
    QStringList fieldNames() const;
    /// Calculated fields are filled by onCalcFields for every row shown.
    Field &addCalculatedField(const QString &name, FieldType type);
    Field &addLookupField(const QString &name, FieldType type, const QString &keyField, Dataset *lookupDataset,
                          const QString &lookupKeyField, const QString &lookupResultField);

    // --- navigation over the visible (filtered, sorted) rows. So that loops
    // read naturally, first() sets bof() and last() sets eof(); next() past
    // the last row sets eof(). Moving posts a changed edit (else cancels it).
    int recordCount() const;
    bool isEmpty() const;
    int recNo() const; // 1-based; 0 when empty
    bool setRecNo(int recNo);
    bool bof() const;
    bool eof() const;
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    /// Leaves edit or insert state as a move does, then goes to the first
    /// visible row whose fields hold the values; false when none does.
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark bookmark);
    bool bookmarkValid(Bookmark bookmark) const;
    /// The value of a field in another visible row without moving.
    QVariant valueAt(int recNo, const QString &fieldName) const;

    // --- editing
    DatasetState state() const;
    bool isEditing() const; // edit or insert
    bool append();          // new row at the end
    /// True when a new row runs no handler but onNewRecord: cached updates,
    /// no calculated or looked-up field, no field or row event. appendRow()
    /// then gives the row that append(), setting every field and post()
    /// would (shown where it was added, as a posted row, whatever the filter).
    bool takesWholeRows() const;
    /// A new row at the end holding `values` (one a field, in field order,
    /// each converted to its field's type as setValue() would), posted at
    /// once and without onNewRecord: for writers that hand over whole rows
    /// (see takesWholeRows()). False as append() would be, or when a value
    /// does not fit its field.
    bool appendRow(std::vector<QVariant> values);
    bool insert(); // new row before the current one
    bool edit();
    bool post();
    void cancel();
    bool remove();         // deletes the current row
    bool modified() const; // the current edit changed a field
    /// Leaves edit or insert state as a move away does: a changed row is
    /// posted, a new row nothing was typed into dropped, an unchanged one
    /// left; false when the post was refused.
    bool finishEdit();

    // --- write rights (see WriteRights); everything until restricted
    void setWriteRights(const WriteRights &rights);
    WriteRights writeRights() const;
    /// A new row may be started.
    bool canAppend() const;
    /// The current row may be changed: a stored one under `save`, a new one
    /// under `add`; an empty dataset as canAppend().
    bool canModify() const;
    /// The same for a visible row (1-based) without moving to it.
    bool canModifyAt(int recNo) const;
    /// The current row may be deleted (a new row not yet written always).
    bool canRemove() const;

    // --- filter and sort
    /// An expression such as "item_q > 0", "cus_no like 'A%' and cus_type = 'C'",
    /// with = <> < > <= >= like, and, or, not, parentheses, quoted texts and
    /// numbers. Applied while filtered() is on. False when it cannot be parsed.
    bool setFilter(const QString &expression);
    QString filter() const;
    void setFilterFunction(std::function<bool(const Dataset &)> accept);
    void setFiltered(bool on);
    bool filtered() const;
    /// "col [asc|desc], ..." over the rows in memory; empty restores read order.
    void setSort(const QString &sort);
    QString sort() const;

    // --- batch updates
    void setCachedUpdates(bool cached); // false: post/remove write at once
    bool cachedUpdates() const;
    void setUpdateTable(const QString &table); // default: first table after FROM
    QString updateTable() const;
    void setKeyFields(const QStringList &fields);
    QStringList keyFields() const;
    bool hasPendingChanges() const;
    bool writeBatch();
    void acceptBatch();
    bool updateBatch();
    void cancelBatch(); // back to the rows as read

    // --- events. before* handlers return false to abort the action silently.
    std::function<void(Dataset &)> afterOpen;
    std::function<void(Dataset &)> afterClose;
    std::function<void(Dataset &)> afterScroll;
    std::function<void(Dataset &)> onNewRecord;
    std::function<bool(Dataset &)> beforeInsert;
    std::function<void(Dataset &)> afterInsert;
    std::function<bool(Dataset &)> beforeEdit;
    std::function<void(Dataset &)> afterEdit;
    std::function<bool(Dataset &)> beforePost;
    std::function<void(Dataset &)> afterPost;
    std::function<bool(Dataset &)> beforeDelete;
    std::function<void(Dataset &)> afterDelete;
    std::function<void(Dataset &)> afterCancel;
    std::function<void(Dataset &)> onCalcFields;

    /// Data-aware controls listen here. The listener stays until the
    /// returned subscription goes.
    [[nodiscard]] Subscription subscribe(Listener listener);
    /// The listener stays until `context` is destroyed (or removeListener).
    /// Returns an id for removeListener.
    int addListener(QObject *context, Listener listener);
    /// Returns an id for removeListener; the caller must remove it before
    /// whatever the listener touches goes (prefer subscribe()).
    int addListener(Listener listener);
    /// Safe with an unknown or already removed id. A listener removed while
    /// a change is being told is not called any more.
    void removeListener(int id);
    /// While disabled, listeners and afterScroll are not called; enabling
    /// sends one Opened-like refresh.
    void disableControls();
    void enableControls();
    /// Enables them after changes to the rows alone (values, rows added or
    /// taken away, another current record): they are told RowsChanged, then
    /// the current record (afterScroll, Scrolled), as after a re-filter, and
    /// keep what they had laid out. A dataset opened meanwhile is told
    /// Opened, then its current record; one closed, Closed.
    void enableControlsAfterRowChanges();
    bool controlsDisabled() const;

private:
    friend class Field;
    friend class RightsBypass;
    friend bool updateBatches(Connection &, const std::vector<Dataset *> &, QString *);
    struct Private;
    std::unique_ptr<Private> d;
};

/// Lifts a dataset's write rights for one scope: a write its caller allows
/// under a right of its own (an approval, under the approve right).
class [[nodiscard]] RightsBypass {
public:
    explicit RightsBypass(Dataset &dataset);
    ~RightsBypass();
    RightsBypass(const RightsBypass &) = delete;
    RightsBypass &operator=(const RightsBypass &) = delete;

private:
    Dataset &m_dataset;
};

/// Writes several datasets' pending changes in the order given inside one
/// transaction; accepts them all only after the commit. On failure nothing
/// is written, every dataset keeps its pending changes and `error` says why.
bool updateBatches(Connection &connection, const std::vector<Dataset *> &datasets, QString *error = nullptr);

} // namespace qdb
