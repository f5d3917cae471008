/*
 * Defines the "客戶廠商明細" report, registers its window under "stocklist7" and builds that window from
 * the definition. The definition holds a kind choice, the salesperson range filters and nine grid
 * columns. Its run builds a select of the company's `custom` rows from the panel's values and
 * reopens the grid's rows with it. Exports take the nine columns, with D:E stored as text. There
 * is no company row and no question to print after a run.
 */
#include "reports/partylistreport.h"

#include "common/globals.h"
#include "reports/reportrunner.h"
#include "reports/tradefilters.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(PartyListReport, "stocklist7");

namespace quelt {
namespace {

const QString kCustomers = QStringLiteral("客戶");
const QString kSuppliers = QStringLiteral("廠商");

// "客戶" narrows the rows to cus_type 'C' and "廠商" to 'S'; any other text, including a blank choice,
// lists both kinds. Ordering by number and then type puts a number used by both kinds on adjacent
// rows. A failed open comes back as a database error, not a refusal.
ReportResult runParties(qdb::Connection &, const ReportInput &in, qdb::Dataset &rows)
{
    QString sql = QStringLiteral("select cus_no, cus_name, cus_tel1, cus_tel2, cus_fax, cus_att, cus_sale, cus_add, "
                                 "cus_add1, comp, cus_type from custom where comp = ?");
    QVariantList values{main_comp};
    const QString type = in.text(QStringLiteral("type1"));
    if (type == kCustomers || type == kSuppliers) {
        sql += QStringLiteral(" and cus_type = ?");
        values << (type == kCustomers ? QStringLiteral("C") : QStringLiteral("S"));
    }
    addRange(sql, values, QStringLiteral("cus_sale"), in.text(QStringLiteral("sale1")),
             in.text(QStringLiteral("sale2")));
    if (const Result opened = reopen(rows, sql + QStringLiteral(" order by cus_no, cus_type"), values); !opened)
        return ReportResult::failed(opened.message());
    return {};
}

} // namespace

ReportDefinition partyListDefinition()
{
    ReportDefinition d(QStringLiteral("stocklist7"), QStringLiteral("客戶廠商明細"), QStringLiteral("客戶廠商明細表"),
                       QStringLiteral("list7"));
    ReportFilter type(FilterRole::Choice, QStringLiteral("類別"), QStringLiteral("type1"));
    type.choices = QStringList{kCustomers, kSuppliers};
    d.filters << type << salespersonFilters();
    d.columns = {
        {QStringLiteral("cus_no"), QStringLiteral("編號"), 90},
        {QStringLiteral("cus_name"), QStringLiteral("名稱"), 160},
        {QStringLiteral("cus_tel1"), QStringLiteral("電話1"), 100},
        {QStringLiteral("cus_tel2"), QStringLiteral("電話2"), 100},
        {QStringLiteral("cus_fax"), QStringLiteral("傳真"), 100},
        {QStringLiteral("cus_att"), QStringLiteral("聯絡人"), 80},
        {QStringLiteral("cus_sale"), QStringLiteral("負責業務"), 80},
        {QStringLiteral("cus_add"), QStringLiteral("聯絡地址"), 220},
        {QStringLiteral("cus_add1"), QStringLiteral("送貨地址"), 220},
    };
    // An empty source name gives the layout no company row, so list7 prints without a letterhead.
    d.companySource.clear();
    d.exportedColumns = 9;
    // In the column order above, D and E are "電話2" and "傳真".
    d.textColumns = QStringLiteral("D:E");
    d.askToPrint = false;
    d.run = runParties;
    return d;
}

} // namespace quelt

PartyListReport::PartyListReport(QWidget *owner) : ReportWindow(quelt::partyListDefinition(), owner) {}
