/*
 * Builds the definition and run step of the list of material receipt or issue lines. runMovement
 * reads the stock_item lines of the chosen kind within the date and party filters, turns each into
 * a ten-field text row and stores the rows through openScratchRows. Only when that succeeds does
 * it retitle the party, slip and quantity columns for the chosen kind. materialMovementDefinition
 * ties the filters, columns, export settings, document editors and runMovement together,
 * MaterialMovementReport hands that definition to ReportWindow, and the window is registered under
 * "manuflist4" during static initialisation.
 */
#include "manufacturing/materialmovementreport.h"

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "manufacturing/outstandingquantityreport.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(MaterialMovementReport, "manuflist4");

namespace quelt::manufacturing {
namespace {

// The chosen kind is compared against this; any other kind is treated as an issue and its party is
// looked up among the suppliers.
const QString kReceipt = QStringLiteral("進料");

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

ReportResult runMovement(qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows)
{
    const QString kind = in.text(QStringLiteral("kind"));
    const bool receipt = kind == kReceipt;
    // The party among the customers for a receipt, the suppliers for an issue.
    QString sql = QStringLiteral(
        "select item_no, item_name, stock_ip, (select max(cus_name) from custom where custom.comp = stock_item.comp "
        "and custom.cus_type = ? and custom.cus_no = stock_item.stock_ip), stock_no, item_q, srec_type, srec_no "
        "from stock_item where stock_item.comp = ? and stock_type = ?");
    // The values follow the placeholders in statement order: the party type of the name subquery
    // comes first because that subquery precedes the where clause, then the company, then the
    // kind.
    QVariantList values{receipt ? QStringLiteral("C") : QStringLiteral("S"), main_comp, kind};
    // The two ranges go after the three fixed values and before the order by, which is appended
    // only once both are in.
    addRange(sql, values, QStringLiteral("stock_date"), in.date(QStringLiteral("date1")),
             in.date(QStringLiteral("date2")));
    addRange(sql, values, QStringLiteral("stock_ip"), in.text(QStringLiteral("cus1")).trimmed(),
             in.text(QStringLiteral("cus2")).trimmed());
    // stock_sn keeps the lines of one slip in their entered order under each product.
    sql += QStringLiteral(" order by item_no, stock_no, stock_sn");
    bool ok = true;
    const std::vector<QVariantList> lines = db.rows(sql, values, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());
    std::vector<QStringList> listed;
    listed.reserve(lines.size());
    // Field 0 and the last two stay empty and match the hidden P01, P09 and P10. The source joins
    // srec_type and srec_no with "-", so a line citing no order shows "-" alone. The quantity is
    // formatted through main_qty_fmt.
    for (const QVariantList &l : lines)
        listed.push_back({QString(), l.value(0).toString(), l.value(1).toString(), l.value(2).toString(),
                          l.value(3).toString(), l.value(4).toString(), fmtText(main_qty_fmt, storedNumber(l.value(5))),
                          l.value(6).toString() + u'-' + l.value(7).toString(), QString(), QString()});
    // Rows go to the scratch table named by the kind followed by "進出料". For example, kind "出料" is
    // stored under "出料進出料".
    ReportResult result = openScratchRows(db, kind + text("進出料"), kind, listed, rows);
    // Titles are replaced only on success. A receipt keeps customer captions and an issue switches
    // to supplier captions, and the slip and quantity captions take the kind as prefix.
    if (result.ok())
        result.titles = {{QStringLiteral("P04"), receipt ? text("客戶編號") : text("廠商編號")},
                         {QStringLiteral("P05"), receipt ? text("客戶名稱") : text("廠商名稱")},
                         {QStringLiteral("P06"), kind + text("單號")},
                         {QStringLiteral("P07"), kind + text("數量")}};
    return result;
}

} // namespace

ReportDefinition materialMovementDefinition()
{
    ReportDefinition d(QStringLiteral("manuflist4"), text("進出料明細表"), text("進出料明細表"),
                       QStringLiteral("mlist4"));
    d.filters = kindDateAndPartyFilters({kReceipt, text("出料")});
    // These captions are the receipt's; runMovement retitles P04 to P07 for each run.
    d.columns = {{QStringLiteral("P02"), text("產品編號"), 127},
                 {QStringLiteral("P03"), text("產品名稱"), 154},
                 {QStringLiteral("P04"), text("客戶編號"), 82},
                 {QStringLiteral("P05"), text("客戶名稱"), 106},
                 {QStringLiteral("P06"), text("進料單號"), 99},
                 {QStringLiteral("P07"), text("進料數量"), 80},
                 {QStringLiteral("P08"), text("來源單據"), 157},
                 ReportColumn(QStringLiteral("P09"), QString(), 60).hidden(),
                 ReportColumn(QStringLiteral("P01"), QString(), 60).hidden(),
                 ReportColumn(QStringLiteral("P10"), QString(), 60).hidden()};
    d.exportedColumns = 7;
    d.textColumns = QStringLiteral("A:B");
    d.companySource = QStringLiteral("frDBDataSet2");
    d.documentKindField = QStringLiteral("order_kind");
    // P06 holds the slip number, which opens the slip together with the kind held in order_kind.
    d.documentNumberField = QStringLiteral("P06");
    d.documentEditors = orderAndSlipEditors();
    d.run = runMovement;
    return d;
}

} // namespace quelt::manufacturing

MaterialMovementReport::MaterialMovementReport(QWidget *owner)
    : ReportWindow(quelt::manufacturing::materialMovementDefinition(), owner)
{}
