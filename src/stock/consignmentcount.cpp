/*
 * Reads a party's consignment book for a count sheet straight from stock lines, and checks it
 * again when the sheet is saved. One grouped query, periodSums, feeds everything. loadAllCounts
 * proposes the whole sheet from it, and pickedProductCounts adds one product without its book.
 * recheckCounts compares the sheet's lines against a fresh run of the same query. The previous
 * count date comes from the party's latest stored sheet, and countProduct supplies the name, unit
 * and price of a line. Quantities are flipped by the kind's sign so that both directions read as
 * positive holdings.
 */
#include "stock/consignmentcount.h"

#include "common/stockbalance.h"
#include "stock/consignmentcountconversion.h"
#include "stock/stockbook.h"

#include <QSet>
#include <QtGlobal>

#include <map>
#include <tuple>

namespace quelt::stock {

namespace {

// A sum of stored quantities that is 0 but for the float's last bits.
bool isZero(double quantity)
{
    // Used on single balances and on differences of two sums, so two reads of the same stock lines
    // compare equal.
    return qAbs(quantity) < 1e-9;
}

// The party's lines of the two consignment kinds in the sheet's warehouse
// up to the count date, grouped by product, colour and size (not by the
// stored product name, which may differ between lines of one product).
// Each group gives the balance at the count date and at the previous count,
// and the placements and returns in between, all as 0 − stock_num.
constexpr const char *kPeriodSums =
    "select item_no, item_sp, item_sp1, sum(0 - stock_num),"
    " sum(case when stock_date <= ? then 0 - stock_num else 0 end),"
    " sum(case when stock_date > ? and stock_type = ? then 0 - stock_num else 0 end),"
    " sum(case when stock_date > ? and stock_type = ? then stock_num else 0 end)"
    " from stock_item where comp = ? and stock_ip = ? and stock_store = ? and stock_type in (?, ?)"
    " and stock_date <= ?";

// With an empty itemNo every product is summed, otherwise only that one; rows come in item, colour
// and size order. Returned sums stock_num while the other three sum 0 − stock_num, and only the
// two kinds are read. So balance = previous + placed − returned holds for each group, before and
// after the sign is applied.
Expected<std::vector<CountLine>> periodSums(qdb::Connection &db, const CountKind &kind, const CountScope &scope,
                                            const QString &itemNo)
{
    QString sql = QString::fromUtf8(kPeriodSums);
    // The values follow the placeholders in order: the previous date for each of the three CASE
    // sums, then the placed and returned kinds, then company, party, warehouse, the two kinds for
    // IN, and the count date.
    QVariantList values{scope.previousDate, scope.previousDate, kind.placedKind, scope.previousDate,
                        kind.returnedKind,  scope.comp,         scope.party,     scope.store,
                        kind.placedKind,    kind.returnedKind,  scope.date};
    if (!scope.number.isEmpty()) {
        // What the sheet's own conversions moved is no book of it.
        sql += QStringLiteral(" and not (coalesce(srec_no, '') = ? and coalesce(srec_type, '') in (?, ?))");
        // coalesce turns a null srec_no or srec_type into '', so rows that cite nothing still
        // pass; NOT over a NULL comparison would be NULL and drop them. A sheet without a number
        // skips the clause entirely.
        values << scope.number << countConversionMark(kind, CountConversionWay::Differences)
               << countConversionMark(kind, CountConversionWay::Returns);
    }
    if (!itemNo.isEmpty()) {
        sql += QStringLiteral(" and item_no = ?");
        values << itemNo;
    }
    sql += QStringLiteral(" group by item_no, item_sp, item_sp1 order by item_no, item_sp, item_sp1");
    bool ok = true;
    const std::vector<QVariantList> rows = db.rows(sql, values, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    std::vector<CountLine> lines;
    lines.reserve(rows.size());
    for (const QVariantList &row : rows) {
        CountLine line;
        line.itemNo = row.value(0).toString();
        line.colour = row.value(1).toString();
        line.size = row.value(2).toString();
        // sign is 1 for the first kind and −1 for the second (see countKinds); under −1 a group
        // summing to −4 reads as 4 held.
        line.balance = kind.sign * row.value(3).toDouble();
        line.previous = kind.sign * row.value(4).toDouble();
        line.placed = kind.sign * row.value(5).toDouble();
        line.returned = kind.sign * row.value(6).toDouble();
        // The proposed count equals the book, so an untouched line's difference() is 0.
        line.counted = line.balance;
        lines.push_back(line);
    }
    return lines;
}

} // namespace

const std::vector<CountKind> &countKinds()
{
    // Fields follow CountKind's order: word, placed kind, returned kind, party kind, sign,
    // priceAtCost. The order of the entries matters because countKind falls back to the front one.
    static const std::vector<CountKind> kinds{
        {QStringLiteral("寄賣盤點"), QStringLiteral("寄賣"), QStringLiteral("歸還"), QStringLiteral("C"), 1, false},
        {QStringLiteral("託售盤點"), QStringLiteral("託售"), QStringLiteral("託售歸還"), QStringLiteral("S"), -1, true},
    };
    return kinds;
}

const CountKind &countKind(const QString &word)
{
    for (const CountKind &kind : countKinds()) {
        if (kind.word == word)
            return kind;
    }
    // An unknown or empty word yields the first kind rather than an error.
    return countKinds().front();
}

Expected<QString> previousCountDate(qdb::Connection &db, const CountKind &kind, const QString &comp,
                                    const QString &party)
{
    bool ok = true;
    // Ties on date go to the highest sheet number, so two sheets on one day give the
    // later-numbered one.
    const std::vector<QVariantList> rows =
        db.rows(QStringLiteral("select stock_date from stock_m2 where comp = ? and stock_type = ? and stock_ip = ?"
                               " order by stock_date desc, stock_no desc limit 1"),
                {comp, kind.word, party}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    if (rows.empty())
        return neverCounted();
    return rows.front().value(0).toString();
}

QString countDateFrom(const QString &date, const QString &previous)
{
    // Dates compare as text, which orders correctly only in the fixed-width year/month/day form
    // that neverCounted uses. An empty previous leaves date as it is.
    return !previous.isEmpty() && previous > date ? previous : date;
}

Result checkSheetHeader(const CountScope &scope)
{
    if (scope.party.trimmed().isEmpty())
        return Result::refused(QStringLiteral("客戶編號不可以為空!"));
    if (scope.store.trimmed().isEmpty())
        return Result::refused(QStringLiteral("倉庫不可以為空!"));
    return {};
}

Expected<std::vector<CountLine>> loadAllCounts(qdb::Connection &db, const CountKind &kind, const CountScope &scope,
                                               bool sheetHasLines)
{
    if (Result header = checkSheetHeader(scope); !header)
        return header;
    // The header check runs first, so a sheet that lacks its party and already has lines is
    // refused for the party.
    if (sheetHasLines)
        return Result::refused(QStringLiteral("已有產品不可以再載入!"));
    Expected<std::vector<CountLine>> sums = periodSums(db, kind, scope, QString());
    if (!sums)
        return sums;
    std::vector<CountLine> held;
    held.reserve(sums->size());
    // A group with previous 5, placed 0 and returned 5 has balance 0 and is left out.
    // recheckCounts filters the same way, so its two reads match.
    for (CountLine &line : *sums) {
        if (!isZero(line.balance))
            held.push_back(std::move(line));
    }
    return held;
}

Result recheckCounts(qdb::Connection &db, const CountKind &kind, const CountScope &scope,
                     const std::vector<CountLine> &read)
{
    // An empty sheet has nothing to compare, so nothing is held either.
    if (read.empty())
        return {};
    using Key = std::tuple<QString, QString, QString>;
    auto keyOf = [](const CountLine &line) { return Key{line.itemNo, line.colour, line.size}; };
    QSet<QString> products;
    // Keys are product, colour and size; if read has duplicate keys, the last line's pointer wins.
    std::map<Key, const CountLine *> before;
    for (const CountLine &line : read) {
        products.insert(line.itemNo);
        before[keyOf(line)] = &line;
    }
    // Products are held before the second read, so the sums compared are the ones the save goes on
    // with. A failed hold returns the hold's own result.
    if (Result held = stockbalance::hold(db, scope.comp, scope.store, products.values()); !held)
        return held;
    const Expected<std::vector<CountLine>> sums = periodSums(db, kind, scope, QString());
    if (!sums)
        return sums.result();
    // Held as loading all keeps them: balances of 0 left out.
    std::map<Key, const CountLine *> now;
    // Lines of products not in read are ignored, so movement in other products never refuses this
    // save.
    for (const CountLine &line : *sums)
        if (!isZero(line.balance) && products.contains(line.itemNo))
            now[keyOf(line)] = &line;
    // A missing side stands in as a default CountLine of zeros, so a key present on one side only
    // differs unless all four of its sums are 0.
    auto same = [](const CountLine *a, const CountLine *b) {
        const CountLine none;
        const CountLine &x = a ? *a : none;
        const CountLine &y = b ? *b : none;
        return isZero(x.previous - y.previous) && isZero(x.placed - y.placed) && isZero(x.returned - y.returned)
               && isZero(x.balance - y.balance);
    };
    QStringList moved;
    auto compare = [&moved, &same](const std::map<Key, const CountLine *> &one,
                                   const std::map<Key, const CountLine *> &other) {
        // Each key of one map is looked up in the other, and running it both ways catches keys
        // that vanished and keys that appeared. Example: read has A/red/M with balance 3 and the
        // fresh read has 2, so A is named; a new A/blue/L in the fresh read also names A.
        for (const auto &[key, line] : one) {
            const auto found = other.find(key);
            if (!same(line, found == other.end() ? nullptr : found->second))
                moved << std::get<0>(key);
        }
    };
    compare(before, now);
    compare(now, before);
    if (moved.isEmpty())
        return {};
    // Sorting and then removing duplicates names each product once, however many of its colours
    // and sizes moved.
    moved.sort();
    moved.removeDuplicates();
    return Result::refused(QStringLiteral("本期存貨在載入後已有異動，請刪除明細後重新載入全部產品再盤點: ")
                           + namedProducts(moved));
}

Expected<std::vector<CountLine>> pickedProductCounts(qdb::Connection &db, const CountKind &kind,
                                                     const CountScope &scope, const QString &itemNo,
                                                     const QStringList &itemNosOnSheet)
{
    // A line of the product already on the sheet, in any colour or size, gives an empty result,
    // not a refusal.
    if (itemNosOnSheet.contains(itemNo))
        return std::vector<CountLine>{};
    Expected<std::vector<CountLine>> sums = periodSums(db, kind, scope, itemNo);
    if (!sums)
        return sums;
    std::vector<CountLine> lines;
    for (const CountLine &sum : *sums) {
        CountLine line;
        line.itemNo = sum.itemNo;
        line.colour = sum.colour;
        line.size = sum.size;
        // Only counted takes the balance; previous, placed, returned and balance stay 0 with
        // hasBook false.
        line.counted = sum.balance;
        line.hasBook = false;
        lines.push_back(line);
    }
    // With no book at all for the product, one line with empty colour and size is still produced,
    // counted 0, so the pick is never dropped.
    if (lines.empty()) {
        CountLine line;
        line.itemNo = itemNo;
        line.hasBook = false;
        lines.push_back(line);
    }
    return lines;
}

Expected<CountProduct> countProduct(qdb::Connection &db, const CountKind &kind, const QString &comp,
                                    const QString &party, const QString &itemNo)
{
    bool ok = true;
    const std::vector<QVariantList> products = db.rows(
        QStringLiteral("select item_name, item_ps, item_p0, item_cost from item where comp = ? and item_no = ?"),
        {comp, itemNo}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    if (products.empty())
        return Result::refused(QStringLiteral("產品編號錯誤!"));
    const QVariantList &product = products.front();
    // Columns 0 and 1 are name and unit. The price starts as item_cost for priceAtCost kinds and
    // item_p0 otherwise.
    CountProduct out{product.value(0).toString(), product.value(1).toString(),
                     product.value(kind.priceAtCost ? 3 : 2).toDouble()};
    // The party's most recent placement line of the product, by document number over every
    // warehouse, overrides that price with item_p × item_cash1; a price of 50 at rate 1 gives 50.
    const std::vector<QVariantList> placed =
        db.rows(QStringLiteral("select item_p, item_cash1 from stock_item where comp = ? and stock_type = ?"
                               " and stock_ip = ? and item_no = ? order by stock_no desc limit 1"),
                {comp, kind.placedKind, party, itemNo}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    if (!placed.empty())
        out.price = placed.front().value(0).toDouble() * placed.front().value(1).toDouble();
    return out;
}

} // namespace quelt::stock
