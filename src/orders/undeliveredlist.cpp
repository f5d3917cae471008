/*
 * Computes the undelivered quantities of one order for the 未交貨查詢 report. The order's lines are
 * summed per product, colour and size, and the delivering lines that cite the order are summed by
 * the same key. The difference fills an in-memory dataset. undeliveredDefinition ties
 * runUndelivered to two text filters and five shown columns.
 */
#include "orders/undeliveredlist.h"

#include <QHash>

#include "common/dockind.h"
#include "common/globals.h"
#include "common/linenumberorder.h"
#include "platform/db/connection.h"

namespace quelt {
namespace {

QString numberText(double value)
{
    // Up to 15 significant digits with no trailing zeros. For example, 3 prints as "3" and 2.5 as
    // "2.5".
    return QString::number(value, 'g', 15);
}

/// The kind of the lines that deliver an order: sales deliver customer
/// orders, purchase receipts deliver purchase orders.
QString deliveryKindOf(const QString &orderKind)
{
    // Any kind other than the purchase order counts as a customer order, so its deliveries are
    // sales.
    return orderKind == kind::purchaseOrder ? kind::purchase : kind::sale;
}

QString keyOf(const QString &itemNo, const QString &colour, const QString &size)
{
    // A control character separates the parts, so ("A","B","") and ("AB","","") give different
    // keys.
    return QStringList{itemNo, colour, size}.join(QChar(1));
}

ReportResult runUndelivered(qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows)
{
    const QString orderKind = in.text(QStringLiteral("kind"));
    const QString number = in.text(QStringLiteral("number"));
    bool ok = false;
    // coalesce turns a null colour or size into '' in both queries, so absent and empty values
    // meet on one key. Columns here are 0 product, 1 name, 2 colour, 3 size, 4 quantity.
    const auto ordered =
        db.rows(QStringLiteral("select item_no, item_name, coalesce(item_sp, ''), coalesce(item_sp1, ''), item_q "
                               "from stock_item where stock_no = ? and comp = ? and stock_type = ? order by ")
                    + lineNumberOrder(),
                {number, main_comp, orderKind}, &ok);
    if (!ok)
        return ReportResult::failed(db.lastError());
    // Deliveries are found through srec_type and srec_no. They have no name column, so colour and
    // size sit at 1 and 2.
    const auto delivered = db.rows(
        QStringLiteral("select item_no, coalesce(item_sp, ''), coalesce(item_sp1, ''), sum(item_q) from stock_item "
                       "where comp = ? and srec_type = ? and srec_no = ? and stock_type = ? "
                       "group by item_no, coalesce(item_sp, ''), coalesce(item_sp1, '')"),
        {main_comp, orderKind, number, deliveryKindOf(orderKind)}, &ok);
    if (!ok)
        return ReportResult::failed(db.lastError());
    QHash<QString, double> deliveredBy;
    for (const QVariantList &row : delivered)
        deliveredBy[keyOf(row.value(0).toString(), row.value(1).toString(), row.value(2).toString())] +=
            row.value(3).toDouble();

    struct Group {
        QString itemNo, name, colour, size;
        double quantity = 0;
    };
    std::vector<Group> groups;
    // groupOf maps a key to its index in groups. Groups keep the order of each key's first line,
    // repeated lines add up, and the name is that first line's.
    QHash<QString, size_t> groupOf;
    for (const QVariantList &row : ordered) {
        const QString key = keyOf(row.value(0).toString(), row.value(2).toString(), row.value(3).toString());
        auto at = groupOf.constFind(key);
        if (at == groupOf.constEnd()) {
            at = groupOf.insert(key, groups.size());
            groups.push_back({row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                              row.value(3).toString(), 0});
        }
        groups[*at].quantity += row.value(4).toDouble();
    }

    rows.close();
    // Fields are defined only the first time this dataset is used. Later runs reuse them after
    // close.
    if (rows.fieldCount() == 0) {
        // `comp` holds the undelivered quantity as text; the ordered one is kept, not shown.
        for (const char *name : {"item_no", "item_name", "item_sp", "item_sp1", "comp"})
            rows.defineField(QLatin1String(name), qdb::FieldType::String, 50);
        rows.defineField(QStringLiteral("item_q"), qdb::FieldType::Float);
    }
    rows.createDataset();
    for (const Group &g : groups) {
        // A key with no delivery looks up as 0, so the undelivered quantity equals the ordered
        // one. For example, ordered 10 and delivered 4 give "6", and over-delivery gives a
        // negative value. Deliveries of keys absent from the order are ignored.
        const double undelivered = g.quantity - deliveredBy.value(keyOf(g.itemNo, g.colour, g.size));
        rows.append();
        rows.fieldByName(QStringLiteral("item_no")).setValue(g.itemNo);
        rows.fieldByName(QStringLiteral("item_name")).setValue(g.name);
        rows.fieldByName(QStringLiteral("item_sp")).setValue(g.colour);
        rows.fieldByName(QStringLiteral("item_sp1")).setValue(g.size);
        rows.fieldByName(QStringLiteral("item_q")).setValue(g.quantity);
        rows.fieldByName(QStringLiteral("comp")).setValue(numberText(undelivered));
        rows.post();
    }
    // A default result means success.
    return {};
}

} // namespace

ReportDefinition undeliveredDefinition()
{
    ReportDefinition d;
    d.name = QStringLiteral("undelivered");
    d.title = QStringLiteral("未交貨查詢");
    d.filters = {ReportFilter(FilterRole::Text, QStringLiteral("單據類別"), QStringLiteral("kind")),
                 ReportFilter(FilterRole::Text, QStringLiteral("單號"), QStringLiteral("number"))};
    d.columns = {{QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
                 {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160},
                 {QStringLiteral("item_sp"), QStringLiteral("顏色"), 40},
                 {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 40},
                 {QStringLiteral("comp"), QStringLiteral("未交貨數量"), 90}};
    d.askToPrint = false;
    d.run = runUndelivered;
    return d;
}

} // namespace quelt
