#pragma once

// What the account, cheque and cashier reports add to the report frame: the
// side ("應收"/"應付"), the date range with its calendars and floor date, the
// party range through PartyPicker::pick (customers on "應收", suppliers on
// "應付"), the salesperson and currency lists, and the company's note that
// a report prints and saves. A report takes the filters it has from
// accountReportFilters(), reads them back in its run through AccountFilter
// and shows itself in an AccountReportWindow (accountreportwindow.h):
//
//   AccountReportOptions options;
//   options.floorDate = QStringLiteral("1900/01/01");
//   d.filters = accountReportFilters(options);
//   d.run = [](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) {
//       const AccountFilter filter = AccountFilter::of(in);
//       QString sql = "select ... from stock_m where stock_m.comp = ?";
//       QVariantList values{main_comp};
//       filter.addConditions(sql, values, AccountFilter::All);
//       ...
//   };

#include "common/result.h"
#include "reports/reportdefinition.h"
#include "reports/reportrunner.h"

namespace qdb {
class Connection;
}

namespace quelt {

inline const QString kReceivableSide = QStringLiteral("應收");
inline const QString kPayableSide = QStringLiteral("應付");

/// Which of the shared filters a report has, and how they differ from the
/// frame's.
struct AccountReportOptions {
    bool side = true;            ///< "side": 應收 (chosen) / 應付
    QString dateMask;            ///< the date boxes' mask; empty: the frame's "!9999/99/00;1;_"
    bool fromMonthStart = false; ///< the from-date starts on the month's first day (else blank)
    QString floorDate;           ///< a blank from-date reads and shows as this; empty: no bound
    bool parties = true;         ///< "cus1".."cus2" with "瀏覽"
    bool salespersons = true;    ///< "sale1".."sale2", the company's users
    bool currency = true;        ///< "cash1", the company's currencies, the first chosen
};

/// The filters in panel order: side, "date1" (期間從) and "date2" (到, today),
/// parties, salespersons, currency.
QList<ReportFilter> accountReportFilters(const AccountReportOptions &options = {});

/// The columns a report's table holds the filtered values in: the documents'
/// by default; the settlements' and the advance money's are `acct_` ones
/// with the side as its word ("應收"/"應付").
struct AccountColumns {
    QString party = QStringLiteral("stock_ip");
    QString salesperson = QStringLiteral("stock_sale");
    QString currency = QStringLiteral("stock_cash");
    QString date = QStringLiteral("stock_date");
    bool sideWord = false; ///< acct_type = '應收' / '應付' instead of like 'ar%' / 'ap%'
    QString prefix;        ///< qualifies the columns ("stock_m.")

    /// `acct_ip`, `acct_sale`, `acct_cuery`, `acct_date`, the side's word.
    static AccountColumns settlement();
};

/// The shared filters' values in a run.
struct AccountFilter {
    enum Condition {
        Side = 1,         ///< acct_type like 'ar%' / 'ap%'
        Parties = 2,      ///< stock_ip in the range
        Salespersons = 4, ///< stock_sale in the range
        Currency = 8,     ///< stock_cash equal, when given
        FromDate = 16,    ///< stock_date >= the from-date, when given
        ToDate = 32,      ///< stock_date <= the to-date, when given
        All = 63,
    };

    bool payable = false;
    QString dateFrom, dateTo;                                 ///< "yyyy/mm/dd"; empty: open
    QString partyFrom, partyTo, salesFrom, salesTo, currency; ///< empty: open

    static AccountFilter of(const ReportInput &in);
    /// "C" for the receivable side, "S" for the payable one.
    QString partyType() const { return payable ? QStringLiteral("S") : QStringLiteral("C"); }
    /// Appends " and ..." for each `which` that is given, with bound values;
    /// `prefix` qualifies the columns ("stock_m.").
    void addConditions(QString &sql, QVariantList &values, int which, const QString &prefix = QString()) const;
    void addConditions(QString &sql, QVariantList &values, int which, const AccountColumns &columns) const;
    /// "應收" or "應付".
    QString side() const { return payable ? kPayableSide : kReceivableSide; }
    /// "請指定幣別!" without a currency.
    Result requireCurrency() const;
};

/// The cheque and cashier reports' date range: boxes "!9999/99/99;1;_"
/// (a blank one sets no bound), a day chosen for the from-date also set as
/// the to-date.
QList<ReportFilter> dateRangeFilters(const QString &label, const QString &fromVariable, const QString &toVariable);
/// A range of the company's bank numbers, each box with "瀏覽" through
/// BankAccountPicker::pick filling that box only.
QList<ReportFilter> bankRangeFilters(const QString &label, const QString &fromVariable, const QString &toVariable);
/// The cashier reports' title background, sky blue ($BBGGRR).
inline constexpr unsigned kCashierTitleColor = 0xF0CAA6;

/// A number as scratch text: plain decimal notation, no separators.
QString plainNumberText(double value);

/// The company's note in `column` of its `company` row (acct_mono1 for the
/// statement), and saving it.
QString companyNote(qdb::Connection &db, const QString &column);
Result saveCompanyNote(qdb::Connection &db, const QString &column, const QString &text);

} // namespace quelt
