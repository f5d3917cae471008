#include "common/numbering.h"

#include "common/dbread.h"
#include "common/globals.h"

#include <QDate>

#include <algorithm>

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

// Bound number of probes when every proposal is taken at once by others.
constexpr int kMaxProbes = 1000;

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

QString numberStem(const QString &prefix, const QString &date)
{
    if (!isDocDate(date))
        return QString();
    return prefix + taiwanYear(QStringView(date).mid(0, 4).toInt()) + date.mid(5, 2)
           + date.mid(8, 2);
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
    // last three characters, as the stored numbers always have.
    const QStringView last = QStringView(number).right(3);
    return last.size() == 3 && allDigits(last) ? last.toLongLong() : -1;
}

QString composeNumber(const QString &stem, qint64 sequence)
{
    return stem + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
}

NumberSource NumberSource::document(const QString &kind, const QString &comp)
{
    NumberSource s;
    s.kind = kind;
    s.comp = comp;
    return s;
}

std::optional<bool> numberTaken(qdb::Connection &connection, const NumberSource &source,
                                const QString &number, QString *error)
{
    QString sql = QStringLiteral("select count(*) from ") + source.table + QStringLiteral(" where ")
                  + source.compColumn + QStringLiteral(" = ? and ") + source.numberColumn
                  + QStringLiteral(" = ?");
    QVariantList values{source.comp, number};
    if (!source.kindColumn.isEmpty()) {
        sql += QStringLiteral(" and ") + source.kindColumn + QStringLiteral(" = ?");
        values << source.kind;
    }
    const auto rows = readRows(connection, sql, values, kReadFailure, error);
    if (!rows)
        return std::nullopt;
    return !rows->empty() && rows->front().value(0).toLongLong() > 0;
}

NumberResult nextNumber(qdb::Connection &connection, const NumberSource &source,
                        const QString &stem)
{
    NumberResult result;
    if (stem.isEmpty()) {
        result.error = QStringLiteral("日期格式錯誤");
        return result;
    }
    // LIKE narrows the rows (case-blind, with any '%' or '_' of the prefix
    // as wildcards); the exact test is made here.
    QString sql = QStringLiteral("select ") + source.numberColumn + QStringLiteral(" from ")
                  + source.table + QStringLiteral(" where ") + source.compColumn
                  + QStringLiteral(" = ? and ") + source.numberColumn + QStringLiteral(" like ?");
    const QString pattern = (source.stemAnywhere ? QStringLiteral("%") : QString()) + stem
                            + QStringLiteral("%");
    QVariantList values{source.comp, pattern};
    if (!source.kindColumn.isEmpty()) {
        sql += QStringLiteral(" and ") + source.kindColumn + QStringLiteral(" = ?");
        values << source.kind;
    }
    const auto rows = readRows(connection, sql, values, kReadFailure, &result.error);
    if (!rows)
        return result;
    qint64 greatest = 0;
    for (const QVariantList &row : *rows) {
        const QString number = row.value(0).toString();
        if (!source.stemAnywhere && !number.startsWith(stem))
            continue;
        greatest = std::max(greatest, numberSequence(number, stem));
    }
    qint64 sequence = greatest + 1;
    for (int probe = 0; probe < kMaxProbes; ++probe, ++sequence) {
        const QString number = composeNumber(stem, sequence);
        QString error;
        const auto taken = numberTaken(connection, source, number, &error);
        if (!taken) {
            result.error = error;
            return result;
        }
        if (!*taken) {
            result.number = number;
            return result;
        }
    }
    result.error = QStringLiteral("找不到可用的單號!");
    return result;
}

NumberResult calnonum(qdb::Connection &connection, const QString &kind, const QString &date,
                      const QString &prefix, const QString &comp)
{
    return nextNumber(connection, NumberSource::document(kind, comp), numberStem(prefix, date));
}

NumberResult calnonum(qdb::Connection &connection, const QString &kind, const QString &date)
{
    return calnonum(connection, kind, date, main_no_prefix, main_comp);
}

NumberResult ensureFreeNumber(qdb::Connection &connection, const NumberSource &source,
                              const QString &number, const QString &stem)
{
    NumberResult result;
    result.number = number;
    for (int probe = 0; probe < kMaxProbes; ++probe) {
        QString error;
        const auto taken = numberTaken(connection, source, result.number, &error);
        if (!taken) {
            result.error = error;
            return result;
        }
        if (!*taken)
            return result;
        result.renumbered = true;
        const NumberResult next = nextNumber(connection, source, stem);
        if (!next.ok()) {
            result.error = next.error;
            return result;
        }
        result.number = next.number;
    }
    result.error = QStringLiteral("找不到可用的單號!");
    return result;
}

Notice clashNotice()
{
    Notice n = Notice::warning(QStringLiteral("單號重複自動續編!"), QStringLiteral("警告"));
    n.icon = Notice::Icon::Question;
    return n;
}

} // namespace quelt
