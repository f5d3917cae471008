/*
 * Builds the figures of the analysis charts from a fixed table of four chart sources and one SQL
 * statement per source that yields label and value rows. chartPoints checks the grouping index and
 * builds the statement through pointsSql, which appends bound values in the same order as its
 * placeholders. It then reads the rows and turns each into a point. Dates reach pointsSql only for
 * sources with a period; the others get empty dates.
 */
#include "service/analysischarts.h"

#include "common/dbread.h"

namespace quelt::charts {
namespace {

// Both joins match on company and number, so a line is joined only to the header or item of its
// own company.
const QString kRepairJoin =
    QStringLiteral(" from service_item left join service_m"
                   " on (service_item.comp = service_m.comp and service_item.ser_no = service_m.ser_no)");
const QString kProductJoin = QStringLiteral(
    " from stock_item left join item on (stock_item.comp = item.comp and stock_item.item_no = item.item_no)");

// Built once on the first call; chartSource hands out pointers into this static list, so they stay
// valid for the rest of the program.
const QList<ChartSource> &sources()
{
    static const QList<ChartSource> list{
        {QStringLiteral("canaly1"),
         QStringLiteral("維修項目分析圖表"),
         QStringLiteral("維修項目分析圖表"),
         QStringLiteral("指定統計的類型"),
         {{QStringLiteral("服務項目"), QStringLiteral("service_item.item_name")},
          {QStringLiteral("服務類別"), QStringLiteral("service_item.item_cat")},
          {QStringLiteral("服務對象"), QStringLiteral("service_m.ser_name")}},
         true,
         QStringLiteral("服務分析圖.bmp")},
        {QStringLiteral("canaly2"),
         QStringLiteral("銷售分析圖表"),
         QStringLiteral("銷售分析圖表"),
         QStringLiteral("指定統計的類型"),
         {{QStringLiteral("依產品"), QStringLiteral("stock_item.item_no")},
          {QStringLiteral("依產品大類"), QStringLiteral("item.item_cat")},
          {QStringLiteral("依產品小類"), QStringLiteral("item.item_cat1")},
          {QStringLiteral("依客戶"), QStringLiteral("stock_m.stock_name")}},
         true,
         QStringLiteral("服務分析圖.bmp")},
        {QStringLiteral("canaly3"),
         QStringLiteral("客戶資料分析"),
         QStringLiteral("客戶資料統計分析圖表"),
         QStringLiteral("指定統計的類型"),
         {{QStringLiteral("客戶等級"), QStringLiteral("cus_type")},
          {QStringLiteral("地區別"), QStringLiteral("cus_area")},
          {QStringLiteral("行業別"), QStringLiteral("cus_biz")},
          {QStringLiteral("來源"), QStringLiteral("cus_source")}},
         false,
         QStringLiteral("客戶統計圖.bmp")},
        {QStringLiteral("canaly4"),
         QStringLiteral("客戶洽談分析"),
         QStringLiteral("客戶洽談統計分析圖表"),
         QStringLiteral("指定統計的內容"),
         {{QStringLiteral("客戶名稱"), QStringLiteral("cus_name")},
          {QStringLiteral("洽談類別"), QStringLiteral("his_type")}},
         false,
         QStringLiteral("客戶統計圖.bmp")},
    };
    return list;
}

// The period's conditions on `column` ("1 = 1" for an open period).
QString periodCondition(const QString &column, const QString &from, const QString &to, QVariantList &values)
{
    QStringList parts;
    // Values are appended in the order of the placeholders, for example a start date with no end
    // date gives "column >= ?" and one value. With neither date the result is "1 = 1" and no
    // value, so callers can always join it with "and".
    if (!from.isEmpty()) {
        parts << column + QStringLiteral(" >= ?");
        values << from;
    }
    if (!to.isEmpty()) {
        parts << column + QStringLiteral(" <= ?");
        values << to;
    }
    return parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QStringLiteral(" and "));
}

QString valueOrEmpty(const QString &column)
{
    // Null values become an empty string, so rows with no value are grouped together under an
    // empty label instead of a null one.
    return QStringLiteral("coalesce(") + column + QStringLiteral(", '')");
}

// Each source's statement: label, value, grouped and ordered by the label
// (by the product number for sales by product, whose label is its name).
QString pointsSql(const ChartSource &source, const QString &company, const QString &column, const QString &from,
                  const QString &to, QVariantList &values)
{
    const QString label = valueOrEmpty(column);
    if (source.name == QLatin1String("canaly1")) {
        // Every item of the company's orders gets a point; the period only counts.
        const QString inPeriod = periodCondition(QStringLiteral("service_m.ser_date"), from, to, values);
        values << company;
        return QStringLiteral("select ") + label + QStringLiteral(", sum(case when ") + inPeriod
               + QStringLiteral(" then 1 else 0 end)") + kRepairJoin + QStringLiteral(" where service_m.comp = ?")
               + QStringLiteral(" group by ") + label + QStringLiteral(" order by 1");
    }
    if (source.name == QLatin1String("canaly2")) {
        // The company and the sales pattern are appended before any period value, because the comp
        // and stock_type placeholders come before the period in both statements below.
        values << company << QStringLiteral("銷%");
        if (column == QLatin1String("stock_m.stock_name")) {
            const QString period = periodCondition(QStringLiteral("stock_date"), from, to, values);
            return QStringLiteral("select ") + label
                   + QStringLiteral(", sum(stock_acct) from stock_m where comp = ? and stock_type like ? and ") + period
                   + QStringLiteral(" group by ") + label + QStringLiteral(" order by 1");
        }
        const QString period = periodCondition(QStringLiteral("stock_item.stock_date"), from, to, values);
        const QString where =
            QStringLiteral(" where stock_item.comp = ? and stock_item.stock_type like ? and ") + period;
        // Grouping by product groups on the item number and labels each point with the largest
        // name of that number, so two products sharing a name stay apart. The points are ordered
        // by number.
        if (column == QLatin1String("stock_item.item_no"))
            return QStringLiteral("select max(") + valueOrEmpty(QStringLiteral("item.item_name"))
                   + QStringLiteral("), sum(stock_item.stock_acct)") + kProductJoin + where
                   + QStringLiteral(" group by stock_item.item_no order by stock_item.item_no");
        return QStringLiteral("select ") + label + QStringLiteral(", sum(stock_item.stock_acct)") + kProductJoin + where
               + QStringLiteral(" group by ") + label + QStringLiteral(" order by 1");
    }
    // Customer data and contacts count the company's rows per label in custom or cushis; no period
    // applies.
    values << company;
    const QString table = source.name == QLatin1String("canaly3") ? QStringLiteral("custom") : QStringLiteral("cushis");
    return QStringLiteral("select ") + label + QStringLiteral(", count(*) from ") + table
           + QStringLiteral(" where comp = ? group by ") + label + QStringLiteral(" order by 1");
}

} // namespace

QStringList chartNames()
{
    QStringList names;
    for (const ChartSource &s : sources())
        names << s.name;
    return names;
}

const ChartSource *chartSource(const QString &name)
{
    // Linear search over four entries; the first one whose name matches wins.
    for (const ChartSource &s : sources()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

Expected<QList<ChartPoint>> chartPoints(qdb::Connection &db, const QString &company, const ChartSource &source,
                                        int grouping, const QString &from, const QString &to)
{
    // An index outside the groupings is refused before any statement is built.
    if (grouping < 0 || grouping >= source.groupings.size())
        return Result::refused(QStringLiteral("請指定統計的類型!"));
    const bool period = source.hasPeriod;
    QVariantList values;
    const QString sql = pointsSql(source, company, source.groupings.at(grouping).column, period ? from : QString(),
                                  period ? to : QString(), values);
    // A failed read passes its result on unchanged instead of giving an empty list.
    const Expected<std::vector<QVariantList>> rows = readRows(db, sql, values, QString(), qdb::Prepare::ForValues);
    if (!rows)
        return rows.result();
    QList<ChartPoint> points;
    // Each row gives the label from its first column and the numeric value from its second, kept
    // in the order the statement sorted them.
    for (const QVariantList &row : *rows)
        points.append({row.value(0).toString(), storedNumber(row.value(1))});
    return points;
}

} // namespace quelt::charts
