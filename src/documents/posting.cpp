/*
 * Carries out the database side effects of saving or deleting a stock document inside the caller's
 * open transaction: product costs under the company's cost method, new product rows, upkeep of
 * cited sale and consignment lines, serial and transfer mirror rows, and removal of zero-quantity
 * or all rows. Every public function works on a Posted (connection, company, kind, number) and
 * returns a Result that is refused with the connection's last error at the first failed statement;
 * nothing already written is undone here. Cost updates read the stock as it stood before the lines
 * are written, while keepCitedLines, explodeMissingComponents and the transfer helpers read lines
 * already written. Per-product caches of cost inputs let a later line of a product start from the
 * cost an earlier line wrote.
 */
#include "documents/posting.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <map>
#include <set>

#include "common/costrule.h"
#include "common/dbread.h"
#include "common/linenumberorder.h"
#include "common/numfmt.h"
#include "platform/db/dialect.h"
#include "platform/db/rowinserter.h"

namespace quelt::posting {

namespace {

// Turns the connection's boolean outcome into a Result, carrying the connection's last error text
// when the statement fails.
Result exec(qdb::Connection &db, const QString &sql, const QVariantList &values)
{
    return db.exec(sql, values) ? Result() : Result::refused(db.lastError());
}

// The company's cost of a product.
Result writeProductCost(const Posted &doc, const QString &itemNo, double cost)
{
    return exec(doc.db, QStringLiteral("update item set item_cost = ? where comp = ? and item_no = ?"),
                {cost, doc.comp, itemNo});
}

// Statements run in turn until one fails.
Result execAll(qdb::Connection &db, const std::vector<std::pair<QString, QVariantList>> &statements)
{
    // Stops at the first refused statement and returns it, so no later statement in the list runs
    // after a failure; an empty list succeeds.
    for (const auto &[sql, values] : statements)
        if (Result done = exec(db, sql, values); !done)
            return done;
    return Result();
}

} // namespace

Result updateProductCosts(const Posted &doc, const std::vector<PostingLine> &lines, bool deleting,
                          const QString &method, const QString &priceFmt)
{
    // Kinds that set no cost leave costs untouched. Assemblies are left to updateAssemblyCosts.
    if (!doc.kind.setsCost || doc.kind.isAssembly())
        return Result();
    // Products the document still moves.
    QSet<QString> kept;
    // Under method "1", a removed line (stock 0) whose product is listed here is skipped, because
    // another line of the same product still sets the cost.
    for (const PostingLine &line : lines)
        if (line.stockNum != 0)
            kept.insert(line.itemNo);
    // The average's inputs per product, read at its first line; a later
    // line starts from the cost an earlier one wrote.
    QHash<QString, std::optional<CostInputs>> inputs;
    // Only the moving average needs the document's saved movements, so method "1" skips this read.
    const DocumentMovements saved = method == QLatin1String("2")
                                        ? readDocumentMovements(doc.db, doc.comp, doc.kind.word, doc.number)
                                        : DocumentMovements();
    for (const PostingLine &line : lines) {
        std::optional<double> cost;
        if (method == QLatin1String("1")) {
            // Removed means the line now moves nothing while the document itself is kept; on
            // deletion every line goes down the same fallback path.
            const bool removed = !deleting && line.stockNum == 0;
            if (removed && kept.contains(line.itemNo))
                continue;
            // The fallback cost is the newest earlier purchase line of the product with a positive
            // quantity, excluding this purchase's own rows. With no such line, cost stays empty
            // and the item's cost is not written.
            if (deleting || removed) {
                bool ok = false;
                const auto rows = doc.db.rows(
                    QStringLiteral("select top 1 item_cost from stock_item where comp = ? and item_no = ? "
                                   "and stock_type = ? and item_q > 0 and not (stock_type = ? and stock_no = ?) "
                                   "order by stock_date desc, stock_no desc, stock_sn desc"),
                    {doc.comp, line.itemNo, kind::purchase, doc.kind.word, doc.number}, &ok);
                if (!ok)
                    return Result::refused(doc.db.lastError());
                if (!rows.empty())
                    cost = storedNumber(rows.front().value(0));
            } else {
                // A kept line sets the cost to its own cost, rounded through priceFmt.
                cost = roundFmt(priceFmt, line.cost);
            }
        } else if (method == QLatin1String("2")) {
            // Inputs are read once per product. A product whose read gives no inputs is cached as
            // empty, so its later lines are skipped without another read.
            auto in = inputs.find(line.itemNo);
            if (in == inputs.end())
                in = inputs.insert(line.itemNo, readCostInputs(doc.db, doc.comp, line.itemNo, saved));
            if (!*in)
                continue;
            cost = movingAverageCost(line.cost, line.stockNum, **in, priceFmt);
            // Storing the new average in the cached inputs makes the next line of the product
            // average from it: if the first line yields 12, the second starts from currentCost 12,
            // not from the stored item cost.
            if (cost)
                (*in)->currentCost = *cost;
        }
        // Any other method never sets cost, so no line writes anything.
        if (!cost)
            continue;
        if (Result written = writeProductCost(doc, line.itemNo, *cost); !written)
            return written;
    }
    return Result();
}

Expected<std::optional<double>> componentUnitCost(qdb::Connection &db, const QString &comp, const QString &sourceKind,
                                                  const QString &sourceNo, const QString &itemNo)
{
    bool ok = false;
    // Both sums come back in one row: the order's component value for the product and the order's
    // quantity of it. Components totalling 120 over 40 ordered give a unit cost of 3.
    const auto sums = db.rows(
        QStringLiteral("select (select sum(item_q * item_cost) from stock_itembom where comp = ? and stock_type = ? "
                       "and stock_no = ? and item_no = ?), "
                       "(select sum(item_q) from indus_item where comp = ? and stock_type = ? and stock_no = ? "
                       "and item_no = ?)"),
        {comp, sourceKind, sourceNo, itemNo, comp, sourceKind, sourceNo, itemNo}, &ok);
    if (!ok)
        return Expected<std::optional<double>>::refused(db.lastError());
    // A null component sum means the order lists no components for this product.
    if (sums.empty() || sums.front().value(0).isNull())
        return std::optional<double>();
    const double ordered = storedNumber(sums.front().value(1));
    // Written as !(x > 0) so that a NaN quantity is rejected along with zero and negatives.
    if (!(ordered > 0))
        return std::optional<double>();
    const double unit = storedNumber(sums.front().value(0)) / ordered;
    // An infinite or NaN quotient yields no cost rather than a written one.
    return std::isfinite(unit) ? std::optional<double>(unit) : std::optional<double>();
}

Result updateProductionCosts(const Posted &doc, const std::vector<PostingLine> &lines, const QString &method,
                             const QString &priceFmt)
{
    // Any method other than "1" and "2" costs nothing and reads nothing.
    if (method != QLatin1String("1") && method != QLatin1String("2"))
        return Result();
    const DocumentMovements saved = method == QLatin1String("2")
                                        ? readDocumentMovements(doc.db, doc.comp, doc.kind.word, doc.number)
                                        : DocumentMovements();
    QHash<QString, std::optional<CostInputs>> inputs;
    for (const PostingLine &line : lines) {
        // Lines of quantity 0, or lines that move no stock, neither cost nor touch the cache.
        if (line.quantity == 0 || line.stockNum == 0)
            continue;
        auto in = inputs.find(line.itemNo);
        if (in == inputs.end())
            in = inputs.insert(line.itemNo, readCostInputs(doc.db, doc.comp, line.itemNo, saved));
        if (!*in) // no such product: nothing is made
            continue;
        // purchaseCost picks between the line's unit cost and the moving average by method; a
        // non-finite result is skipped below.
        const std::optional<double> cost = purchaseCost(method, line.cost, line.stockNum, **in, priceFmt);
        if (!cost || !std::isfinite(*cost))
            continue;
        (*in)->currentCost = *cost;
        if (Result written = writeProductCost(doc, line.itemNo, *cost); !written)
            return written;
    }
    return Result();
}

Result updateAssemblyCosts(const Posted &doc, const std::vector<PostingLine> &entering, const QString &store,
                           const QString &method)
{
    const bool lastCost = method == QLatin1String("1");
    if (!lastCost && method != QLatin1String("2"))
        return Result();
    const DocumentMovements saved =
        lastCost ? DocumentMovements() : readDocumentMovements(doc.db, doc.comp, doc.kind.word, doc.number, store);
    for (const PostingLine &line : entering) {
        // Inputs are read afresh for each line rather than cached, so a product entering twice
        // sees the cost its first line already wrote to the item row.
        const std::optional<CostInputs> in = readCostInputs(doc.db, doc.comp, line.itemNo, saved);
        if (!in)
            continue;
        const std::optional<double> cost =
            lastCost ? std::optional<double>(line.cost)
                     : movingAverageCost(line.cost, line.stockNum, *in, QString(), AverageForm::Assembly);
        if (!cost)
            continue;
        if (Result written = writeProductCost(doc, line.itemNo, *cost); !written)
            return written;
    }
    return Result();
}

Result lockStockBalances(const Posted &doc, const std::vector<PostingLine> &lines)
{
    // Delegates with no rider, so no rider rows are produced.
    return lockStockBalances(doc, lines, QString(), {}, nullptr);
}

Result lockStockBalances(const Posted &doc, const std::vector<PostingLine> &lines, const QString &rider,
                         const QVariantList &riderValues, std::optional<std::vector<QVariantList>> *riderRows)
{
    // Row locks are taken only on PostgreSQL and only for kinds that move stock; otherwise nothing
    // is read.
    if (doc.db.engine() != qdb::Engine::PostgreSQL || !doc.kind.movesStock())
        return Result();
    QStringList products;
    for (const PostingLine &line : lines)
        products << line.itemNo;
    products.sort();
    // Sorted and deduplicated, so each product is listed once however many lines name it.
    products.removeDuplicates();
    // One list of products, stored and shown, so that the balances are
    // found by their key: "in (stored) or in (shown)" read every balance.
    QString sql = QStringLiteral("select 1 from stock_balance where comp = ? and item_no in (select item_no from "
                                 "stock_item where comp = ? and stock_type = ? and stock_no = ?");
    QVariantList values{doc.comp, doc.comp, doc.kind.word, doc.number};
    // With no lines, only the balances of products the stored document holds are locked.
    if (!products.isEmpty()) {
        // The products as one value: one statement text for any number.
        const qdb::KeyList shown = qdb::keyRows(doc.db.engine(), products);
        sql += QStringLiteral(" union all ") + shown.sql;
        values += shown.values;
    }
    // Locking in item and warehouse order makes every save take balance rows in the same sequence.
    sql += QStringLiteral(") order by item_no, stock_store for update");
    // The rider is used only when both its SQL and an output pointer are given; otherwise
    // *riderRows is not touched.
    const bool riding = !rider.isEmpty() && riderRows;
    if (riding) {
        // The rider first, then the balances in their order, in one statement.
        sql = rider + QStringLiteral(" union all select -1, null from (") + sql + QStringLiteral(") balances");
        values = riderValues + values;
    }
    bool ok = false;
    std::vector<QVariantList> rows = doc.db.rowsAsText(sql, values, &ok);
    if (!ok)
        return Result::refused(doc.db.lastError());
    // The caller receives every row of the combined statement, the -1 lock rows included.
    if (riding)
        *riderRows = std::move(rows);
    return Result();
}

Result addNewProducts(const Posted &doc, const std::vector<PostingLine> &lines, double rate, const QString &priceFmt)
{
    if (!doc.kind.newProducts)
        return Result();
    // A NaN, infinite, zero or negative rate counts as 1, so prices stay the unconverted list
    // price.
    const double usableRate = std::isfinite(rate) && rate > 0 ? rate : 1;
    // Each product as its first line names it, in the order of their keys:
    // two saves adding the same products wait for each other in one order.
    // A line taken back before the save (quantity 0) creates nothing.
    std::map<QString, const PostingLine *> products;
    // try_emplace keeps the first line naming a product; later lines of it change neither the
    // name, the unit nor the price. Empty product numbers are skipped.
    for (const PostingLine &line : lines)
        if (!line.itemNo.isEmpty() && line.quantity != 0)
            products.try_emplace(line.itemNo, &line);
    if (products.empty())
        return Result();
    // Eleven bound values per row; item_pts and item_open are fixed literals in the statement.
    const int columns = 11;
    // The batch size comes from the connection and the column count.
    const int rowsPerStatement = qdb::rowsPerInsert(doc.db, columns);
    const QString oneRow = QStringLiteral("insert into item (comp, item_no, item_name, item_ps, item_p0, item_p1, "
                                          "item_p2, item_p3, item_p4, item_pt, item_cost, item_pts, item_open) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N', 'Y')");
    QVariantList values;
    int held = 0;
    // Sends the held rows as one statement and resets the batch whatever the outcome.
    const auto write = [&]() {
        // A product stored already, or added meanwhile by another clerk's
        // save (on the server waited for till that commits), stays as it is.
        Result written =
            exec(doc.db, qdb::multiRowInsert(oneRow, held) + QStringLiteral(" on conflict (comp, item_no) do nothing"),
                 values);
        values.clear();
        held = 0;
        return written;
    };
    for (const auto &[itemNo, line] : products) {
        // A list price of 10 at rate 4.5 gives 45 before rounding; a line with no list price uses
        // 1 × rate. The same price fills item_p0 to item_p4, item_pt and item_cost.
        const double price = roundFmt(priceFmt, line->listPrice.value_or(1) * usableRate);
        // Fixed literals stand in when the line has no name or unit.
        values << doc.comp << itemNo << (line->name.isEmpty() ? QStringLiteral("新品") : line->name)
               << (line->unit.isEmpty() ? QStringLiteral("件") : line->unit) << price << price << price << price
               << price << price << price;
        // A full batch is flushed at once; a failed flush returns immediately, leaving the later
        // products unadded.
        if (++held == rowsPerStatement)
            if (Result written = write(); !written)
                return written;
    }
    // Flushes the final partial batch, if any.
    return held > 0 ? write() : Result();
}

Result keepCitedLines(const Posted &doc, const std::vector<PostingLine> &lines)
{
    const QString kind = doc.kind.word;
    // Each cited consignment recounted once, in one order for every save (no
    // crosswise waits between two saves citing the same two).
    std::set<std::pair<QString, QString>> consignments;
    for (const PostingLine &line : lines) {
        if (line.sourceKind.isEmpty() || line.sourceNo.isEmpty())
            continue;
        // A purchase citing a sale copies its cost onto the sale's first line of that product by
        // stock_sn; a sale with no such line changes nothing. These citations never enter the
        // consignment recount.
        if (line.sourceKind == kind::sale && kind == kind::purchase) {
            const auto rows = doc.db.rows(
                QStringLiteral("select top 1 qrowid from stock_item where stock_no = ? and comp = ? and item_no = ? "
                               "and stock_type = ? order by stock_sn"),
                {line.sourceNo, doc.comp, line.itemNo, kind::sale});
            if (rows.empty())
                continue;
            if (Result written = exec(doc.db, QStringLiteral("update stock_item set item_cost = ? where qrowid = ?"),
                                      {line.cost, rows.front().value(0)});
                !written)
                return written;
            continue;
        }
        const bool consignedOut = line.sourceKind == kind::consignOut && kind == kind::sale;
        const bool consignedIn = line.sourceKind == kind::consignIn && kind == kind::purchase;
        // Citations between any other pair of kinds need no upkeep.
        if (!consignedOut && !consignedIn)
            continue;
        // The set drops repeated citations of one consignment and orders them by kind, then
        // number.
        consignments.insert({line.sourceKind, line.sourceNo});
    }
    for (const auto &[sourceKind, sourceNo] : consignments) {
        const DocKind *consignment = findDocKind(sourceKind);
        // A consignment kind that findDocKind does not know refuses with an empty message.
        if (!consignment)
            return Result::refused(QString());
        // Each consignment is recounted as a whole document, so lines cited by other saves are
        // counted too.
        if (Result applied = applySoldQuantities(Posted{doc.db, doc.comp, *consignment, sourceNo}); !applied)
            return applied;
    }
    return Result();
}

std::vector<double> spreadCited(const std::vector<double> &quantities, double cited)
{
    std::vector<double> shares;
    shares.reserve(quantities.size());
    double left = cited;
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        const bool last = i + 1 == quantities.size();
        // Earlier lines take at most their own quantity and never below 0. The last takes whatever
        // is left, even above its quantity or below 0: quantities 4, 4, 2 with 3 cited give 3, 0,
        // 0; quantities 5, 3 with -2 cited give 0, -2.
        const double share = last ? left : std::min(std::max(quantities[i], 0.0), std::max(left, 0.0));
        left -= share;
        shares.push_back(share);
    }
    return shares;
}

namespace {

// The citing kind of a consignment kind: "銷貨" for "寄賣", "進貨" for
// "託售"; empty for any other kind.
QString citingKindOf(const DocKind &consignment)
{
    if (consignment.word == kind::consignOut)
        return kind::sale;
    if (consignment.word == kind::consignIn)
        return kind::purchase;
    return {};
}

// Writes `item_q2` and `stock_num` of lines given as row id, sold quantity
// and stock movement in turn, many lines a statement (a recount over a
// period changes thousands).
Result writeSoldQuantities(qdb::Connection &db, const QVariantList &changed)
{
    // Each line is three bound values, so a chunk of 3000 values updates 1000 lines: 2500 changed
    // lines go as 1000, 1000 and 500. No changes mean no statement.
    constexpr qsizetype PerStatement = 1000;
    // The casts fix the types of the unnamed VALUES columns, which the update refers to as column1
    // to column3.
    const QString tuple =
        QStringLiteral("(cast(? as bigint), cast(? as double precision), cast(? as double precision))");
    for (qsizetype at = 0; at < changed.size(); at += 3 * PerStatement) {
        const QVariantList values = changed.mid(at, 3 * PerStatement);
        QStringList tuples(values.size() / 3, tuple);
        if (Result written = exec(db,
                                  QStringLiteral("update stock_item set item_q2 = v.column2, stock_num = v.column3 "
                                                 "from (values %1) as v where stock_item.qrowid = v.column1")
                                      .arg(tuples.join(u", ")),
                                  values);
            !written)
            return written;
    }
    return Result();
}

// The sold-quantity rule over the consignment documents of `kind` that
// `documents` selects: a condition on `stock_item` rows of the kind (with
// its `values`) whose `stock_no` are the documents recounted.
Result applySoldQuantitiesTo(qdb::Connection &db, const QString &comp, const DocKind &kind, const QString &documents,
                             const QVariantList &values)
{
    // Only the two consignment kinds have citing kinds; any other kind is left alone.
    const QString citing = citingKindOf(kind);
    if (citing.isEmpty())
        return Result();
    const double sign = kind.qtySign;
    // Picks the stock_no of this kind's lines that meet the caller's condition; comp and kind lead
    // chosenValues, followed by the condition's own values.
    const QString chosen =
        QStringLiteral("(select stock_no from stock_item where comp = ? and stock_type = ? and %1)").arg(documents);
    const QVariantList chosenValues = QVariantList{comp, kind.word} + values;
    // Fields are joined with a control character so that neighbouring values cannot run together
    // into the same key.
    auto key = [](const QVariant &number, const QVariant &item, const QVariant &colour, const QVariant &size) {
        return QStringList{number.toString(), item.toString(), colour.toString(), size.toString()}.join(QChar(1));
    };
    bool ok = true;
    // Two saves citing one consignment document at once: the second waits
    // here for the first and then counts its lines too (SQLite's transaction
    // holds the write lock from its start).
    if (db.engine() == qdb::Engine::PostgreSQL) {
        // The rows read are discarded; the statement runs only for its locks, taken in qrowid
        // order.
        db.rows(QStringLiteral("select qrowid from stock_item where comp = ? and stock_type = ? and stock_no in ")
                    + chosen + QStringLiteral(" order by qrowid for update"),
                QVariantList{comp, kind.word} + chosenValues, &ok);
        if (!ok)
            return Result::refused(db.lastError());
    }
    // What the citing documents moved, by document, product, colour and size.
    QHash<QString, double> moved;
    // Sums the stock_num of citing lines per consignment number, product, colour and size,
    // whatever the citing lines' dates.
    for (const QVariantList &row :
         db.rows(QStringLiteral("select srec_no, item_no, item_sp, item_sp1, sum(stock_num) from stock_item "
                                "where comp = ? and srec_type = ? and stock_type = ? and srec_no in ")
                     + chosen + QStringLiteral(" group by srec_no, item_no, item_sp, item_sp1"),
                 QVariantList{comp, kind.word, citing} + chosenValues, &ok))
        moved[key(row.value(0), row.value(1), row.value(2), row.value(3))] = storedNumber(row.value(4));
    if (!ok)
        return Result::refused(db.lastError());
    struct Line {
        QVariant id;
        double quantity, sold, stockNum;
    };
    QHash<QString, std::vector<Line>> lines;
    QStringList order;
    // Groups lines by key in first-appearance order, read by document number and then line order,
    // so shares follow line order within each document.
    for (const QVariantList &row :
         db.rows(QStringLiteral("select qrowid, stock_no, item_no, item_sp, item_sp1, item_q, item_q2, stock_num "
                                "from stock_item where comp = ? and stock_type = ? and stock_no in ")
                     + chosen + QStringLiteral(" order by stock_no, ") + lineNumberOrder(),
                 QVariantList{comp, kind.word} + chosenValues, &ok)) {
        const QString k = key(row.value(1), row.value(2), row.value(3), row.value(4));
        if (!lines.contains(k))
            order.push_back(k);
        lines[k].push_back(
            {row.value(0), storedNumber(row.value(5)), storedNumber(row.value(6)), storedNumber(row.value(7))});
    }
    if (!ok)
        return Result::refused(db.lastError());
    // Row id, sold quantity and stock movement of each line that changes.
    QVariantList changed;
    for (const QString &k : order) {
        const std::vector<Line> &group = lines[k];
        std::vector<double> quantities;
        quantities.reserve(group.size());
        for (const Line &line : group)
            quantities.push_back(line.quantity);
        // A key nothing cites gets 0, so its lines return to sold 0 and stock_num = item_q × sign.
        const std::vector<double> sold = spreadCited(quantities, moved.value(k) * sign);
        for (std::size_t i = 0; i < group.size(); ++i) {
            // With quantities 5 and 3 and 6 sold after the sign, sold is 5 and 1 and stock_num is
            // 0 and 2 × sign.
            const double stockNum = (group[i].quantity - sold[i]) * sign;
            // Exact comparison with the stored values keeps unchanged lines out of the write.
            if (sold[i] != group[i].sold || stockNum != group[i].stockNum)
                changed << group[i].id << sold[i] << stockNum;
        }
    }
    return writeSoldQuantities(db, changed);
}

} // namespace

Result applySoldQuantities(const Posted &doc)
{
    return applySoldQuantitiesTo(doc.db, doc.comp, doc.kind, QStringLiteral("stock_no = ?"), {doc.number});
}

Result applySoldQuantities(qdb::Connection &db, const QString &comp, const DocKind &kind, const ConsignmentScope &scope)
{
    // Starting from an always-true condition lets each bound be appended with "and"; an all-empty
    // scope recounts every document of the kind.
    QString where = QStringLiteral("1 = 1");
    QVariantList values;
    const std::pair<const char *, QString> bounds[] = {{"stock_date >= ?", scope.dateFrom},
                                                       {"stock_date <= ?", scope.dateTo},
                                                       {"stock_ip >= ?", scope.partyFrom},
                                                       {"stock_ip <= ?", scope.partyTo},
                                                       {"stock_store = ?", scope.warehouse}};
    for (const auto &[condition, value] : bounds) {
        if (value.isEmpty())
            continue;
        where += QStringLiteral(" and ") + QLatin1String(condition);
        values << value;
    }
    return applySoldQuantitiesTo(db, comp, kind, where, values);
}

Expected<std::vector<NotReturned>> notReturned(const Posted &doc)
{
    auto failed = [&doc]() -> Expected<std::vector<NotReturned>> { return Result::refused(doc.db.lastError()); };
    auto key = [](const QVariantList &row) -> QString {
        return row.value(0).toString() + QChar(1) + row.value(1).toString() + QChar(1) + row.value(2).toString();
    };
    bool ok = true;
    // Everything citing this document, whatever its kind, summed per product, colour and size.
    const auto cited = doc.db.rows(
        QStringLiteral("select item_no, item_sp, item_sp1, sum(item_q) from stock_item where srec_no = ? and comp = ? "
                       "and srec_type = ? group by item_no, item_sp, item_sp1"),
        {doc.number, doc.comp, doc.kind.word}, &ok);
    if (!ok)
        return failed();
    QHash<QString, double> returned;
    for (const QVariantList &row : cited)
        returned[key(row)] = storedNumber(row.value(3));
    const auto own = doc.db.rows(
        QStringLiteral("select item_no, item_sp, item_sp1, item_q from stock_item where stock_no = ? and comp = ? "
                       "and stock_type = ? order by stock_sn"),
        {doc.number, doc.comp, doc.kind.word}, &ok);
    if (!ok)
        return failed();
    std::vector<NotReturned> out;
    QHash<QString, std::size_t> at;
    // The first line of a key seeds its row at minus the cited total, and each own line then adds
    // its quantity: lines of 4 and 2 with 5 cited give 1. Keys cited but not on the document
    // produce no row.
    for (const QVariantList &row : own) {
        const QString k = key(row);
        if (!at.contains(k)) {
            at.insert(k, out.size());
            NotReturned first;
            first.itemNo = row.value(0).toString();
            first.colour = row.value(1).toString();
            first.size = row.value(2).toString();
            first.quantity = -returned.value(k);
            out.push_back(first);
        }
        out[at.value(k)].quantity += storedNumber(row.value(3));
    }
    return out;
}

Result removeZeroLines(const Posted &doc)
{
    return exec(
        doc.db,
        QStringLiteral("delete from stock_item where stock_no = ? and comp = ? and stock_type = ? and item_q = 0"),
        {doc.number, doc.comp, doc.kind.word});
}

Expected<std::vector<BillRow>> readBill(qdb::Connection &db, const QString &comp, const QString &itemNo)
{
    bool ok = false;
    const std::vector<QVariantList> rows =
        db.rows(QStringLiteral("select item_ano, item_name, item_ps, item_q, item_cost from item_bom "
                               "where item_no = ? and comp = ? order by item_ano"),
                {itemNo, comp}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    std::vector<BillRow> bill;
    bill.reserve(rows.size());
    for (const QVariantList &r : rows)
        bill.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toDouble(),
                        r.value(4).toDouble()});
    return bill;
}

Result explodeMissingComponents(const Posted &doc, const std::vector<PostingLine> &lines, const QString &priceFmt)
{
    QSet<QString> seen;
    for (const PostingLine &line : lines) {
        // Each product is handled once, at its first line, whose quantity scales the bill.
        if (line.itemNo.isEmpty() || seen.contains(line.itemNo))
            continue;
        seen.insert(line.itemNo);
        // A product that already has components under this document is left as it is, so a re-save
        // with a changed quantity explodes nothing again.
        const QVariant listed = doc.db.scalar(QStringLiteral("select count(*) from stock_itembom where comp = ? "
                                                             "and stock_type = ? and stock_no = ? and item_no = ?"),
                                              {doc.comp, doc.kind.word, doc.number, line.itemNo});
        // An invalid value means the count could not be read.
        if (!listed.isValid())
            return Result::refused(doc.db.lastError());
        if (listed.toInt() > 0)
            continue;
        const Expected<std::vector<BillRow>> bill = readBill(doc.db, doc.comp, line.itemNo);
        if (!bill)
            return bill.result();
        QSet<QString> taken;
        int sn = 0;
        for (const BillRow &row : *bill) {
            // The product itself and repeated components are skipped before sn advances, so
            // numbers run without gaps.
            if (row.component == line.itemNo || taken.contains(row.component))
                continue;
            taken.insert(row.component);
            // sn is zero-padded to at least two digits: the third inserted row is "03". The width
            // is a minimum, so a hundredth row would be "100".
            Result written =
                exec(doc.db,
                     QStringLiteral(
                         "insert into stock_itembom (comp, stock_type, stock_no, item_no, sn, item_ano, item_name, "
                         "item_ps, item_q, item_cost) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {doc.comp, doc.kind.word, doc.number, line.itemNo,
                      QStringLiteral("%1").arg(++sn, 2, 10, QLatin1Char('0')), row.component, row.name, row.unit,
                      row.quantity * line.quantity, roundFmt(priceFmt, row.cost)});
            if (!written)
                return written;
        }
    }
    return {};
}

Result removeDocumentRows(const Posted &doc)
{
    const QVariantList key{doc.number, doc.comp, doc.kind.word};
    const QString byKey = QStringLiteral(" where stock_no = ? and comp = ? and stock_type = ?");
    // The header goes last, after every table keyed by the document. acct_stock rows match only
    // when acct_type also equals the kind's word.
    return execAll(
        doc.db, {{QStringLiteral("delete from ") + doc.kind.lineTable + byKey, key},
                 {QStringLiteral("delete from stock_itembom where stock_no = ? and comp = ? and stock_type = ?"), key},
                 {QStringLiteral("delete from acct_stock where stock_no = ? and comp = ? and stock_type = ? "
                                 "and acct_type = ?"),
                  key + QVariantList{doc.kind.word}},
                 // Descriptions of a deleted document would reappear on the
                 // next document given its number.
                 {QStringLiteral("delete from stock_itemspec where stock_no = ? and comp = ? and stock_type = ?"), key},
                 {QStringLiteral("delete from ") + doc.kind.headerTable + byKey, key}});
}

Result writeTransferMirrors(const Posted &doc, const QString &fromStore, const QString &toStore)
{
    // The old from-warehouse rows are deleted first. Each to-warehouse line is then copied into
    // fromStore under the same stock_sn, with quantities negated and stock_area taken from
    // stock_area1. The copy reads only toStore rows, so the deletion cannot remove its source.
    return execAll(
        doc.db,
        {{QStringLiteral(
              "delete from stock_item where stock_no = ? and comp = ? and stock_type = ? and stock_store = ?"),
          {doc.number, doc.comp, doc.kind.word, fromStore}},
         {QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, rec_type, item_no, "
                         "item_name, item_p, item_ps, item_part, item_sp, item_sp1, stock_store, stock_area, item_q, "
                         "stock_num) "
                         "select comp, stock_type, stock_no, stock_sn, stock_date, rec_type, item_no, item_name, "
                         "item_p, item_ps, item_part, item_sp, item_sp1, ?, stock_area1, -item_q, -stock_num "
                         "from stock_item where stock_no = ? and comp = ? and stock_type = ? and stock_store = ?"),
          {fromStore, doc.number, doc.comp, doc.kind.word, toStore}}});
}

Result twinTransferSerials(const Posted &doc, const QString &fromStore, const QString &toStore)
{
    // Deletes the receiving serial rows, then recreates them from the sending rows of fromStore,
    // placed in toStore with stock_num 1.
    return execAll(
        doc.db,
        {{QStringLiteral("delete from stock_itemsn where stock_no = ? and comp = ? and stock_type = '轉貨入倉'"),
          {doc.number, doc.comp}},
         {QStringLiteral("insert into stock_itemsn (comp, stock_no, item_no, sn, item_sn, stock_q, stock_date, "
                         "stock_type, stock_store, stock_num) "
                         "select comp, stock_no, item_no, sn, item_sn, stock_q, stock_date, '轉貨入倉', ?, 1 "
                         "from stock_itemsn where stock_no = ? and comp = ? and stock_type = '轉貨出倉' "
                         "and stock_store = ?"),
          {toStore, doc.number, doc.comp, fromStore}}});
}

Result removeStockSerials(const Posted &doc)
{
    // A transfer keeps its serials under two fixed types rather than its kind's word, so both are
    // removed.
    if (doc.kind.stockLines == StockLines::Transfer)
        return exec(doc.db,
                    QStringLiteral("delete from stock_itemsn where stock_no = ? and comp = ? "
                                   "and (stock_type = '轉貨入倉' or stock_type = '轉貨出倉')"),
                    {doc.number, doc.comp});
    return exec(doc.db, QStringLiteral("delete from stock_itemsn where stock_no = ? and comp = ? and stock_type = ?"),
                {doc.number, doc.comp, doc.kind.word});
}

std::vector<MoneyRowNumber> numberMoneyRows(const std::vector<std::optional<double>> &amounts)
{
    std::vector<MoneyRowNumber> out(amounts.size());
    std::vector<size_t> rows;
    for (size_t i = 0; i < amounts.size(); ++i)
        rows.push_back(i);
    int counter = 1;
    size_t at = 0;
    while (at < rows.size()) {
        const std::optional<double> &amount = amounts[rows[at]];
        // Half-even rounding drops 0.5 as 0. A dropped row is erased and the walk restarts at the
        // first remaining row while counter keeps rising, so rows already numbered are numbered
        // again: 500, 0, 300 gives row 0 "01", drops row 1, then gives row 0 "02" and row 2 "03".
        if (!amount || roundHalfEven(*amount) == 0) {
            rows.erase(rows.begin() + long(at));
            at = 0;
            continue;
        }
        MoneyRowNumber &n = out[rows[at]];
        n.kept = true;
        // Pads and keeps the last two characters: counter 7 becomes "07".
        n.sn = QStringLiteral("00%1").arg(counter).right(2);
        ++counter;
        ++at;
    }
    return out;
}

} // namespace quelt::posting
