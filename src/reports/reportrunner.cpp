/*
 * Holds the helpers that report runs share. ScratchRows writes and deletes rows of one scratch
 * table, each row tagged with this login's company, user and computer, plus the report key when
 * there is one. The condition and the values it builds come out in the same order, so they bind
 * together. Free functions add optional range, equality and prefix conditions to a select. Others
 * open or fill datasets and read a print's keyed sources once, then link them.
 */
#include "reports/reportrunner.h"

#include "common/loginowner.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/keyedrows.h"

namespace quelt {
namespace {

// The rows in one insert are this count divided by the values per row. For example, 4 owner values
// and 6 columns give 400 rows per statement.
constexpr int ValuesPerStatement = 4000; // well under every engine's limit of bound values

} // namespace

ScratchRows::ScratchRows(qdb::Connection &db, const QString &table, const QString &key)
    : m_db(db), m_table(table), m_key(key)
{}

// `prefix` qualifies the fields with a table alias such as "r.". The key adds the type test last,
// which matches where ownerValues() appends it.
QString ScratchRows::ownerCondition(const QString &prefix) const
{
    return QStringLiteral("%1comp = ? and %1account = ? and %1login_host = ?").arg(prefix)
           + (m_key.isEmpty() ? QString() : QStringLiteral(" and %1type = ?").arg(prefix));
}

QVariantList ScratchRows::ownerValues() const
{
    QVariantList values = loginOwnerValues();
    if (!m_key.isEmpty())
        values << m_key;
    return values;
}

bool ScratchRows::clear()
{
    return m_db.exec(QStringLiteral("delete from %1 where %2").arg(m_table, ownerCondition()), ownerValues());
}

// The owner fields come first in the insert, so each tuple's values start with ownerValues().
QString ScratchRows::insertHead(const QStringList &columns) const
{
    return QStringLiteral("insert into %1 (comp, account, login_host%2, %3)")
        .arg(m_table, m_key.isEmpty() ? QString() : QStringLiteral(", type"), columns.join(u", "));
}

// An empty `rows` sends no statement and returns true. A row shorter than `columns` binds empty
// texts for the missing values, and entries past the columns are ignored. The loop stops at the
// first failing statement and sends no later ones.
bool ScratchRows::append(const QStringList &columns, const std::vector<QStringList> &rows)
{
    const QString head = insertHead(columns) + QStringLiteral(" values ");
    const QVariantList owner = ownerValues();
    // One tuple has a placeholder for each owner value and each column. For example, 4 owner
    // values and 3 columns give "(?, ?, ?, ?, ?, ?, ?)".
    const QString one = u'(' + QStringLiteral("?, ").repeated(owner.size()) + QStringLiteral("?")
                        + QStringLiteral(", ?").repeated(columns.size() - 1) + u')';
    const size_t perStatement = size_t(ValuesPerStatement / (owner.size() + columns.size()));
    for (size_t at = 0; at < rows.size(); at += perStatement) {
        const size_t end = std::min(rows.size(), at + perStatement);
        QStringList tuples;
        QVariantList values;
        for (size_t r = at; r < end; ++r) {
            tuples << one;
            values << owner;
            for (int c = 0; c < columns.size(); ++c)
                values << rows[r].value(c);
        }
        if (!m_db.exec(head + tuples.join(u", "), values, qdb::Prepare::Reuse))
            return false;
    }
    return true;
}

// The owner values come first in the select list as bound literals, and then the caller's values
// for the placeholders in `fromWhere`.
bool ScratchRows::appendSelected(const QStringList &columns, const QString &selectList, const QString &fromWhere,
                                 const QVariantList &values)
{
    const QVariantList owner = ownerValues();
    return m_db.exec(insertHead(columns) + QStringLiteral(" select ") + QStringLiteral("?, ").repeated(owner.size())
                         + selectList + u' ' + fromWhere,
                     owner + values, qdb::Prepare::ForValues);
}

QString ScratchRows::lastError() const
{
    return m_db.lastError();
}

// Gives 2.5 as "2.5" and 3.0 as "3". Values with more than 15 integer digits switch to exponent
// form.
QString plainNumber(double value)
{
    return QString::number(value, 'g', 15);
}

// Whole values pass through bigint so that 3.0 reads "3" rather than "3.0". Other values keep the
// engine's own text.
QString plainNumberSql(const QString &column)
{
    return QStringLiteral("case when %1 = round(%1) then cast(cast(%1 as bigint) as text) else cast(%1 as text) end")
        .arg(column);
}

// A failed open comes back as a refusal carrying the dataset's error, and the dataset is then
// released.
Expected<std::unique_ptr<qdb::Dataset>> openRows(qdb::Connection &db, const QString &name, const QString &sql,
                                                 const QVariantList &values)
{
    auto rows = std::make_unique<qdb::Dataset>(&db);
    rows->setName(name);
    rows->setSql(sql);
    rows->setParams(values);
    if (!rows->open())
        return Result::refused(rows->lastError());
    return rows;
}

// Each non-empty field gives exactly one value, so the count of bound `?`s stays right even before
// the rows open or when they hold none.
QVariantList keptValues(const QString &keptOn, const qdb::Dataset *rows)
{
    QVariantList values;
    for (const QString &field : keptOn.split(u';', Qt::SkipEmptyParts))
        values << (rows && rows->isActive() && !rows->isEmpty() ? rows->fieldByName(field).value()
                                                                : QVariant(QString()));
    return values;
}

// The first pass reads every once-read source before any linking, so the second pass can find a
// named source whatever its place in the list. A link to a name that was not read, or from a
// source that was not read itself, refuses the whole read.
Expected<std::map<QString, std::shared_ptr<qrep::KeyedRows>>>
readKeyedSources(qdb::Connection &db, const std::vector<ReportResult::PrintSource> &sources)
{
    std::map<QString, std::shared_ptr<qrep::KeyedRows>> read;
    for (const ReportResult::PrintSource &source : sources) {
        if (!source.readOnce())
            continue;
        auto rows = std::make_shared<qrep::KeyedRows>();
        if (!rows->read(db, source.sql, source.values, source.eachRow)
            || !rows->keyBy(source.keys.split(u';', Qt::SkipEmptyParts)))
            return Result::refused(rows->lastError());
        read[source.name] = std::move(rows);
    }
    const auto named = [&read](const QString &name) {
        const auto found = read.find(name);
        return found == read.end() ? nullptr : found->second;
    };
    for (const ReportResult::PrintSource &source : sources) {
        const std::shared_ptr<qrep::KeyedRows> rows = named(source.name);
        for (const QString &other : {source.rowPerKeyOf, source.detailOf})
            if (!other.isEmpty() && (!rows || !named(other)))
                return Result::refused(QStringLiteral("資料來源 %1 不存在").arg(other));
        if (!source.rowPerKeyOf.isEmpty())
            rows->rowForEachKeyOf(named(source.rowPerKeyOf), source.missing);
        if (!source.detailOf.isEmpty())
            named(source.detailOf)->addDetail(rows);
    }
    return read;
}

// Closing first lets the new statement, values and paging take effect on the next open.
Result reopen(qdb::Dataset &rows, const QString &sql, const QVariantList &values, const QStringList &pageKeys)
{
    rows.close();
    rows.setKeyPaging(pageKeys);
    rows.setSql(sql);
    rows.setParams(values);
    return rows.open() ? Result() : Result::refused(rows.lastError());
}

// Columns whose names begin with 'F' become floats, and any text that is not a number reads as 0.
// Missing entries become empty texts, or 0 in an 'F' column.
void showRows(qdb::Dataset &rows, const QStringList &columns, const std::vector<QStringList> &values)
{
    std::vector<std::pair<QString, qdb::FieldType>> typed;
    for (const QString &column : columns)
        typed.emplace_back(column, column.startsWith(u'F') ? qdb::FieldType::Float : qdb::FieldType::String);
    std::vector<QVariantList> converted;
    converted.reserve(values.size());
    for (const QStringList &row : values) {
        QVariantList &to = converted.emplace_back();
        for (std::size_t c = 0; c < typed.size(); ++c) {
            const QString &text = row.value(static_cast<qsizetype>(c));
            to << (typed[c].second == qdb::FieldType::Float ? QVariant(text.toDouble()) : QVariant(text));
        }
    }
    showRows(rows, typed, converted);
}

// A row with fewer values than columns leaves the rest as invalid variants.
void showRows(qdb::Dataset &rows, const std::vector<std::pair<QString, qdb::FieldType>> &columns,
              const std::vector<QVariantList> &values)
{
    auto row = values.begin();
    showRows(rows, columns, [&](std::vector<QVariant> &whole) {
        if (row == values.end())
            return false;
        for (std::size_t c = 0; c < whole.size(); ++c)
            whole[c] = row->value(static_cast<qsizetype>(c));
        ++row;
        return true;
    });
}

// The previous cached-updates setting is restored after the batch is accepted. Controls stay
// disabled while rows are appended, and the dataset ends on its first row.
void showRows(qdb::Dataset &rows, const std::vector<std::pair<QString, qdb::FieldType>> &columns,
              const std::function<bool(std::vector<QVariant> &row)> &next)
{
    rows.close();
    for (const auto &[name, type] : columns)
        rows.defineField(name, type);
    // Whole rows handed over as cached inserts, then taken as read: no
    // field is set one at a time.
    const bool cached = rows.cachedUpdates();
    rows.setCachedUpdates(true);
    rows.createDataset();
    rows.disableControls();
    for (;;) {
        std::vector<QVariant> whole(columns.size());
        if (!next(whole))
            break;
        rows.appendRow(std::move(whole));
    }
    rows.acceptBatch();
    rows.setCachedUpdates(cached);
    rows.enableControls();
    rows.first();
}

// A blank bound adds no condition. `from` is tested with ">=" and `to` with "<=", both inclusive.
void addLikelyRange(const qdb::Connection &db, QString &sql, QVariantList &values, const QString &column,
                    const QString &from, const QString &to)
{
    const bool hinted = db.engine() == qdb::Engine::SQLite;
    for (const auto &[bound, value] : {std::pair{QStringLiteral(">="), from}, std::pair{QStringLiteral("<="), to}}) {
        if (value.isEmpty())
            continue;
        sql += (hinted ? QStringLiteral(" and likely(%1 %2 ?)") : QStringLiteral(" and %1 %2 ?")).arg(column, bound);
        values << value;
    }
}

void addEqual(QString &sql, QVariantList &values, const QString &column, const QString &value)
{
    if (value.isEmpty())
        return;
    sql += QStringLiteral(" and %1 = ?").arg(column);
    values << value;
}

// For example, "AB" gives "AC", which is above "AB", "ABZ" and every other text starting with
// "AB". An empty prefix has no last point, hence the precondition.
QString prefixUpperBound(const QString &prefix)
{
    QList<uint> points = prefix.toUcs4();
    ++points.last();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
}

// For example, "A1" adds "column >= 'A1' and column < 'A2'".
void addStartsWith(QString &sql, QVariantList &values, const QString &column, const QString &prefix)
{
    if (prefix.isEmpty())
        return;
    sql += QStringLiteral(" and %1 >= ? and %1 < ?").arg(column);
    values << prefix << prefixUpperBound(prefix);
}

} // namespace quelt
