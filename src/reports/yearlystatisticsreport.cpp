/*
 * Builds the yearly per-party statistics for the window "stocklist12". A run first refuses invalid
 * dates, then derives the month keys. It seeds every party that has documents in the range and
 * adds each party's rate-weighted amount per accounting month. It writes one scratch row per party
 * and key into `report1` inside a transaction. Finally it opens the grid from the grouped amounts
 * and hands the print layout a statement over the scratch rows, joined to party names. The window
 * presets the from-date and answers "title" with the chosen kind.
 */
#include "reports/yearlystatisticsreport.h"

#include <QDate>
#include <QMap>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/sys/clock.h"
#include "reports/reportrunner.h"
#include "reports/tradefilters.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(YearlyStatisticsReport, "stocklist12");

namespace quelt {
namespace {

const QString Key = QStringLiteral("年度銷貨");
const QString DateFormat = QStringLiteral("yyyy/MM/dd");

ReportResult runYearlyStatistics(qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows)
{
    // Both dates must match "yyyy/MM/dd" exactly once surrounding spaces are removed; a two-digit
    // month and day are required.
    const QDate from = QDate::fromString(in.text(QStringLiteral("date1")).trimmed(), DateFormat);
    const QDate to = QDate::fromString(in.text(QStringLiteral("date2")).trimmed(), DateFormat);
    // The from-date is checked first, so when both are wrong the message and focus go to "date1".
    for (const auto &[date, variable] : {std::pair{from, "date1"}, std::pair{to, "date2"}})
        if (!date.isValid())
            return ReportResult::missing(
                QStringLiteral("「%1」不是正確的日期，請重新輸入!").arg(in.text(QLatin1String(variable)).trimmed()),
                QLatin1String(variable));
    const QStringList keys = yearlyMonthKeys(from, to);
    const QString kind = in.text(QStringLiteral("kind"));

    // The bounds are bound as the parsed dates re-formatted, not as the typed text.
    QString where = QStringLiteral(" from stock_m where comp = ? and stock_date >= ? and stock_date <= ?");
    QVariantList values{main_comp, from.toString(DateFormat), to.toString(DateFormat)};
    addRange(where, values, QStringLiteral("stock_ip"), in.text(QStringLiteral("cus1")),
             in.text(QStringLiteral("cus2")));
    // Only document types starting with the side's first character are kept. A kind other than the
    // two sides gives an empty prefix.
    addStartsWith(where, values, QStringLiteral("stock_type"), sideOf(kind));
    // The amount is each document's `stock_acct` times its `stock_cash1`, summed per party and
    // accounting month.
    const QString amounts =
        QStringLiteral("select stock_ip, stock_acctmon, sum(stock_acct * stock_cash1) as stock_acct") + where
        + QStringLiteral(" group by stock_ip, stock_acctmon order by stock_ip, stock_acctmon");

    // Per party its amount of each key (parties without an amount in the
    // keys get zero months).
    bool ok = true;
    QMap<QString, QMap<QString, double>> byParty;
    // This first read lists every party with a document in the range, so a party whose months all
    // fall outside the keys still gets rows of zero.
    for (const QVariantList &row :
         db.rows(QStringLiteral("select stock_ip") + where + QStringLiteral(" group by stock_ip"), values, &ok,
                 qdb::Prepare::ForValues))
        byParty[row.value(0).toString()];
    if (!ok)
        return ReportResult::failed(db.lastError());
    // Months that are not among the keys are dropped here but stay in the grid, which reopens the
    // same `amounts` statement unfiltered.
    for (const QVariantList &row : db.rows(amounts, values, &ok, qdb::Prepare::ForValues))
        if (keys.contains(row.value(1).toString()))
            byParty[row.value(0).toString()][row.value(1).toString()] += row.value(2).toDouble();
    if (!ok)
        return ReportResult::failed(db.lastError());

    std::vector<QStringList> monthRows;
    // QMap keeps parties in key order. The total covers only the kept months and is repeated on
    // each of the party's rows.
    for (auto party = byParty.cbegin(); party != byParty.cend(); ++party) {
        double total = 0;
        for (const double amount : *party)
            total += amount;
        for (const QString &key : keys) {
            const double amount = party->value(key);
            monthRows.push_back({party.key(), key, plainNumber(amount), plainNumber(amount), plainNumber(total)});
        }
    }

    // Clearing and appending happen in one transaction; if any step or the commit fails, the run
    // ends with the connection's last error.
    ScratchRows scratch(db, QStringLiteral("report1"), Key);
    qdb::Transaction transaction(db);
    if (!scratch.clear()
        || !scratch.append({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("F01"),
                            QStringLiteral("F02")},
                           monthRows)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());

    if (const Result opened = reopen(rows, amounts, values); !opened)
        return ReportResult::failed(opened.message());

    ReportResult result;
    // Only the exact text "進貨" relabels the party column for suppliers.
    result.titles.insert(QStringLiteral("stock_ip"),
                         kind == kPurchaseKind ? QStringLiteral("廠商編號") : QStringLiteral("客戶編號"));
    // The bound values follow the statement: first the party type that `custom.cus_type` is
    // matched against, then the scratch owner's values.
    QVariantList printValues{partyTypeOf(kind)};
    printValues << scratch.ownerValues();
    result.printSources.push_back(
        {QStringLiteral("frDBDataSet1"),
         QStringLiteral("select report1.*, custom.cus_name as cus_name from report1 left join custom on "
                        "(custom.comp = report1.comp and custom.cus_no = report1.P01 and custom.cus_type = ?) where ")
             + scratch.ownerCondition(QStringLiteral("report1."))
             + QStringLiteral(" order by report1.P01, report1.P02"),
         printValues});
    return result;
}

} // namespace

// For example, from 2024/03/15 to 2024/06/15 the keys are "2024/03", "2024/04" and "2024/05". The
// fourth day, 2024/06/15, is not later than the to-date. A to-date on or before the from-date
// gives no keys.
QStringList yearlyMonthKeys(const QDate &from, const QDate &to)
{
    QStringList keys;
    for (int m = 0; m < 12; ++m) {
        const QDate day = from.addMonths(m);
        if (to > day)
            keys << day.toString(QStringLiteral("yyyy/MM"));
    }
    return keys;
}

ReportDefinition yearlyStatisticsDefinition()
{
    ReportDefinition d(QStringLiteral("stocklist12"), QStringLiteral("年度銷售統計"), QStringLiteral("年度銷/進貨統計"),
                       QStringLiteral("list12"));
    // Only the to-date starts set here; the window's constructor presets the from-date.
    d.filters
        << ReportFilter(FilterRole::DateFrom, QStringLiteral("期間從"), QStringLiteral("date1")).applyAlways()
        << ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")).startSet().applyAlways()
        << partyRangeFilters() << tradeKindFilter();
    d.columns = {
        {QStringLiteral("stock_ip"), QStringLiteral("客戶編號"), 80},
        {QStringLiteral("stock_acctmon"), QStringLiteral("月份"), 80},
        {QStringLiteral("stock_acct"), QStringLiteral("金額"), 80, ColumnType::Amount},
    };
    d.rowsSource.clear();
    d.run = runYearlyStatistics;
    return d;
}

} // namespace quelt

YearlyStatisticsReport::YearlyStatisticsReport(QWidget *owner)
    : ReportWindow(quelt::yearlyStatisticsDefinition(), owner)
{
    // For example, on 2025/03/20 the from-date becomes 2025/03/01 minus twelve months, which is
    // 2024/03/01.
    const QDate today = qsys::today();
    setFilterText(QStringLiteral("date1"),
                  QDate(today.year(), today.month(), 1).addMonths(-12).toString(u"yyyy/MM/dd"));
}

QVariant YearlyStatisticsReport::reportValue(const QString &name) const
{
    // The name is matched ignoring case; any other name goes to the base window.
    if (name.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0)
        return filterText(QStringLiteral("kind"));
    return ReportWindow::reportValue(name);
}
