/*
 * Serves three header-level document reports from one table of variants: by party, by salesperson,
 * and the account summary. Each window's Name picks its variant. The variant decides the date
 * start, whether a warehouse filter exists, whether a currency is required, the print tick's name,
 * the sort order and the grid columns. The run reads stock_m headers of record type 'S' within the
 * filters and passes the layout a query for the current document's lines.
 */
#include "reports/documentdetailreport.h"

#include "common/globals.h"
#include "common/linenumberorder.h"
#include "reports/reportrunner.h"
#include "reports/tradefilters.h"
#include "shell/windowregistry.h"

namespace {

// All three Names build the same window class; the Name alone selects the variant.
QWidget *openDocumentDetail(const QString &name, QWidget *owner)
{
    return new DocumentDetailReport(name, owner);
}

const quelt::WindowRegistrar byParty("stocklist3", [](QWidget *owner) {
    return openDocumentDetail(QStringLiteral("stocklist3"), owner);
});
const quelt::WindowRegistrar bySalesperson("stocklist3_2", [](QWidget *owner) {
    return openDocumentDetail(QStringLiteral("stocklist3_2"), owner);
});
const quelt::WindowRegistrar summary("stocklist5", [](QWidget *owner) {
    return openDocumentDetail(QStringLiteral("stocklist5"), owner);
});

} // namespace

namespace quelt {
namespace {

/// How the grid lays the header fields out.
enum class Columns { ByParty, BySalesperson, Summary };

/// One row of the table of differences.
struct Variant {
    // Name, window caption, printed title and layout, in the order documentDetailDefinition passes
    // them on.
    const char *name, *caption, *title, *layout;
    bool fromToday;            ///< the from-date starts today, else on the month's first day
    bool warehouse;            ///< a warehouse filter starting at the login's warehouse
    bool currencyRequired;     ///< the first currency chosen and a blank one refused; else blank for every currency
    const char *linesVariable; ///< the check box "是否列印明細" as the layout reads it
    const char *order;         ///< a missing salesperson sorts as a blank one on both engines
    Columns columns;
    // How many grid columns export, and the column letters given as textColumns.
    int exported;
    const char *textColumns;
};

// Example: stocklist3_2 starts on the month's first day, has a warehouse filter and a required
// currency, and sorts by salesperson, date and party. stocklist5 starts both dates on the preset
// day, has no warehouse filter and lets a blank currency stand for all currencies.
const Variant kVariants[] = {
    {"stocklist3", "銷貨明細-對象別", "銷/進貨明細表-對象別", "list3", false, true, true, "dprt",
     "stock_ip, stock_no, stock_type", Columns::ByParty, 11, "D:E"},
    {"stocklist3_2", "銷貨明細-業務別", "銷/進貨明細表-業務別", "list32", false, true, true, "rep",
     "coalesce(stock_sale, ''), stock_date, stock_ip, stock_no, stock_type", Columns::BySalesperson, 11, "D:E"},
    {"stocklist5", "帳款彙總", "帳款彙總表-業務別", "list5", true, false, false, "rep",
     "coalesce(stock_sale, ''), stock_date, stock_ip, stock_no, stock_type", Columns::Summary, 12, "A:B"},
};

const Variant &variantNamed(const QString &name)
{
    // An unknown Name falls back to the first variant, the party report.
    for (const Variant &v : kVariants)
        if (name == QLatin1String(v.name))
            return v;
    return kVariants[0];
}

// The header fields the grid and the layout read: the document, its
// amounts (`stock_acct` signed by the kind, the others unsigned), what was
// settled and is open, and the party's details for the layout.
const char *const kFields =
    "stock_type, stock_store, stock_date, stock_no, stock_ip, stock_sale, stock_sum, stock_option, stock_text, "
    "stock_acct, stock_ivno, stock_tel1, stock_total, stock_ms, stock_name, stock_sname, stock_add, stock_pay, "
    "stock_send, stock_out, stock_invname, stock_invtype, stock_mail, comp, acct_no, stock_att, stock_cash, "
    "acct_type, acct_style, stock_re, stock_re1, stock_re2, stock_ar";

ReportResult runDocuments(const Variant &variant, qdb::Connection &, const ReportInput &in, qdb::Dataset &rows)
{
    const QString currency = in.text(QStringLiteral("cash1"));
    // A required currency left blank stops the run before any query.
    if (variant.currencyRequired && currency.isEmpty())
        return ReportResult::failed(kCurrencyMissing, true);
    // Only headers of record type 'S' are read.
    QString sql =
        QStringLiteral("select %1 from stock_m where comp = ? and rec_type = 'S'").arg(QLatin1String(kFields));
    QVariantList values{main_comp};
    addRange(sql, values, QStringLiteral("stock_ip"), in.text(QStringLiteral("cus1")), in.text(QStringLiteral("cus2")));
    // Both dates always: a blank from-date admits every date, a blank
    // to-date none.
    sql += QStringLiteral(" and stock_date >= ? and stock_date <= ?");
    values << in.filter.dateFrom << in.filter.dateTo;
    // The warehouse applies only for variants that offer it, and only when one is chosen.
    if (variant.warehouse && !in.filter.warehouse.isEmpty()) {
        sql += QStringLiteral(" and stock_store = ?");
        values << in.filter.warehouse;
    }
    // A blank currency adds no bound, so the summary covers every currency.
    if (!currency.isEmpty()) {
        sql += QStringLiteral(" and stock_cash = ?");
        values << currency;
    }
    addRange(sql, values, QStringLiteral("stock_sale"), in.text(QStringLiteral("sale1")),
             in.text(QStringLiteral("sale2")));
    // The kind filter, passed through sideOf, becomes a prefix that stock_type must start with.
    addStartsWith(sql, values, QStringLiteral("stock_type"), sideOf(in.text(QStringLiteral("kind"))));
    // The order comes from the variant; the party report sorts by party, then number, then kind.
    sql += QStringLiteral(" order by ") + QLatin1String(variant.order);
    if (const Result opened = reopen(rows, sql, values); !opened)
        return ReportResult::failed(opened.message());

    // The three listed fields of the current header fill the print query's placeholders in order
    // (number, kind, company), so the layout reads that document's lines.
    ReportResult result;
    // The lines of the document the layout prints, read again as it moves on.
    result.printSources.push_back({QStringLiteral("frDBDataSet2"),
                                   QStringLiteral("select * from stock_item where stock_no = ? and stock_type = ? "
                                                  "and comp = ? order by ")
                                       + lineNumberOrder(),
                                   {},
                                   QStringLiteral("stock_no;stock_type;comp")});
    return result;
}

// The shared columns are built once and placed per layout. The two helpers vary only the titles of
// the salesperson and signed-total columns.
QList<ReportColumn> columnsOf(Columns kind)
{
    const ReportColumn type(QStringLiteral("stock_type"), QStringLiteral("類別"), 70);
    const ReportColumn store(QStringLiteral("stock_store"), QStringLiteral("倉庫"), 60);
    const ReportColumn date(QStringLiteral("stock_date"), QStringLiteral("日期"), 80);
    const ReportColumn number(QStringLiteral("stock_no"), QStringLiteral("單號"), 110);
    const ReportColumn party(QStringLiteral("stock_ip"), QStringLiteral("對象"), 80);
    const ReportColumn sum(QStringLiteral("stock_sum"), QStringLiteral("小計"), 90, ColumnType::Amount);
    const ReportColumn option(QStringLiteral("stock_option"), QStringLiteral("加扣款"), 80, ColumnType::Amount);
    const ReportColumn tax(QStringLiteral("stock_text"), QStringLiteral("稅金"), 80, ColumnType::Amount);
    const ReportColumn invoice(QStringLiteral("stock_ivno"), QStringLiteral("發票號碼"), 90);
    const ReportColumn allowance(QStringLiteral("stock_ms"), QStringLiteral("折讓"), 80, ColumnType::Amount);
    const auto salesperson = [](const char *title) {
        return ReportColumn(QStringLiteral("stock_sale"), QString::fromUtf8(title), 80);
    };
    const auto signedTotal = [](const char *title) {
        return ReportColumn(QStringLiteral("stock_acct"), QString::fromUtf8(title), 90, ColumnType::Amount);
    };
    switch (kind) {
    case Columns::ByParty:
        // Party layout: the signed total stock_acct appears under "總金額", and the allowance is
        // carried but hidden. That makes 12 columns here, while the variant exports 11.
        return {type,    store,
                date,    number,
                party,   salesperson("負責業務"),
                sum,     option,
                tax,     signedTotal("總金額"),
                invoice, ReportColumn(allowance).hidden()};
    // Salesperson layout: the salesperson moves to second place and the signed total is titled
    // "總計".
    case Columns::BySalesperson:
        return {
            type,    salesperson("負責業務"),         store, date, number, party, sum, option, tax, signedTotal("總計"),
            invoice, ReportColumn(allowance).hidden()};
    // Summary layout: the allowance is shown and the unsigned stock_total takes the signed total's
    // place. All 12 columns export.
    case Columns::Summary:
        return {type,
                salesperson("業務"),
                store,
                date,
                number,
                party,
                option,
                allowance,
                sum,
                tax,
                ReportColumn(QStringLiteral("stock_total"), QStringLiteral("總計"), 90, ColumnType::Amount),
                invoice};
    }
    // Reached only for a value outside the three layouts, giving an empty grid.
    return {};
}

} // namespace

ReportDefinition documentDetailDefinition(const QString &name)
{
    const Variant &v = variantNamed(name);
    ReportDefinition d(QLatin1String(v.name), QString::fromUtf8(v.caption), QString::fromUtf8(v.title),
                       QLatin1String(v.layout));
    // The from-date starts on the preset day for the summary and on the month's first day
    // otherwise.
    ReportFilter from(FilterRole::DateFrom, QStringLiteral("期間從"), QStringLiteral("date1"));
    if (v.fromToday)
        from.startSet();
    else
        from.startMonthStart();
    d.filters
        << tradeKindFilter() << from.applyAlways()
        << ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")).startSet().applyAlways();
    // Only variants with a warehouse get this filter, preset when the window opens.
    if (v.warehouse)
        d.filters << ReportFilter(FilterRole::Warehouse, QStringLiteral("倉庫"), QStringLiteral("store")).startSet();
    // The currency filter is told whether a blank is allowed. The print tick starts set under the
    // variant's own variable name.
    d.filters
        << partyRangeFilters() << currencyFilter(v.currencyRequired) << salespersonFilters()
        << ReportFilter(FilterRole::Check, QStringLiteral("是否列印明細"), QLatin1String(v.linesVariable)).startSet();
    d.columns = columnsOf(v.columns);
    // The layout reads the company details from frDBDataSet3.
    d.companySource = QStringLiteral("frDBDataSet3");
    d.exportedColumns = v.exported;
    d.textColumns = QLatin1String(v.textColumns);
    // Capturing v by reference holds because it points into the static table, which outlives every
    // definition.
    d.run = [&v](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) {
        return runDocuments(v, db, in, rows);
    };
    return d;
}

} // namespace quelt

DocumentDetailReport::DocumentDetailReport(const QString &name, QWidget *owner)
    : ReportWindow(quelt::documentDetailDefinition(name), owner)
{}
