/*
 * Builds the four outstanding-quantity reports of the manufacturing orders and registers a window
 * factory for each. A run reads the orders' planned rows through one of three Readings and sums
 * what citing slip lines took per key. allocateRemaining then sets those sums against the planned
 * rows, and only rows with a positive open quantity are kept. They are written as this login's
 * report1 scratch rows, which openScratchRows reopens into the window's dataset. orderConditions
 * supplies one set of order bounds, with its bound values, that both the source and the settled
 * query share. The undelivered reports fix their kind at construction; the other two take it from
 * the panel and retitle their party columns after each run.
 */
#include "manufacturing/outstandingquantityreport.h"

#include "common/globals.h"
#include "common/dbread.h"
#include "common/numfmt.h"
#include "documents/transferinpicker.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "reports/tradefilters.h"
#include "shell/windowregistry.h"

namespace {

using quelt::manufacturing::Outstanding;

const quelt::WindowRegistrar processing("manuflist1", [](QWidget *owner) -> QWidget * {
    return new OutstandingQuantityReport(Outstanding::Undelivered, QStringLiteral("代工"), owner);
});
const quelt::WindowRegistrar subcontract("manuflist1_1", [](QWidget *owner) -> QWidget * {
    return new OutstandingQuantityReport(Outstanding::Undelivered, QStringLiteral("託工"), owner);
});
const quelt::WindowRegistrar unissued("manuflist2", [](QWidget *owner) -> QWidget * {
    return new OutstandingQuantityReport(Outstanding::Unissued, QString(), owner);
});
const quelt::WindowRegistrar unreceived("manuflist3", [](QWidget *owner) -> QWidget * {
    return new OutstandingQuantityReport(Outstanding::Unreceived, QString(), owner);
});

} // namespace

namespace quelt::manufacturing {
namespace {

// These are also the choices the kind filter offers, so the chosen kind compares equal to exactly
// one of them.
const QString kProcessing = QStringLiteral("代工");
const QString kSubcontract = QStringLiteral("託工");
const QString kProduction = QStringLiteral("製令");

QString text(const char *s)
{
    // Turns a UTF-8 literal into a QString for the Chinese titles and slip kinds.
    return QString::fromUtf8(s);
}

/// The column titles that change with the kind.
struct KindWords {
    QString party, partyName, number, ordered, open;
};

KindWords wordsOf(const QString &kind)
{
    // Processing orders name a customer and count what is undelivered, subcontract orders a
    // supplier and what is not yet received; any other kind, production included, gets a supplier
    // code, a department name and no quantity titles, which only the undelivered report uses.
    if (kind == kProcessing)
        return {text("客戶編號"), text("客戶名稱"), text("代工單號"), text("代工數量"), text("未出數量")};
    if (kind == kSubcontract)
        return {text("廠商編號"), text("廠商名稱"), text("託工單號"), text("託工數量"), text("未進數量")};
    return {text("廠商編號"), text("部門名稱"), text("製令單號"), QString(), QString()};
}

/// One row of a run's source: the scratch columns P01..P10 but the open
/// quantity, the key its settled lines are counted by, and what was planned.
struct SourceRow {
    // Ten texts, P01 first; the entry at Reading::openColumn is left empty here and filled by
    // runReading.
    QStringList columns;
    // Built with remainingKey from the order number, the product and, for components, the parent,
    // so it meets the settled map's key for the same lines.
    QString key;
    double planned = 0;
};

/// How one report reads: its source rows and what the citing lines took,
/// both bounded by the orders of the panel.
struct Reading {
    QString scratchKey;
    QString sourceSql; // "select ... where " + orders + ...
    QString settledSql;
    QVariantList settledHead; // values before the orders' in settledSql
    // Maps one source row to its columns, key and planned quantity; the indexes it reads follow
    // the select list of sourceSql.
    std::function<SourceRow(const QVariantList &)> row;
    // Builds the key of one settled row; the quantity itself is always taken from the row's last
    // column.
    std::function<QString(const QVariantList &)> settledKey;
    int openColumn = 0; // the P column (0-based) the open quantity goes into
};

QString quantity(double value)
{
    // main_qty_fmt is the global quantity format, used for both the planned and the open column.
    return fmtText(main_qty_fmt, value);
}

QString plain(const QVariantList &row, int i)
{
    // QVariantList::value gives a null QVariant past the end, so a short row yields empty text
    // rather than failing.
    return row.value(i).toString();
}

ReportResult runReading(const Reading &reading, const QString &kind, const QString &orders,
                        const QVariantList &orderValues, qdb::Connection &db, qdb::Dataset &rows)
{
    bool ok = true;
    // The order bounds are put into %1 as text while their values stay bound, so the same text and
    // values serve both queries.
    const std::vector<QVariantList> source =
        db.rows(reading.sourceSql.arg(orders), orderValues, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());
    // The settled query's placeholders run company, srec_type, stock_type, then the subquery's
    // order bounds, which is why settledHead goes before orderValues.
    QMap<QString, double> settled;
    for (const QVariantList &r :
         db.rows(reading.settledSql.arg(orders), reading.settledHead + orderValues, &ok, qdb::Prepare::ForValues))
        settled[reading.settledKey(r)] += storedNumber(r.constLast());
    // ok now tells whether the settled query succeeded; a failure returns before any scratch row
    // is written.
    if (!ok)
        return ReportResult::failed(db.lastError());

    // planned and inputs run parallel to source, and index i of left below is read as the open
    // quantity of planned[i].
    std::vector<SourceRow> planned;
    std::vector<RemainingInput> inputs;
    planned.reserve(source.size());
    inputs.reserve(source.size());
    for (const QVariantList &r : source) {
        planned.push_back(reading.row(r));
        inputs.push_back({planned.back().key, planned.back().planned});
    }
    // allocateRemaining gets each row's key and planned quantity, in source order, together with
    // the settled totals by key.
    const std::vector<double> left = allocateRemaining(inputs, settled);
    std::vector<QStringList> listed;
    for (size_t i = 0; i < planned.size(); ++i) {
        // Held in single precision before it is tested and shown.
        const float open = float(left[i]);
        // The negated test also drops NaN: zero, a negative left such as -3 (more taken than
        // planned) and NaN are skipped, while 2.5 is listed as quantity(2.5).
        if (!(open > 0))
            continue;
        QStringList columns = planned[i].columns;
        columns[reading.openColumn] = quantity(double(open));
        listed.push_back(columns);
    }
    // openScratchRows reads the rows back ordered by qrowid, so the source query's order is what
    // the window shows.
    return openScratchRows(db, reading.scratchKey, kind, listed, rows);
}

// The orders of the kind within the panel's bounds (on `indus_m`).
QString orderConditions(const QString &kind, const ReportInput &in, QVariantList &values)
{
    // values is replaced, not extended, and then grows in step with the placeholders the ranges
    // add, so the text and its values must travel together.
    QString sql = QStringLiteral("indus_m.comp = ? and indus_m.stock_type = ?");
    values = {main_comp, kind};
    // Document dates come from date1/date2, due dates from sdate1/sdate2 and the party code from
    // cus1/cus2, trimmed so surrounding blanks do not narrow the range.
    addRange(sql, values, QStringLiteral("indus_m.stock_date"), in.date(QStringLiteral("date1")),
             in.date(QStringLiteral("date2")));
    addRange(sql, values, QStringLiteral("indus_m.stock_date1"), in.date(QStringLiteral("sdate1")),
             in.date(QStringLiteral("sdate2")));
    addRange(sql, values, QStringLiteral("indus_m.stock_ip"), in.text(QStringLiteral("cus1")).trimmed(),
             in.text(QStringLiteral("cus2")).trimmed());
    return sql;
}

// %1 is the detail table; an order is matched on company, number and kind together, so the same
// number under another kind is not joined.
const QString kOrderJoin =
    QStringLiteral(" inner join indus_m on (%1.comp = indus_m.comp and %1.stock_no = indus_m.stock_no"
                   " and %1.stock_type = indus_m.stock_type)");

Reading undelivered(const QString &kind)
{
    Reading r;
    // The scratch key is the kind itself, such as 代工.
    r.scratchKey = kind;
    // Not grouped: each order line is its own row, so several lines of one product in an order
    // share a key and reach allocateRemaining in line order (stock_sn, then qrowid).
    r.sourceSql = QStringLiteral("select indus_item.item_no, indus_item.item_name, indus_m.stock_no, "
                                 "indus_m.stock_ip, indus_m.stock_sname, indus_item.item_q, indus_item.item_p, "
                                 "indus_m.stock_sale, indus_m.stock_cash from indus_item")
                  + kOrderJoin.arg(QStringLiteral("indus_item"))
                  + QStringLiteral(" where %1 order by indus_m.stock_no, indus_item.stock_sn, indus_item.qrowid");
    // Sales deliver processing orders, purchases receive subcontract orders.
    r.settledSql = QStringLiteral("select srec_no, item_no, sum(item_q) from stock_item where comp = ? and "
                                  "srec_type = ? and stock_type = ? and srec_no in (select indus_m.stock_no from "
                                  "indus_m where %1) group by srec_no, item_no");
    // srec_type is the order kind and stock_type the slip kind: 銷貨 for 代工, 進貨 for any other kind.
    r.settledHead = {main_comp, kind, kind == kProcessing ? text("銷貨") : text("進貨")};
    r.row = [](const QVariantList &v) {
        SourceRow row;
        row.planned = v.value(5).toDouble();
        // Only order number and product make the key, matching settledKey's srec_no and item_no;
        // the other two parts stay empty.
        row.key = remainingKey(plain(v, 2), plain(v, 0), {}, {});
        // P01..P10: product, name, stock_cash (titled 幣別), party code, party name, order number,
        // stock_sale, planned quantity, the open slot, and item_p with one decimal.
        row.columns = QStringList{plain(v, 0), plain(v, 1),
                                  plain(v, 8), plain(v, 3),
                                  plain(v, 4), plain(v, 2),
                                  plain(v, 7), quantity(row.planned),
                                  QString(),   fmtText(QStringLiteral("%.1f"), v.value(6).toDouble())};
        return row;
    };
    r.settledKey = [](const QVariantList &v) { return remainingKey(plain(v, 0), plain(v, 1), {}, {}); };
    // Index 8 is P09, titled with the kind's open-quantity word.
    r.openColumn = 8;
    return r;
}

// P05: the party's short name, or the production department.
QString partyOrDepartment(const QString &kind, const QVariantList &v)
{
    // Both unissued and unreceived select stock_part first and stock_sname third, so indexes 0 and
    // 2 serve both readings: a production order shows its stock_part, other kinds the party's
    // stock_sname.
    return kind == kProduction ? plain(v, 0) : plain(v, 2);
}

Reading unissued(const QString &kind)
{
    Reading r;
    // The kind followed by 領料, such as 代工領料, keeps these rows apart from the other readings of the
    // same kind.
    r.scratchKey = kind + text("領料");
    // Grouped by order, parent and component, so repeated BOM rows of one component under one
    // parent add into one planned quantity.
    r.sourceSql =
        QStringLiteral("select indus_m.stock_part, indus_m.stock_ip, indus_m.stock_sname, stock_itembom.stock_no, "
                       "stock_itembom.item_no, stock_itembom.item_ano, stock_itembom.item_name, "
                       "sum(stock_itembom.item_q) from stock_itembom")
        + kOrderJoin.arg(QStringLiteral("stock_itembom"))
        + QStringLiteral(" where %1 group by indus_m.stock_part, indus_m.stock_ip, indus_m.stock_sname, "
                         "stock_itembom.stock_no, stock_itembom.item_no, stock_itembom.item_ano, "
                         "stock_itembom.item_name order by stock_itembom.stock_no, stock_itembom.item_no, "
                         "stock_itembom.item_ano");
    // Requisitions count for the parent (`indus_no`) they were issued for.
    r.settledSql = QStringLiteral("select srec_no, coalesce(indus_no, ''), item_no, sum(item_q) from stock_item "
                                  "where comp = ? and srec_type = ? and stock_type = ? and srec_no in (select "
                                  "indus_m.stock_no from indus_m where %1) group by srec_no, coalesce(indus_no, ''), "
                                  "item_no");
    r.settledHead = {main_comp, kind, text("領料")};
    r.row = [kind](const QVariantList &v) {
        SourceRow row;
        row.planned = v.value(7).toDouble();
        // The parent is part of the key: component X needed for parents A and B of one order makes
        // two keys, each met only by requisitions whose indus_no names that parent.
        row.key = remainingKey(plain(v, 3), plain(v, 5), plain(v, 4), {});
        // P01 parent, P02 component, P03 name, P04 party code, P05 party or department, P06 order,
        // P07 planned, P08 open; P09 and P10 stay empty.
        row.columns =
            QStringList{plain(v, 4), plain(v, 5),           plain(v, 6), plain(v, 1), partyOrDepartment(kind, v),
                        plain(v, 3), quantity(row.planned), QString(),   QString(),   QString()};
        return row;
    };
    r.settledKey = [](const QVariantList &v) { return remainingKey(plain(v, 0), plain(v, 2), plain(v, 1), {}); };
    r.openColumn = 7;
    return r;
}

Reading unreceived(const QString &kind)
{
    Reading r;
    // The kind followed by 入庫; only lines with stock_type 入庫 citing the order count as received.
    r.scratchKey = kind + text("入庫");
    // One row per order and product, so the order lines of one product add into its planned
    // quantity.
    r.sourceSql = QStringLiteral("select indus_m.stock_part, indus_m.stock_ip, indus_m.stock_sname, indus_m.stock_no, "
                                 "indus_item.item_no, indus_item.item_name, sum(indus_item.item_q) from indus_item")
                  + kOrderJoin.arg(QStringLiteral("indus_item"))
                  + QStringLiteral(" where %1 group by indus_m.stock_part, indus_m.stock_ip, indus_m.stock_sname, "
                                   "indus_m.stock_no, indus_item.item_no, indus_item.item_name "
                                   "order by indus_m.stock_no, indus_item.item_no");
    r.settledSql = QStringLiteral("select srec_no, item_no, sum(item_q) from stock_item where comp = ? and "
                                  "srec_type = ? and stock_type = ? and srec_no in (select indus_m.stock_no from "
                                  "indus_m where %1) group by srec_no, item_no");
    r.settledHead = {main_comp, kind, text("入庫")};
    r.row = [kind](const QVariantList &v) {
        SourceRow row;
        row.planned = v.value(6).toDouble();
        row.key = remainingKey(plain(v, 3), plain(v, 4), {}, {});
        // P01 stays empty and is hidden in the window; the product starts at P02.
        row.columns =
            QStringList{QString(),   plain(v, 4),           plain(v, 5), plain(v, 1), partyOrDepartment(kind, v),
                        plain(v, 3), quantity(row.planned), QString(),   QString(),   QString()};
        return row;
    };
    r.settledKey = [](const QVariantList &v) { return remainingKey(plain(v, 0), plain(v, 1), {}, {}); };
    r.openColumn = 7;
    return r;
}

ReportColumn hiddenColumn(const char *field)
{
    // A blank title and width 60; the column is carried but not shown.
    return ReportColumn(QLatin1String(field), QString(), 60).hidden();
}

} // namespace

QList<ReportFilter> kindDateAndPartyFilters(const QStringList &kinds)
{
    ReportFilter kind(FilterRole::Choice, QStringLiteral("類別"), QStringLiteral("kind"));
    kind.choices = kinds;
    // With a single kind there is nothing to switch, so only a choice among several clears the
    // run's result.
    if (kinds.size() > 1)
        kind.changeClearsResult();
    // Exactly three filters come first, kind and the two document dates, which
    // outstandingDefinition relies on when it inserts the due dates at positions 3 and 4.
    return QList<ReportFilter>{
               kind, ReportFilter(FilterRole::DateFrom, QStringLiteral("單據日期"), QStringLiteral("date1")).startSet(),
               ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")).startSet()}
           + partyRangeFilters();
}

QHash<QString, std::pair<QString, QString>> orderAndSlipEditors()
{
    // Each kind maps to an editor window name and a second code; slip kinds (進料, 出料) are listed
    // beside the three order kinds.
    return {{kProcessing, {QStringLiteral("indus"), QStringLiteral("P01")}},
            {kSubcontract, {QStringLiteral("indus_2"), QStringLiteral("P02")}},
            // The main menu's code of the production order.
            {kProduction, {QStringLiteral("indus_3"), QStringLiteral("P03")}},
            {text("進料"), {QStringLiteral("manuf"), QStringLiteral("P04")}},
            {text("出料"), {QStringLiteral("manuf_1"), QStringLiteral("P041")}}};
}

ReportResult openScratchRows(qdb::Connection &db, const QString &key, const QString &kind,
                             const std::vector<QStringList> &rows, qdb::Dataset &out)
{
    // One short transaction on the main connection: the rows of this login only.
    ScratchRows scratch(db, QStringLiteral("report1"), key);
    {
        // Clear, append and commit run in this order; the first that fails stops the rest and
        // returns the scratch error, so a failed clear or append is never committed.
        qdb::Transaction transaction(db);
        if (!scratch.clear()
            || !scratch.append({"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08", "P09", "P10"}, rows)
            || !transaction.commit())
            return ReportResult::failed(scratch.lastError());
    }
    // The kind's placeholder stands before the owner condition, so kind goes first in the values;
    // it tags every row as order_kind, the field the window uses as the document kind.
    if (const Result opened = reopen(out,
                                     QStringLiteral("select report1.*, cast(? as varchar(20)) as order_kind from "
                                                    "report1 where ")
                                         + scratch.ownerCondition() + QStringLiteral(" order by qrowid"),
                                     QVariantList{kind} + scratch.ownerValues());
        !opened)
        return ReportResult::failed(opened.message());
    ReportResult result;
    // The title variable is the kind, such as 託工.
    result.variables.insert(QStringLiteral("title"), kind);
    return result;
}

ReportDefinition outstandingDefinition(Outstanding report, const QString &fixedKind)
{
    ReportDefinition d;
    // Only the undelivered reports fix their kind; the other two offer all three.
    const bool kindFixed = report == Outstanding::Undelivered;
    const QStringList kinds = kindFixed ? QStringList{fixedKind} : QStringList{kProcessing, kSubcontract, kProduction};
    d.filters = kindDateAndPartyFilters(kinds);
    // Inserted after kind, date1 and date2 and before the party range filters.
    d.filters.insert(3, ReportFilter(FilterRole::DateFrom, QStringLiteral("預計交貨"), QStringLiteral("sdate1")));
    d.filters.insert(4, ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("sdate2")));
    d.textColumns = QStringLiteral("A:B");
    d.companySource = QStringLiteral("frDBDataSet2");
    d.documentKindField = QStringLiteral("order_kind");
    d.documentNumberField = QStringLiteral("P06");
    d.documentEditors = orderAndSlipEditors();
    d.hiddenColumnsBlank = true;
    // Before the first query the kind columns read as a purchase order's.
    const KindWords before =
        kindFixed ? wordsOf(fixedKind) : KindWords{text("廠商編號"), text("廠商名稱"), text("採購單號"), {}, {}};
    switch (report) {
    case Outstanding::Undelivered:
        // Any kind other than 代工 gets manuflist1_1, matching the registrar for 託工.
        d.name = fixedKind == kProcessing ? QStringLiteral("manuflist1") : QStringLiteral("manuflist1_1");
        d.caption = fixedKind + text("未交");
        d.title = fixedKind + text("未交統計表");
        d.layout = QStringLiteral("mlist1");
        // Titles come from the kind at definition time; run never retitles this report.
        d.columns = {{QStringLiteral("P01"), text("產品編號"), 111}, {QStringLiteral("P02"), text("產品名稱"), 127},
                     {QStringLiteral("P04"), before.party, 82},      {QStringLiteral("P05"), before.partyName, 100},
                     {QStringLiteral("P06"), before.number, 99},     {QStringLiteral("P07"), text("負責業務"), 80},
                     {QStringLiteral("P08"), before.ordered, 74},    {QStringLiteral("P09"), before.open, 71},
                     {QStringLiteral("P03"), text("幣別"), 41},      {QStringLiteral("P10"), text("單價"), 75}};
        // Equals the number of titled columns; the two later reports likewise count only the
        // columns listed before their hidden ones.
        d.exportedColumns = 10;
        break;
    case Outstanding::Unissued:
        d.name = QStringLiteral("manuflist2");
        d.caption = text("未領料統計");
        d.title = text("未領料統計表");
        d.layout = QStringLiteral("mlist2");
        d.columns = {{QStringLiteral("P01"), text("母件編號"), 111},
                     {QStringLiteral("P02"), text("零件編號"), 127},
                     {QStringLiteral("P03"), text("產品名稱"), 154},
                     {QStringLiteral("P04"), before.party, 82},
                     {QStringLiteral("P05"), before.partyName, 106},
                     {QStringLiteral("P06"), before.number, 99},
                     {QStringLiteral("P07"), text("需求數量"), 80},
                     {QStringLiteral("P08"), text("未領數量"), 74},
                     hiddenColumn("P09"),
                     hiddenColumn("P10")};
        d.exportedColumns = 8;
        break;
    case Outstanding::Unreceived:
        d.name = QStringLiteral("manuflist3");
        d.caption = text("未入庫統計");
        d.title = text("未入庫統計表");
        d.layout = QStringLiteral("mlist3");
        // P01 is empty in this reading and is listed hidden after the titled columns.
        d.columns = {{QStringLiteral("P02"), text("產品編號"), 127},
                     {QStringLiteral("P03"), text("產品名稱"), 154},
                     {QStringLiteral("P04"), before.party, 82},
                     {QStringLiteral("P05"), before.partyName, 106},
                     {QStringLiteral("P06"), before.number, 99},
                     {QStringLiteral("P07"), text("需求數量"), 80},
                     {QStringLiteral("P08"), text("未入庫數量"), 88},
                     hiddenColumn("P09"),
                     hiddenColumn("P01"),
                     hiddenColumn("P10")};
        d.exportedColumns = 7;
        break;
    }
    // report is captured by value and the kind is read anew on each run, so one definition serves
    // all three kinds of the later reports.
    d.run = [report](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) {
        const QString kind = in.text(QStringLiteral("kind"));
        QVariantList values;
        const QString orders = orderConditions(kind, in, values);
        const Reading reading = report == Outstanding::Undelivered ? undelivered(kind)
                                : report == Outstanding::Unissued  ? unissued(kind)
                                                                   : unreceived(kind);
        ReportResult result = runReading(reading, kind, orders, values, db, rows);
        // Retitled only after a successful run, from the kind just listed; a production order
        // takes department and production-order titles and has P04 hidden.
        if (result.ok() && report != Outstanding::Undelivered) {
            const KindWords words = wordsOf(kind);
            result.titles = {{QStringLiteral("P04"), words.party},
                             {QStringLiteral("P05"), words.partyName},
                             {QStringLiteral("P06"), words.number}};
            if (kind == kProduction)
                result.hiddenFields << QStringLiteral("P04");
        }
        return result;
    };
    return d;
}

} // namespace quelt::manufacturing

OutstandingQuantityReport::OutstandingQuantityReport(quelt::manufacturing::Outstanding report, const QString &kind,
                                                     QWidget *owner)
    : ReportWindow(quelt::manufacturing::outstandingDefinition(report, kind), owner)
{
    // The undelivered reports keep their own kind.
    if (report == Outstanding::Undelivered)
        filterControl(QStringLiteral("kind"))->setEnabled(false);
}
