#include "common/numbering.h"

#include "common/dbread.h"
#include "common/dockind.h"
#include "common/globals.h"

#include <QCryptographicHash>
#include <QDate>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <set>

namespace quelt {

namespace {

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

const QString kReadFailure = QStringLiteral("單號讀取失敗!");
const QString kBadDate = QStringLiteral("日期格式錯誤");
const QString kNoFreeNumber = QStringLiteral("找不到可用的單號!");

// Bound number of probes when every proposal is taken at once by others.
constexpr int kMaxProbes = 1000;

// Saves tried again after a writer that took no lock stored a number first.
constexpr int kSaveAttempts = 5;

// The sequence a stored number counts for in `source`.
qint64 sequenceIn(const NumberSource &source, const QString &number, const QString &stem)
{
    if (!source.fixedWidth)
        return numberSequence(number, stem);
    if (!number.startsWith(stem) || number.size() != stem.size() + source.sequenceWidth)
        return -1;
    const QStringView tail = QStringView(number).mid(stem.size());
    return allDigits(tail) ? tail.toLongLong() : -1;
}

// The advisory lock key of one stem (or hand-typed number) of a family:
// the first eight bytes of a SHA-256 over the family and the text.
qint64 lockKey(const NumberSource &source, const QString &text)
{
    const QString name = QStringLiteral("quelt-number") + QChar(0x1F) + source.table + QChar(0x1F) + source.comp
                         + QChar(0x1F) + source.kind + QChar(0x1F) + text;
    // A run of saves locks the same few stems again and again.
    thread_local QHash<QString, qint64> known;
    if (const auto found = known.constFind(name); found != known.constEnd())
        return *found;
    if (known.size() >= 1024)
        known.clear();
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    return *known.insert(name, qFromBigEndian<qint64>(digest.constData()));
}

} // namespace

QString taiwanYear(int gregorianYear)
{
    return gregorianYear < 1912 ? QString() : QString::number(gregorianYear - 1911);
}

bool isDocDate(const QString &date)
{
    if (date.size() != 10 || date.at(4) != QLatin1Char('/') || date.at(7) != QLatin1Char('/'))
        return false;
    const QStringView v(date);
    if (!allDigits(v.mid(0, 4)) || !allDigits(v.mid(5, 2)) || !allDigits(v.mid(8, 2)))
        return false;
    const int year = v.mid(0, 4).toInt();
    return year >= 1912 && QDate(year, v.mid(5, 2).toInt(), v.mid(8, 2).toInt()).isValid();
}

Result checkDate(const QString &text)
{
    return isDocDate(text.trimmed()) ? Result() : Result::refused(kBadDate);
}

QString numberStem(const QString &prefix, const QString &date)
{
    if (!isDocDate(date))
        return QString();
    return prefix + taiwanYear(QStringView(date).mid(0, 4).toInt()) + date.mid(5, 2) + date.mid(8, 2);
}

qint64 numberSequence(const QString &number, const QString &stem)
{
    if (stem.isEmpty() || !number.contains(stem))
        return -1;
    if (number.startsWith(stem)) {
        const QStringView tail = QStringView(number).mid(stem.size());
        if (tail.isEmpty())
            return -1;
        if (allDigits(tail) && tail.size() <= 15)
            return tail.toLongLong();
    }
    // Numbers typed by hand that contain the stem elsewhere count by their
    // last three characters, the sequence part of every stored number.
    const QStringView last = QStringView(number).right(3);
    return last.size() == 3 && allDigits(last) ? last.toLongLong() : -1;
}

QString composeNumber(const QString &stem, qint64 sequence, int width)
{
    return stem + QStringLiteral("%1").arg(sequence, width, 10, QLatin1Char('0'));
}

NumberSource NumberSource::document(const QString &kind, const QString &comp)
{
    NumberSource s;
    if (const DocKind *known = findDocKind(kind))
        s.table = known->headerTable;
    s.kind = kind;
    s.comp = comp;
    return s;
}

NumberSource NumberSource::bulletin(const QString &comp)
{
    NumberSource s;
    s.table = QStringLiteral("board");
    s.numberColumn = QStringLiteral("bo_no");
    s.kindColumn.clear();
    s.comp = comp;
    s.stemAnywhere = false;
    s.sequenceWidth = 6;
    s.fixedWidth = true;
    return s;
}

NumberSource NumberSource::voucher(const QString &comp)
{
    NumberSource s;
    s.table = QStringLiteral("fincm");
    s.numberColumn = QStringLiteral("finm_no");
    s.kindColumn.clear();
    s.comp = comp;
    s.stemAnywhere = false;
    s.fixedWidth = true;
    s.maxSequence = 999;
    s.fullMessage = QStringLiteral("本日傳票已滿999張，無法再編號！");
    s.keyedNumber = true; // fincm's primary key (comp, finm_no)
    return s;
}

NumberSource NumberSource::cashier(const QString &table, const QString &numberColumn, const QString &comp)
{
    NumberSource s;
    s.table = table;
    s.numberColumn = numberColumn;
    s.kindColumn.clear();
    s.comp = comp;
    s.sequenceWidth = 2;
    return s;
}

namespace {

// "<comp column> = ? and " with the company bound; nothing for a family
// numbered over every company.
void addCompanyCondition(QString &sql, QVariantList &values, const NumberSource &source)
{
    if (source.compColumn.isEmpty())
        return;
    sql += source.compColumn + QStringLiteral(" = ? and ");
    values << source.comp;
}

} // namespace

Expected<bool> numberTaken(qdb::Connection &connection, const NumberSource &source, const QString &number)
{
    QString sql = QStringLiteral("select count(*) from ") + source.table + QStringLiteral(" where ");
    QVariantList values;
    addCompanyCondition(sql, values, source);
    sql += source.numberColumn + QStringLiteral(" = ?");
    values << number;
    if (!source.kindColumn.isEmpty()) {
        sql += QStringLiteral(" and ") + source.kindColumn + QStringLiteral(" = ?");
        values << source.kind;
    }
    const auto rows = readRows(connection, sql, values, kReadFailure);
    if (!rows)
        return rows.result();
    return !rows->empty() && rows->front().value(0).toLongLong() > 0;
}

namespace {

// "<kind column> = ?" with the kind bound, after " and "; nothing for a
// family without kinds.
void addKindCondition(QString &sql, QVariantList &values, const NumberSource &source)
{
    if (source.kindColumn.isEmpty())
        return;
    sql += QStringLiteral(" and ") + source.kindColumn + QStringLiteral(" = ?");
    values << source.kind;
}

// The greatest sequence of the numbers that are `stem` + `width` digits,
// read from the family's index (company, kind, number) as one row: the
// highest such number in text order. -1 when there is none; nullopt when
// the highest one in that range is not stem + digits (a number typed by
// hand that the engine's collation puts among them).
Expected<std::optional<qint64>> greatestOfWidth(qdb::Connection &connection, const NumberSource &source,
                                                const QString &stem, int width)
{
    QString sql = QStringLiteral("select ") + source.numberColumn + QStringLiteral(" from ") + source.table
                  + QStringLiteral(" where ");
    QVariantList values;
    addCompanyCondition(sql, values, source);
    sql += source.numberColumn + QStringLiteral(" >= ? and ") + source.numberColumn + QStringLiteral(" <= ?");
    values << QString(stem + QString(width, QLatin1Char('0'))) << QString(stem + QString(width, QLatin1Char('9')));
    addKindCondition(sql, values, source);
    sql += QStringLiteral(" and length(") + source.numberColumn + QStringLiteral(") = ?");
    values << int(stem.size() + width);
    sql += QStringLiteral(" order by ") + source.numberColumn + QStringLiteral(" desc limit 1");
    const auto rows = readRows(connection, sql, values, kReadFailure);
    if (!rows)
        return rows.result();
    if (rows->empty())
        return std::optional<qint64>(-1);
    const QString number = rows->front().value(0).toString();
    if (!number.startsWith(stem) || number.size() != stem.size() + width
        || !allDigits(QStringView(number).mid(stem.size())))
        return std::optional<qint64>();
    return std::optional<qint64>(QStringView(number).mid(stem.size()).toLongLong());
}

// The greatest sequence of the numbers starting with `stem` and the widest
// sequence width read, one indexed row per width: the family's width, and
// the next wider one while the narrower is full (999 gives way to 1000).
// nullopt when the index cannot tell.
struct StoredSequences {
    qint64 greatest = -1;
    int widestRead = 0;
};

Expected<std::optional<StoredSequences>> greatestStartingWith(qdb::Connection &connection, const NumberSource &source,
                                                              const QString &stem)
{
    StoredSequences stored;
    qint64 full = 1;
    for (int i = 0; i < source.sequenceWidth; ++i)
        full *= 10;
    for (int width = source.sequenceWidth; width <= 15; ++width, full *= 10) {
        const auto found = greatestOfWidth(connection, source, stem, width);
        if (!found)
            return found.result();
        if (!*found)
            return std::optional<StoredSequences>();
        stored.widestRead = width;
        if (**found < 0)
            break;
        stored.greatest = **found;
        if (source.fixedWidth || stored.greatest != full - 1)
            break;
    }
    return std::optional<StoredSequences>(stored);
}

// The greatest sequence of the numbers that contain `stem` after their
// start (typed by hand), counted by their last digits. Only numbers that do
// not begin with the stem's first character are read, from the two index
// ranges beside it: every number the system gives begins with it.
Expected<qint64> greatestContaining(qdb::Connection &connection, const NumberSource &source, const QString &stem)
{
    QString sql;
    QVariantList values;
    const struct {
        const char *comparison;
        QString bound;
    } ranges[] = {{" < ?", stem.left(1)}, {" >= ?", QString(QChar(stem.at(0).unicode() + 1))}};
    for (const auto &range : ranges) {
        if (!sql.isEmpty())
            sql += QStringLiteral(" union all ");
        sql += QStringLiteral("select ") + source.numberColumn + QStringLiteral(" from ") + source.table
               + QStringLiteral(" where ");
        addCompanyCondition(sql, values, source);
        sql += source.numberColumn + QLatin1String(range.comparison) + QStringLiteral(" and ") + source.numberColumn
               + QStringLiteral(" like ?");
        values << range.bound << QString(QStringLiteral("%") + stem + QStringLiteral("%"));
        addKindCondition(sql, values, source);
    }
    const auto rows = readRows(connection, sql, values, kReadFailure);
    if (!rows)
        return rows.result();
    qint64 greatest = -1;
    for (const QVariantList &row : *rows)
        greatest = std::max(greatest, sequenceIn(source, row.value(0).toString(), stem));
    return greatest;
}

// Every number LIKE the stem read and measured here: for the rare range
// the index cannot tell.
Expected<qint64> greatestByScan(qdb::Connection &connection, const NumberSource &source, const QString &stem)
{
    // LIKE narrows the rows (case-blind, with any '%' or '_' of the prefix
    // as wildcards); the exact test is made here.
    QString sql = QStringLiteral("select ") + source.numberColumn + QStringLiteral(" from ") + source.table
                  + QStringLiteral(" where ");
    QVariantList values;
    addCompanyCondition(sql, values, source);
    sql += source.numberColumn + QStringLiteral(" like ?");
    values << QString((source.stemAnywhere ? QStringLiteral("%") : QString()) + stem + QStringLiteral("%"));
    addKindCondition(sql, values, source);
    const auto rows = readRows(connection, sql, values, kReadFailure);
    if (!rows)
        return rows.result();
    qint64 greatest = 0;
    for (const QVariantList &row : *rows) {
        const QString number = row.value(0).toString();
        if (!source.stemAnywhere && !number.startsWith(stem))
            continue;
        greatest = std::max(greatest, sequenceIn(source, number, stem));
    }
    return greatest;
}

} // namespace

Expected<QString> nextNumber(qdb::Connection &connection, const NumberSource &source, const QString &stem,
                             const QStringList &reserved)
{
    if (stem.isEmpty())
        return Result::refused(kBadDate);
    // The greatest stored sequence comes from the index, one row a width;
    // one more than it is free in every width read, so only a number wider
    // than those (or found by the scan) is tested.
    qint64 greatest = 0;
    int widestRead = 0;
    const auto starting = greatestStartingWith(connection, source, stem);
    if (!starting)
        return starting.result();
    if (*starting) {
        greatest = std::max(greatest, (*starting)->greatest);
        widestRead = (*starting)->widestRead;
        if (source.stemAnywhere) {
            const auto containing = greatestContaining(connection, source, stem);
            if (!containing)
                return containing.result();
            greatest = std::max(greatest, *containing);
        }
    } else {
        const auto scanned = greatestByScan(connection, source, stem);
        if (!scanned)
            return scanned.result();
        greatest = *scanned;
    }
    for (const QString &number : reserved)
        if (source.stemAnywhere || number.startsWith(stem))
            greatest = std::max(greatest, sequenceIn(source, number, stem));
    qint64 sequence = greatest + 1;
    for (int probe = 0; probe < kMaxProbes; ++probe, ++sequence) {
        if (source.maxSequence > 0 && sequence > source.maxSequence)
            return Result::refused(source.fullMessage);
        const QString number = composeNumber(stem, sequence, source.sequenceWidth);
        if (reserved.contains(number))
            continue;
        if (number.size() <= stem.size() + widestRead)
            return number;
        const auto taken = numberTaken(connection, source, number);
        if (!taken)
            return taken.result();
        if (!*taken)
            return number;
    }
    return Result::refused(kNoFreeNumber);
}

Expected<QString> nextDocumentNumber(qdb::Connection &connection, const QString &kind, const QString &date,
                                     const QString &prefix, const QString &comp)
{
    return nextNumber(connection, NumberSource::document(kind, comp), numberStem(prefix, date));
}

Expected<QString> nextDocumentNumber(qdb::Connection &connection, const QString &kind, const QString &date)
{
    return nextDocumentNumber(connection, kind, date, main_no_prefix, main_comp);
}

Expected<NumberClaim> ensureFreeNumber(qdb::Connection &connection, const NumberSource &source, const QString &number,
                                       const QString &stem)
{
    NumberClaim claim{number, stem};
    for (int probe = 0; probe < kMaxProbes; ++probe) {
        const auto taken = numberTaken(connection, source, claim.number);
        if (!taken)
            return taken.result();
        if (!*taken)
            return claim;
        claim.renumbered = true;
        const auto next = nextNumber(connection, source, stem);
        if (!next)
            return next.result();
        claim.number = *next;
    }
    return Result::refused(kNoFreeNumber);
}

Result lockNumbering(qdb::Connection &connection, const NumberSource &source, const std::vector<NumberClaim> &claims)
{
    if (!connection.inTransaction())
        return Result::refused(QStringLiteral("單號鎖定失敗: 不在交易中"));
    // SQLite: the transaction began with BEGIN IMMEDIATE and holds the
    // file's write lock already, so no other save can number meanwhile.
    if (connection.engine() != qdb::Engine::PostgreSQL)
        return Result();
    std::set<qint64> keys; // one order for every save: no crosswise waits
    for (const NumberClaim &claim : claims) {
        if (!claim.stem.isEmpty())
            keys.insert(lockKey(source, claim.stem));
        if (claim.stem.isEmpty() || !claim.number.startsWith(claim.stem))
            keys.insert(lockKey(source, claim.number));
    }
    for (const qint64 key : keys) {
        if (!connection.exec(QStringLiteral("select pg_advisory_xact_lock(?)"), {key}))
            return Result::refused(QStringLiteral("單號鎖定失敗: ") + connection.lastError());
    }
    return Result();
}

Result claimNumbers(qdb::Connection &connection, const NumberSource &source, std::vector<NumberClaim> &claims,
                    bool readStored)
{
    if (Result locked = lockNumbering(connection, source, claims); !locked)
        return locked;
    // Free numbers keep their place first; the taken ones (and repeats)
    // then get the next numbers none of the save's claims holds.
    QStringList kept;
    std::vector<NumberClaim *> taken;
    for (NumberClaim &claim : claims) {
        const auto stored = readStored ? numberTaken(connection, source, claim.number) : Expected<bool>(false);
        if (!stored)
            return stored.result();
        if (*stored || kept.contains(claim.number))
            taken.push_back(&claim);
        else
            kept << claim.number;
    }
    for (NumberClaim *claim : taken) {
        const auto next = nextNumber(connection, source, claim->stem, kept);
        if (!next)
            return next.result();
        claim->number = *next;
        claim->renumbered = true;
        kept << *next;
    }
    return Result();
}

Expected<std::vector<NumberClaim>> saveNumbered(qdb::Connection &connection, const NumberSource &source,
                                                std::vector<NumberClaim> claims,
                                                const std::function<Result(const std::vector<NumberClaim> &)> &write)
{
    // Only an outermost transaction can be rolled back and tried again.
    const int attempts = connection.inTransaction() ? 1 : kSaveAttempts;
    // The key refuses a stored number and a later attempt renumbers it;
    // SQLite reads it in the file it holds locked, at no round trip.
    const bool keyFirst = source.keyedNumber && attempts > 1 && connection.engine() == qdb::Engine::PostgreSQL;
    QString error;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        error.clear();
        {
            qdb::Transaction transaction(connection);
            if (!connection.inTransaction())
                return Result::refused(connection.lastError());
            if (const Result claimed = claimNumbers(connection, source, claims, !(keyFirst && attempt == 0)); !claimed)
                return claimed;
            const Result written = write(claims);
            if (written) {
                if (transaction.commit())
                    return claims;
                error = connection.lastError();
            } else {
                error = written.message();
            }
        }
        if (error.isEmpty())
            error = connection.lastError();
        // Tried again only when a number of this save was stored meanwhile.
        bool clash = false;
        for (const NumberClaim &claim : claims) {
            const auto taken = numberTaken(connection, source, claim.number);
            clash = clash || (taken && *taken);
        }
        if (!clash)
            break;
    }
    return Result::refused(error);
}

Expected<NumberClaim> saveNumbered(qdb::Connection &connection, const NumberSource &source, const QString &number,
                                   const QString &stem, const std::function<Result(const QString &)> &write)
{
    const auto saved = saveNumbered(connection, source, {NumberClaim{number, stem}},
                                    [&write](const std::vector<NumberClaim> &c) { return write(c.front().number); });
    if (!saved)
        return saved.result();
    return saved->front();
}

Notice clashNotice()
{
    Notice n = Notice::warning(QStringLiteral("單號重複自動續編!"), QStringLiteral("警告"));
    n.icon = Notice::Icon::Question;
    return n;
}

} // namespace quelt
