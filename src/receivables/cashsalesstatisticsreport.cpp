/*
 * Builds the definition and the built-in print layout of the cash sales statistics report. The
 * definition's run callback passes the entered filters to runCashSalesStatistics, which reads
 * payment rows without a settlement number, joined to their documents, into the shown dataset
 * ordered by payment date. The layout reads that dataset as frDBDataSet1: a group header per
 * payment date, one data line per payment with its amount in the column of its kind, and day and
 * grand totals. The Kinds table feeds both the data lines and the totals, so their columns line
 * up.
 */
#include "receivables/cashsalesstatisticsreport.h"

#include "common/globals.h"
#include "reports/reportrunner.h"

namespace quelt {
namespace {

ReportResult runCashSalesStatistics(const ReportInput &in, qdb::Dataset &shown)
{
    // A missing currency stops the report before any SQL is built and returns the filter's own
    // message.
    const AccountFilter filter = AccountFilter::of(in);
    if (const Result currency = filter.requireCurrency(); !currency)
        return ReportResult::failed(currency.message(), true);
    // The where clause tests stock_m.comp, so a payment whose document has no stock_m row drops
    // out despite the left join, because the null comp never equals the company.
    QString sql = QStringLiteral(
        "select stock_m.stock_sname as stock_name, stock_m.stock_ip as stock_ip, stock_m.stock_no as stock_no, "
        "stock_m.stock_type as stock_type, acct_stock.acct_date as acct_date, acct_stock.stock_re as stock_re, "
        "acct_stock.acct_retype as acct_retype, acct_stock.acct_sale as acct_sale, acct_stock.acct_memo as acct_memo "
        "from acct_stock left join stock_m on (stock_m.comp = acct_stock.comp and stock_m.stock_type = "
        "acct_stock.stock_type and stock_m.stock_no = acct_stock.stock_no) where stock_m.comp = ? "
        "and (acct_stock.acct_no is null or acct_stock.acct_no = '')");
    QVariantList values{main_comp};
    AccountColumns columns;
    columns.party = QStringLiteral("stock_m.stock_ip");
    columns.salesperson = QStringLiteral("acct_stock.acct_sale");
    columns.currency = QStringLiteral("stock_m.stock_cash");
    columns.date = QStringLiteral("acct_stock.acct_date");
    // The party, salesperson, currency and date conditions are mapped onto the joined columns;
    // every condition flag except Side is applied, matching options.side being false in the
    // definition.
    filter.addConditions(sql, values, AccountFilter::All & ~AccountFilter::Side, columns);
    // One group per payment date in the layout.
    sql += QStringLiteral(" order by acct_stock.acct_date, stock_m.stock_type, stock_m.stock_no, acct_stock.sn");
    // The shown dataset is reopened with the built SQL and values; an open failure returns the
    // database message.
    if (const Result opened = reopen(shown, sql, values); !opened)
        return ReportResult::failed(opened.message());
    return {};
}

// The four kinds that have a column and totals, and the column's left edge.
const std::pair<const char *, int> Kinds[] = {{"現金", 80}, {"刷卡", 124}, {"匯款", 146}, {"支票", 168}};

// Returns a summing expression in which each row adds its stock_re when acct_retype equals the
// kind and 0 otherwise, so kindSum("刷卡") totals only card payments within the band's range.
QString kindSum(const char *kind)
{
    return QStringLiteral("[SUM(IIF(frDBDataSet1.\"acct_retype\" = '%1', frDBDataSet1.\"stock_re\", 0))]")
        .arg(QString::fromUtf8(kind));
}

// Makes a 4.5-high, 9-point text object at (x, y) with width w; align goes into hAlign unchanged
// and defaults to 0.
qrep::ReportObject text(const QString &name, double x, double y, double w, const QString &content, bool bold = false,
                        int align = 0)
{
    qrep::ReportObject o;
    o.name = name;
    o.rect = QRectF(x, y, w, 4.5);
    o.text = content;
    o.font.size = 9;
    o.font.bold = bold;
    o.hAlign = align;
    return o;
}

// Amounts are 22 wide, the spacing between the later kind edges 124, 146 and 168, with hAlign 2
// and the [sfor1] display format.
qrep::ReportObject amount(const QString &name, double x, double y, const QString &content, bool bold = false)
{
    qrep::ReportObject o = text(name, x, y, 22, content, bold, 2);
    o.format = QStringLiteral("[sfor1]");
    return o;
}

// Sets only type, name and height; callers add objects and any condition or dataset.
qrep::Band band(qrep::BandType type, const QString &name, double height)
{
    qrep::Band b;
    b.type = type;
    b.name = name;
    b.height = height;
    return b;
}

/// A band of the four kinds' sums (day totals or grand totals).
qrep::Band totalsBand(qrep::BandType type, const QString &name, const QString &label)
{
    // The label sits at x 40, under the customer name, and one bold amount per kind follows at
    // that kind's edge, named after the band plus the edge, e.g. DayTotals80 for cash.
    qrep::Band b = band(type, name, 6);
    b.objects << text(name + QStringLiteral("Label"), 40, 0.8, 40, label, true);
    for (const auto &[kind, x] : Kinds)
        b.objects << amount(name + QString::number(x), x, 0.8, kindSum(kind), true);
    return b;
}

} // namespace

ReportDefinition cashSalesStatisticsDefinition()
{
    // The layout name acct7 matches the one set in cashSalesStatisticsLayout.
    ReportDefinition d(QStringLiteral("acctlist7"), QStringLiteral("銷貨現收統計"), QStringLiteral("銷貨現收統計"),
                       QStringLiteral("acct7"));
    AccountReportOptions options;
    // No side filter, matching the Side flag left out at query time.
    options.side = false;
    options.floorDate = QStringLiteral("1900/01/01");
    d.filters = accountReportFilters(options);
    d.filters.front().startSet(); // the from-date starts today too
    d.columns = {
        {QStringLiteral("acct_date"), QStringLiteral("收款日期"), 80},
        {QStringLiteral("stock_type"), QStringLiteral("單別"), 60},
        {QStringLiteral("stock_no"), QStringLiteral("單號"), 100},
        {QStringLiteral("stock_ip"), QStringLiteral("客戶編號"), 90},
        {QStringLiteral("stock_name"), QStringLiteral("客戶名稱"), 120},
        {QStringLiteral("acct_retype"), QStringLiteral("收款類別"), 70},
        {QStringLiteral("stock_re"), QStringLiteral("金額"), 90},
        {QStringLiteral("acct_sale"), QStringLiteral("收款人"), 80},
        {QStringLiteral("acct_memo"), QStringLiteral("備註"), 160},
    };
    // All nine columns are exported; C:D names the third and fourth, stock_no and stock_ip.
    d.exportedColumns = 9;
    d.textColumns = QStringLiteral("C:D");
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &shown) {
        return runCashSalesStatistics(in, shown);
    };
    return d;
}

qrep::Layout cashSalesStatisticsLayout()
{
    qrep::Layout layout;
    layout.name = QStringLiteral("acct7");
    layout.page = qrep::PageSetup{};

    // The page header carries the company title from frDBDataSet9 above the report title, both 190
    // wide.
    qrep::Band heading = band(qrep::BandType::PageHeader, QStringLiteral("Heading"), 17);
    qrep::ReportObject company =
        text(QStringLiteral("CompanyTitle"), 0, 0, 190, QStringLiteral("[frDBDataSet9.\"comp_title\"]"), true, 1);
    company.font.size = 14;
    company.rect.setHeight(8);
    qrep::ReportObject title = text(QStringLiteral("Title"), 0, 9, 190, QStringLiteral("銷貨現收統計"), true, 1);
    title.font.size = 13;
    title.rect.setHeight(7);
    heading.objects << company << title;

    // The headings and the ranges, once at the start of the rows.
    qrep::Band columns = band(qrep::BandType::ReportTitle, QStringLiteral("Columns"), 16);
    qrep::ReportObject parties = text(QStringLiteral("Parties"), 0, 0, 63, QStringLiteral("客戶: [cus1]-[cus2]"));
    // Each range prints only when both of its ends are filled; the period prints on every run.
    parties.printIf = QStringLiteral("(cus1 <> '') and (cus2 <> '')");
    qrep::ReportObject salespersons =
        text(QStringLiteral("Salespersons"), 127, 0, 63, QStringLiteral("收款人: [sale1]-[sale2]"), false, 2);
    salespersons.printIf = QStringLiteral("(sale1 <> '') and (sale2 <> '')");
    columns.objects << parties
                    << text(QStringLiteral("Period"), 63, 0, 64, QStringLiteral("日期: [date1]-[date2]"), false, 1)
                    << salespersons;
    // The heading x positions and widths match the data lines: name at 40, cash at 80, collector
    // at 102, then card, remittance and cheque at 124, 146 and 168, each 22 wide.
    const std::tuple<const char *, const char *, double, double, int> headings[] = {
        {"KindTitle", "單別", 0, 14, 0},          {"NumberTitle", "單號", 14, 26, 0},
        {"NameTitle", "客戶名稱", 40, 40, 0},     {"CashTitle", "現金", 80, 22, 2},
        {"CollectorTitle", "收款人", 102, 22, 0}, {"CardTitle", "刷卡", 124, 22, 2},
        {"RemittanceTitle", "匯款", 146, 22, 2},  {"ChequeTitle", "支票", 168, 22, 2}};
    for (const auto &[name, caption, x, w, align] : headings)
        columns.objects << text(QLatin1String(name), x, 6, w, QString::fromUtf8(caption), true, align);
    qrep::ReportObject rule;
    rule.type = qrep::ObjectType::Line;
    rule.name = QStringLiteral("HeadingBottom");
    rule.rect = QRectF(0, 11.5, 190, 0);
    columns.objects << rule;

    // A new group starts whenever acct_date changes, which depends on the query ordering by
    // acct_date first.
    qrep::Band day = band(qrep::BandType::GroupHeader, QStringLiteral("Day"), 6);
    day.condition = QStringLiteral("[frDBDataSet1.\"acct_date\"]");
    day.objects << text(QStringLiteral("Date"), 0, 0.8, 60, QStringLiteral("[frDBDataSet1.\"acct_date\"] ([cash1])"),
                        true);

    qrep::Band line = band(qrep::BandType::MasterData, QStringLiteral("Payment"), 5);
    line.dataset = QStringLiteral("frDBDataSet1");
    line.objects << text(QStringLiteral("Kind"), 0, 0.3, 14, QStringLiteral("[frDBDataSet1.\"stock_type\"]"))
                 << text(QStringLiteral("Number"), 14, 0.3, 26, QStringLiteral("[frDBDataSet1.\"stock_no\"]"))
                 << text(QStringLiteral("Name"), 40, 0.3, 40, QStringLiteral("[frDBDataSet1.\"stock_name\"]"))
                 << text(QStringLiteral("Collector"), 102, 0.3, 22, QStringLiteral("[frDBDataSet1.\"acct_sale\"]"));
    // Each row gets four amount objects, one per kind, and printIf shows only the one whose kind
    // equals acct_retype.
    for (const auto &[kind, x] : Kinds) {
        qrep::ReportObject money =
            amount(QStringLiteral("Amount%1").arg(x), x, 0.3, QStringLiteral("[frDBDataSet1.\"stock_re\"]"));
        money.printIf = QStringLiteral("frDBDataSet1.\"acct_retype\" = '%1'").arg(QString::fromUtf8(kind));
        line.objects << money;
    }

    // Band order: the page header, the headings once, then per date the group header, its lines
    // and the day totals footer, and the grand totals as the summary.
    layout.bands << heading << columns << day << line
                 << totalsBand(qrep::BandType::GroupFooter, QStringLiteral("DayTotals"), QStringLiteral("本日合計"))
                 << totalsBand(qrep::BandType::ReportSummary, QStringLiteral("GrandTotals"), QStringLiteral("總計"));
    return layout;
}

} // namespace quelt
