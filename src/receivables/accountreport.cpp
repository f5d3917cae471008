/*
 * Builds the filter panels used by account reports and turns the entered values into SQL
 * conditions. accountReportFilters adds the side, date, party, salesperson and currency filters
 * that AccountReportOptions asks for. AccountFilter::of reads them back by the same variable
 * names. addConditions appends " and column op ?" fragments with their values in matching order,
 * choosing which conditions by a bit mask. The rest are small helpers for plain number text and
 * company note columns.
 */
#include "receivables/accountreport.h"

#include <QRegularExpression>

#include <cmath>

#include "common/globals.h"
#include "master/partypicker.h"
#include "receivables/bankaccountpicker.h"
#include "platform/db/connection.h"

namespace quelt {
namespace {

ReportFilter listed(const QString &label, const QString &variable, const QString &sql)
{
    return ReportFilter(FilterRole::Listed, label, variable).listing(sql);
}

// Pickers of type "S" are opened for the payable side and "C" for any other side text. The party's
// number is returned, or nothing when no party is picked.
std::optional<QString> pickParty(QWidget *owner, const ReportInput &panel)
{
    const std::optional<PickedParty> party = PartyPicker::pick(
        owner, panel.text(QStringLiteral("side")) == kPayableSide ? QStringLiteral("S") : QStringLiteral("C"));
    return party ? std::optional<QString>(party->number) : std::nullopt;
}

} // namespace

QList<ReportFilter> accountReportFilters(const AccountReportOptions &options)
{
    QList<ReportFilter> filters;
    // The side choice is only offered when asked for. Without it, AccountFilter::of reads a side
    // text that does not equal kPayableSide.
    if (options.side) {
        ReportFilter side(FilterRole::Options, QString(), QStringLiteral("side"));
        side.choices = QStringList{kReceivableSide, kPayableSide};
        filters << side;
    }
    ReportFilter from(FilterRole::DateFrom, QStringLiteral("期間從"), QStringLiteral("date1"));
    ReportFilter to(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2"));
    to.startSet();
    if (options.fromMonthStart)
        from.startMonthStart();
    if (!options.dateMask.isEmpty()) {
        from.withMask(options.dateMask);
        to.withMask(options.dateMask);
    }
    from.withFloor(options.floorDate);
    filters << from << to;
    // Both party boxes share one picker, so both follow the current side choice.
    if (options.parties)
        filters
            << ReportFilter(FilterRole::PickedFrom, QStringLiteral("對象編號"), QStringLiteral("cus1"))
                   .pickedWith(pickParty)
            << ReportFilter(FilterRole::PickedTo, QStringLiteral("到"), QStringLiteral("cus2")).pickedWith(pickParty);
    if (options.salespersons) {
        const QString users = QStringLiteral("select user_name from account where comp = ? order by user_no");
        filters << listed(QStringLiteral("負責業務"), QStringLiteral("sale1"), users)
                << listed(QStringLiteral("到"), QStringLiteral("sale2"), users);
    }
    if (options.currency)
        filters << listed(QStringLiteral("幣別"), QStringLiteral("cash1"),
                          QStringLiteral("select cuery_no from cuery where comp = ? order by cuery_no"))
                       .startSet();
    return filters;
}

QList<ReportFilter> dateRangeFilters(const QString &label, const QString &fromVariable, const QString &toVariable)
{
    const QString mask = QStringLiteral("!9999/99/99;1;_");
    return {ReportFilter(FilterRole::DateFrom, label, fromVariable).withMask(mask).fillsToo(toVariable),
            ReportFilter(FilterRole::DateTo, QStringLiteral("到"), toVariable).withMask(mask)};
}

QList<ReportFilter> bankRangeFilters(const QString &label, const QString &fromVariable, const QString &toVariable)
{
    const CodePicker pickBank = [](QWidget *owner, const ReportInput &) -> std::optional<QString> {
        const std::optional<BankAccount> bank = BankAccountPicker::pick(owner);
        return bank ? std::optional<QString>(bank->number) : std::nullopt;
    };
    // Each pick fills its own box only.
    return {ReportFilter(FilterRole::PickedTo, label, fromVariable).pickedWith(pickBank),
            ReportFilter(FilterRole::PickedTo, QStringLiteral("到"), toVariable).pickedWith(pickBank)};
}

AccountFilter AccountFilter::of(const ReportInput &in)
{
    AccountFilter f;
    // Any side text other than kPayableSide counts as receivable.
    f.payable = in.text(QStringLiteral("side")) == kPayableSide;
    f.dateFrom = in.filter.dateFrom;
    f.dateTo = in.filter.dateTo;
    f.partyFrom = in.text(QStringLiteral("cus1"));
    f.partyTo = in.text(QStringLiteral("cus2"));
    f.salesFrom = in.text(QStringLiteral("sale1"));
    f.salesTo = in.text(QStringLiteral("sale2"));
    f.currency = in.text(QStringLiteral("cash1"));
    return f;
}

AccountColumns AccountColumns::settlement()
{
    AccountColumns c;
    c.party = QStringLiteral("acct_ip");
    c.salesperson = QStringLiteral("acct_sale");
    c.currency = QStringLiteral("acct_cuery");
    c.date = QStringLiteral("acct_date");
    c.sideWord = true;
    return c;
}

// Uses the default AccountColumns with only the prefix replaced.
void AccountFilter::addConditions(QString &sql, QVariantList &values, int which, const QString &prefix) const
{
    AccountColumns columns;
    columns.prefix = prefix;
    addConditions(sql, values, which, columns);
}

void AccountFilter::addConditions(QString &sql, QVariantList &values, int which, const AccountColumns &columns) const
{
    // A condition is skipped when its bit is missing from `which` or its value is empty, so an
    // empty "to" box drops only the upper bound. With prefix "s." and dateFrom set, the FromDate
    // bit adds " and s.acct_date >= ?".
    auto add = [&](int condition, const QString &column, const char *comparison, const QString &value) {
        if (!(which & condition) || value.isEmpty())
            return;
        // Each fragment is appended together with its value, which keeps the placeholders and
        // values in the same order.
        sql += QStringLiteral(" and %1%2 %3 ?").arg(columns.prefix, column, QLatin1String(comparison));
        values << value;
    };
    // The side has no empty-value check. Word columns compare against side() for equality, while
    // other columns match the prefix pattern "ap%" or "ar%".
    if (which & Side) {
        if (columns.sideWord) {
            sql += QStringLiteral(" and %1acct_type = ?").arg(columns.prefix);
            values << side();
        } else {
            sql += QStringLiteral(" and %1acct_type like ?").arg(columns.prefix);
            values << (payable ? QStringLiteral("ap%") : QStringLiteral("ar%"));
        }
    }
    add(Parties, columns.party, ">=", partyFrom);
    add(Parties, columns.party, "<=", partyTo);
    add(Salespersons, columns.salesperson, ">=", salesFrom);
    add(Salespersons, columns.salesperson, "<=", salesTo);
    add(Currency, columns.currency, "=", currency);
    add(FromDate, columns.date, ">=", dateFrom);
    add(ToDate, columns.date, "<=", dateTo);
}

Result AccountFilter::requireCurrency() const
{
    return currency.isEmpty() ? Result::refused(QStringLiteral("請指定幣別!")) : Result();
}

// Ten fixed decimals, then the trailing zeros and any bare point are removed: 12.5 gives "12.5",
// 100 gives "100", and 1e-11 gives "0". Infinity, NaN and zero give "0".
QString plainNumberText(double value)
{
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    static const QRegularExpression trailingZeros(QStringLiteral("\\.?0+$"));
    return QString::number(value, 'f', 10).remove(trailingZeros);
}

// The column name is pasted into the SQL and only the company name is bound, so `column` must be a
// column of `company`.
QString companyNote(qdb::Connection &db, const QString &column)
{
    return db.scalar(QStringLiteral("select %1 from company where comp_name = ?").arg(column), {main_comp}).toString();
}

// A failed update returns the connection's error text as a refusal.
Result saveCompanyNote(qdb::Connection &db, const QString &column, const QString &text)
{
    if (!db.exec(QStringLiteral("update company set %1 = ? where comp_name = ?").arg(column), {text, main_comp}))
        return Result::refused(db.lastError());
    return {};
}

} // namespace quelt
