/*
 * Computes a manufacturing order's outstanding quantities per product with nothing stored.
 * `followingKind` picks the kind of the citing lines for an order kind and query. `progress` reads
 * the order's own quantities, merges them per product number, then subtracts the summed quantities
 * of citing lines of that kind. `followUpKind` and `outstandingTitle` give the kind and column
 * title the page needs.
 */
#include "manufacturing/manufacturingprogress.h"

#include "common/dbread.h"
#include "common/dockind.h"

#include <QHash>

namespace quelt::manufacturing {

QString followingKind(const QString &orderKind, Progress query)
{
    switch (query) {
    case Progress::Undelivered:
        // Delivery depends on the order's kind; a production order, or any other kind, gets an
        // empty kind.
        if (orderKind == kind::processingOrder)
            return kind::sale;
        if (orderKind == kind::subcontractOrder)
            return kind::purchase;
        return QString();
    case Progress::Unrequisitioned:
        return QStringLiteral("領料");
    case Progress::NotReceived:
        return QStringLiteral("入庫");
    }
    return QString();
}

QString followUpKind(Progress query)
{
    // Requisition and receipt ignore the order kind, so passing an empty one still gives "領料" or
    // "入庫".
    return query == Progress::Undelivered ? QString() : followingKind(QString(), query);
}

QString outstandingTitle(Progress query)
{
    switch (query) {
    case Progress::Undelivered:
        return QStringLiteral("未交貨數量");
    case Progress::Unrequisitioned:
        return QStringLiteral("未領料數量");
    case Progress::NotReceived:
        return QStringLiteral("未入庫數量");
    }
    return QString();
}

Expected<std::vector<ProgressRow>> progress(qdb::Connection &connection, const QString &comp, const QString &orderKind,
                                            const QString &number, Progress query)
{
    // One message serves both reads.
    const QString failed = QStringLiteral("資料讀取失敗!");
    // The order's own quantities in line (or component) order.
    const auto own = readRows(
        connection,
        query == Progress::Unrequisitioned
            ? QStringLiteral("select item_ano, item_name, item_q from stock_itembom where stock_no = ? and comp = ? "
                             "and stock_type = ? order by item_no, sn")
            : QStringLiteral("select item_no, item_name, item_q from indus_item where stock_no = ? and comp = ? "
                             "and stock_type = ? order by stock_sn"),
        {number, comp, orderKind}, failed);
    // A failed read hands its result back unchanged.
    if (!own)
        return own.result();
    std::vector<ProgressRow> rows;
    // Maps a product number to its index in `rows`; the first line of a product fixes its position
    // and name. Lines A 5, B 2, A 3 give A 8 (named by the first A line), then B 2.
    QHash<QString, size_t> rowOf;
    for (const QVariantList &r : *own) {
        const QString itemNo = r.value(0).toString();
        auto at = rowOf.constFind(itemNo);
        if (at == rowOf.constEnd()) {
            at = rowOf.insert(itemNo, rows.size());
            rows.push_back({itemNo, r.value(1).toString(), 0});
        }
        rows[*at].outstanding += r.value(2).toDouble();
    }
    const QString following = followingKind(orderKind, query);
    // A delivery query on a production order returns the order's own quantities with nothing
    // subtracted.
    if (following.isEmpty())
        return rows;
    const auto cited = readRows(connection,
                                QStringLiteral("select item_no, sum(item_q) from stock_item where srec_no = ? "
                                               "and comp = ? and srec_type = ? and stock_type = ? group by item_no"),
                                {number, comp, orderKind, following}, failed);
    if (!cited)
        return cited.result();
    for (const QVariantList &r : *cited) {
        // Citing products the order lacks are skipped; nothing stops the result at zero, so citing
        // 10 against 8 ordered shows -2.
        const auto at = rowOf.constFind(r.value(0).toString());
        if (at != rowOf.constEnd())
            rows[*at].outstanding -= r.value(1).toDouble();
    }
    return rows;
}

} // namespace quelt::manufacturing
