/*
 * Provides the expense records' numbering, queries, party check and totals as free functions over
 * the `social` table. A number is built from a stem taken from the date and is handed to the
 * shared numbering code together with the company's number source. Lists are opened through
 * reopenList, with the company as the first bound value.
 */
#include "service/entertainmentexpenses.h"

#include "common/likepattern.h"
#include "common/numfmt.h"
#include "service/marketinglists.h"

namespace quelt::expense {

QString numberStem(const QString &date)
{
    // The date is trimmed first, so surrounding spaces do not turn a readable date into an empty
    // stem.
    return quelt::numberStem(QStringLiteral("S"), date.trimmed());
}

NumberSource numberSource(const QString &comp)
{
    return NumberSource::cashier(QStringLiteral("social"), QStringLiteral("soc_no"), comp);
}

Expected<QString> nextNumber(qdb::Connection &connection, const QString &comp, const QString &date,
                             const QStringList &reserved)
{
    const QString stem = numberStem(date);
    // An unreadable date is refused here, before the database is asked for any number.
    if (stem.isEmpty())
        return Expected<QString>::refused(QStringLiteral("日期格式錯誤"));
    return quelt::nextNumber(connection, numberSource(comp), stem, reserved);
}

Result openExpenses(qdb::Dataset &expenses, const QString &comp)
{
    return reopenList(expenses, QStringLiteral("select * from social where comp = ? order by soc_no desc"), {comp});
}

Result search(qdb::Dataset &expenses, const QString &comp, const QString &text)
{
    const QString pattern = literalContainsPattern(text);
    // One pattern is bound four times, once for each searched column.
    return reopenList(expenses,
                      QStringLiteral("select * from social where comp = ? and (soc_date like ? escape '!'"
                                     " or soc_name like ? escape '!' or soc_no like ? escape '!'"
                                     " or soc_att like ? escape '!') order by soc_no desc"),
                      {comp, pattern, pattern, pattern, pattern});
}

Result checkParty(const QString &number, const QString &name)
{
    // Either part empty is refused, so a name typed without a party number still fails.
    if (number.isEmpty() || name.isEmpty())
        return Result::refused(QStringLiteral("對象不可以為空!"));
    return {};
}

double recordTotal(const qdb::Dataset &expenses)
{
    double total = 0;
    // These are the same four amount fields that the window edits and watches.
    for (const char *amount : {"soc_money1", "soc_money2", "soc_money3", "soc_money4"})
        total += expenses.fieldByName(QLatin1String(amount)).asDouble();
    return total;
}

qint64 listTotal(const qdb::Dataset &rows)
{
    qint64 total = 0;
    // A closed dataset totals 0, and its rows are not read.
    if (!rows.isActive())
        return total;
    // Rows are counted from 1 to recordCount. Rounding each row before summing can differ from
    // rounding the sum: two rows of 0.5 give 0 + 0 = 0, where rounding the sum of 1.0 gives 1.
    for (int row = 1; row <= rows.recordCount(); ++row)
        total += qint64(roundHalfEven(rows.valueAt(row, QStringLiteral("soc_total")).toDouble()));
    return total;
}

} // namespace quelt::expense
