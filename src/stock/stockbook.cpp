/*
 * Reads stock balances from stock_item and loads counts from a stock-taking terminal file. The
 * private query sumStock adds stock_num up to a date for one company and warehouse, grouped by
 * product and, on request, by colour, size and bin; bookStock, transferableStock and recheckBooks
 * all go through it. recheckBooks holds the products' balances, reads them again in chunks, and
 * refuses when any product's book no longer matches what was read before. On the terminal side,
 * records are split at commas outside quotes and parsed into store, bin, product and quantity.
 * loadTerminalFile checks the whole file before it changes any line, adds matching counts to each
 * product's first line, and writes unknown products to an error file.
 */
#include "stock/stockbook.h"

#include "common/numfmt.h"
#include "common/stockbalance.h"
#include "common/valuehead.h"
#include "platform/office/textcodec.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace quelt::stock {

namespace {

// Gives the named field of the dataset's current row as text.
QString fieldText(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QLatin1String(name)).asString();
}

// The sums of a scope grouped by product and `extra` columns (read in that
// order after the product), filtered by `having` on the sum; of `itemNos`
// only when given.
Expected<std::vector<StockGroup>> sumStock(qdb::Connection &db, const StockScope &scope, bool byArea,
                                           const QString &having, const QStringList &itemNos = {})
{
    // The grouping order is product, then colour and size, then bin. Select, group by and order by
    // all use this one list, and the loop below reads the columns in the same order.
    QStringList groups{QStringLiteral("item_no")};
    if (scope.byColourSize)
        groups << QStringLiteral("item_sp") << QStringLiteral("item_sp1");
    if (byArea)
        groups << QStringLiteral("stock_area");
    QString sql = QStringLiteral("select ") + groups.join(QStringLiteral(", "))
                  + QStringLiteral(", sum(stock_num) from stock_item where comp = ? and stock_store = ? "
                                   "and stock_date <= ?");
    // Values are bound in placeholder order, so each optional filter below appends its clause and
    // its value together.
    QVariantList values{scope.comp, scope.store, scope.date};
    if (!scope.area.isEmpty()) {
        sql += QStringLiteral(" and stock_area = ?");
        values << scope.area;
    }
    if (!scope.itemNo.isEmpty()) {
        sql += QStringLiteral(" and item_no = ?");
        values << scope.itemNo;
    }
    // Lines of the document named by ownKind and ownNumber are left out; coalesce makes a null
    // kind or number compare as an empty string.
    if (!scope.ownNumber.isEmpty()) {
        sql += QStringLiteral(" and not (coalesce(stock_type, '') = ? and coalesce(stock_no, '') = ?)");
        values << scope.ownKind << scope.ownNumber;
    }
    // For n products the clause gets n placeholders: three products give "in (?, ?, ?)", built
    // from "?, " twice and then "?)".
    if (!itemNos.isEmpty()) {
        sql += QStringLiteral(" and item_no in (") + QStringLiteral("?, ").repeated(itemNos.size() - 1)
               + QStringLiteral("?)");
        for (const QString &itemNo : itemNos)
            values << itemNo;
    }
    // having sits between group by and order by, so it must start with a space or be empty.
    sql += QStringLiteral(" group by ") + groups.join(QStringLiteral(", ")) + having + QStringLiteral(" order by ")
           + groups.join(QStringLiteral(", "));
    bool ok = true;
    const std::vector<QVariantList> rows = db.rows(sql, values, &ok);
    // A failed query gives a refusal carrying the connection's last error.
    if (!ok)
        return Result::refused(db.lastError());
    std::vector<StockGroup> out;
    out.reserve(rows.size());
    for (const QVariantList &row : rows) {
        StockGroup g;
        int at = 0;
        g.itemNo = row.value(at++).toString();
        if (scope.byColourSize) {
            g.colour = row.value(at++).toString();
            g.size = row.value(at++).toString();
        }
        if (byArea)
            g.area = row.value(at++).toString();
        // The sum is the last column, after every grouping column.
        g.quantity = row.value(at).toDouble();
        out.push_back(g);
    }
    return out;
}

} // namespace

// Gives the book of a scope by product (and by colour and size when asked), without bins and with
// no filter on the sum.
Expected<std::vector<StockGroup>> bookStock(qdb::Connection &db, const StockScope &scope)
{
    return sumStock(db, scope, false, QString());
}

namespace {

// A book's groups by colour and size (both empty when not read by them).
using BookKey = std::pair<QString, QString>;

// Groups sharing a colour and size are added into one entry.
std::map<BookKey, double> bookOf(const std::vector<StockGroup> &groups)
{
    std::map<BookKey, double> out;
    for (const StockGroup &g : groups)
        out[{g.colour, g.size}] += g.quantity;
    return out;
}

// Two sums of the same lines, told apart beyond the noise of their order.
bool sameQuantity(double a, double b)
{
    // The tolerance is 1e-9 relative to b, and never below 1e-9 absolute. So 1000 and 1000.0000005
    // count as the same, since 5e-7 is at most 1e-6, while 0 and 2e-9 do not.
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

bool sameBook(const std::map<BookKey, double> &read, const std::map<BookKey, double> &now)
{
    // Each side is checked against the other, with a key missing on one side counting as zero: a
    // colour that was 0 and is now absent still matches, but one that now holds 3 does not.
    auto covered = [](const std::map<BookKey, double> &one, const std::map<BookKey, double> &other) {
        for (const auto &[key, quantity] : one) {
            const auto found = other.find(key);
            if (!sameQuantity(quantity, found == other.end() ? 0.0 : found->second))
                return false;
        }
        return true;
    };
    return covered(read, now) && covered(now, read);
}

} // namespace

Result recheckBooks(qdb::Connection &db, const std::vector<BookRead> &reads)
{
    // Products read alike (but for the product) are held and read again together.
    using Scope = std::tuple<QString, QString, QString, QString, bool, QString, QString>;
    // Scopes that differ only by product share one entry, so their products are read again by one
    // query per chunk.
    std::map<Scope, QStringList> products;
    // Holds are grouped by company and warehouse, covering every product read there, and are all
    // taken before anything is read again.
    std::map<std::pair<QString, QString>, QStringList> held;
    for (const BookRead &read : reads) {
        const StockScope &s = read.scope;
        products[{s.comp, s.store, s.date, s.area, s.byColourSize, s.ownKind, s.ownNumber}] << s.itemNo;
        held[{s.comp, s.store}] << s.itemNo;
    }
    // The first hold that fails ends the check with its result.
    for (const auto &[place, items] : held)
        if (Result holding = stockbalance::hold(db, place.first, place.second, items); !holding)
            return holding;
    QHash<QString, std::vector<StockGroup>> now;
    // Product lists are cut into chunks of 500, so a scope of 1200 products runs three queries, of
    // 500, 500 and 200 items.
    constexpr qsizetype kChunk = 500;
    for (const auto &[key, items] : products) {
        StockScope scope;
        std::tie(scope.comp, scope.store, scope.date, scope.area, scope.byColourSize, scope.ownKind, scope.ownNumber) =
            key;
        for (qsizetype from = 0; from < items.size(); from += kChunk) {
            const auto groups = sumStock(db, scope, false, QString(), items.mid(from, kChunk));
            if (!groups)
                return groups.result();
            for (const StockGroup &g : *groups)
                now[g.itemNo].push_back(g);
        }
    }
    QStringList moved;
    // A product whose query now returns nothing is compared against an empty book, which matches
    // only if every quantity read earlier is zero.
    for (const BookRead &read : reads)
        if (!sameBook(bookOf(read.groups), bookOf(now.value(read.scope.itemNo))))
            moved << read.scope.itemNo;
    // A product read more than once is named only once.
    moved.removeDuplicates();
    if (moved.isEmpty())
        return Result();
    return Result::refused(QStringLiteral("帳面數在載入後已有異動，請刪除這些產品後重新選擇產品再盤點: ")
                           + namedProducts(moved));
}

// Up to 20 products are joined in full; beyond that, the first 20 are followed by the total count,
// so 25 products show 20 names and then "等 25 項".
QString namedProducts(const QStringList &products)
{
    constexpr int kShown = 20;
    if (products.size() <= kShown)
        return products.join(QStringLiteral("、"));
    return QStringLiteral("%1 等 %2 項").arg(products.mid(0, kShown).join(QStringLiteral("、"))).arg(products.size());
}

// True only when the header of that kind and number exists and its stored date and warehouse equal
// the ones given. A missing header gives false, and a failed query gives an error.
Expected<bool> storedAt(qdb::Connection &db, const QString &comp, const QString &kind, const QString &number,
                        const QString &date, const QString &store)
{
    bool ok = true;
    const std::vector<QVariantList> stored =
        db.rows(QStringLiteral(
                    "select stock_date, stock_store from stock_m where comp = ? and stock_type = ? and stock_no = ?"),
                {comp, kind, number}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    return !stored.empty() && stored.front().value(0).toString() == date && stored.front().value(1).toString() == store;
}

Expected<std::vector<StockGroup>> transferableStock(qdb::Connection &db, const StockScope &scope)
{
    // Groups here include the bin, and only groups whose sum is above zero are kept.
    return sumStock(db, scope, true, QStringLiteral(" having sum(stock_num) > 0"));
}

// ---------------------------------------------------------------- the terminal file

QStringList splitTerminalFields(const QString &record)
{
    // Fields are cut out whole, not built a character at a time: a record
    // of millions of characters is read as fast as a short one.
    QStringList fields;
    const QStringView text(record);
    qsizetype start = 0; // where the field being read starts
    QChar quote;
    // A quote opened by ' or " is closed only by the same mark, and commas inside it do not split;
    // the quote marks stay in the field's text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u',') {
            // Empty fields are dropped, so "A,,B" gives two fields, A and B, and every later field
            // moves forward.
            if (i > start)
                fields << text.sliced(start, i - start).toString();
            start = i + 1;
        }
    }
    // The last field has no comma after it and is taken here.
    if (text.size() > start)
        fields << text.sliced(start).toString();
    return fields;
}

// A negative decimal count counts as 0 and anything above 15 counts as 15: two decimals give a
// limit of 1e13, and 15 or more give 1.
double countedQuantityLimit(const QString &quantityPattern)
{
    const int decimals = std::max(patternDecimals(quantityPattern), 0);
    return std::pow(10.0, 15 - std::min(decimals, 15));
}

namespace {

// A record as a message shows it: its fields, each cut to its head.
QString shownRecord(const QStringList &fields)
{
    // Each field is cut by valueHead, so a long record stays short in a message.
    QStringList heads;
    for (const QString &field : fields)
        heads << valueHead(field);
    return heads.join(u',');
}

// Quantities at or beyond `limit` are refused.
Expected<TerminalRecord> readTerminalRecord(const QString &record, int number, double limit)
{
    QStringList fields = splitTerminalFields(record);
    // Fewer than four fields is refused, with the record's line number.
    if (fields.size() < 4)
        return Result::refused(QStringLiteral("第 %1 筆盤點機資料格式錯誤: %2").arg(number).arg(shownRecord(fields)));
    // The quantity runs to the end of the record.
    if (fields.size() > 4)
        fields = QStringList{fields.at(0), fields.at(1), fields.at(2), fields.mid(3).join(u',')};
    // For example, "S,A1,P9,1,234" has five fields, and its fourth becomes "1,234" before
    // typedNumber reads it.
    bool isNumber = false;
    const double quantity = typedNumber(fields.at(3), &isNumber);
    // Text that is not a number, and a magnitude at or beyond the limit, are both refused.
    if (!isNumber || std::fabs(quantity) >= limit)
        return Result::refused(QStringLiteral("第 %1 筆盤點機數量錯誤: %2").arg(number).arg(shownRecord(fields)));
    TerminalRecord r;
    r.storeCode = fields.at(0);
    r.area = fields.at(1);
    r.itemNo = fields.at(2);
    r.quantity = quantity;
    r.fields = std::move(fields);
    return r;
}

} // namespace

Expected<TerminalRecord> parseTerminalRecord(const QString &record, int number, const QString &quantityPattern)
{
    return readTerminalRecord(record, number, countedQuantityLimit(quantityPattern));
}

namespace {

/// The first count line of a product, and what the records add to it.
struct CountedLine {
    // The bookmark of the product's first line; InvalidBookmark until a line is found.
    qdb::Bookmark at = qdb::InvalidBookmark;
    QString area;
    double counted = 0;
    bool changed = false;
};

/// Each record of the file with its line number, blank lines skipped; the
/// file is read a line at a time (a Big5 trail byte is never a line feed).
/// Stops at the first record `take` refuses.
Result readTerminalRecords(const QString &path, const std::function<Result(int number, const QString &)> &take)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return Result::refused(QStringLiteral("無法開啟檔案: %1").arg(path));
    int number = 0;
    while (!in.atEnd()) {
        QByteArray bytes = in.readLine();
        // number counts every physical line, blank ones too, so messages name the line in the
        // file.
        ++number;
        // Any mix of trailing CR and LF is stripped before the record is decoded from Big5.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        const QString record = qoffice::decodeText(bytes, qoffice::Encoding::Big5);
        // Lines holding only whitespace are skipped, but they still count toward the numbering.
        if (QStringView(record).trimmed().isEmpty())
            continue;
        if (Result taken = take(number, record); !taken)
            return taken;
    }
    // A read error found after the loop refuses the whole file.
    if (in.error() != QFileDevice::NoError)
        return Result::refused(QStringLiteral("無法讀取檔案: %1").arg(path));
    return {};
}

} // namespace

TerminalLoad loadTerminalFile(qdb::Dataset &lines, const QString &path, const QString &errorPath,
                              const QString &storeCode, const QString &quantityPattern,
                              const std::function<void(const TerminalRecord &)> &onMissing)
{
    TerminalLoad load;
    // An edit in progress is posted first, so the scan sees its values.
    if (lines.isEditing())
        lines.post();
    // The first line of every product, looked up by product number.
    QHash<QString, CountedLine> firstLines;
    // The current line is remembered and controls are disabled while the lines are walked, then
    // both are restored, so the view does not follow the scan.
    const qdb::Bookmark shown = lines.bookmark();
    lines.disableControls();
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString item = fieldText(lines, "item_no");
        // Only each product's first line takes counts; later lines of the same product are never
        // changed.
        if (firstLines.contains(item))
            continue;
        const qdb::Field &counted = lines.fieldByName(QStringLiteral("item_q2"));
        // counted starts from the line's current item_q2, so counts add to what is already there.
        firstLines.insert(item, {lines.bookmark(), fieldText(lines, "stock_area"), counted.asDouble(), false});
    }
    if (shown != qdb::InvalidBookmark)
        lines.gotoBookmark(shown);
    lines.enableControls();

    // First reading: every record checked and summed, nothing changed yet.
    const double limit = countedQuantityLimit(quantityPattern);
    std::vector<TerminalRecord> missing;
    // Records for other store codes are passed over; unknown products are kept for the error file
    // instead of being refused.
    const Result read = readTerminalRecords(path, [&](int number, const QString &record) -> Result {
        Expected<TerminalRecord> parsed = readTerminalRecord(record, number, limit);
        if (!parsed)
            return Result::refused(parsed.message());
        if (parsed->storeCode != storeCode)
            return {};
        const auto line = firstLines.find(parsed->itemNo);
        if (line == firstLines.end()) {
            missing.push_back(std::move(*parsed));
            return {};
        }
        // Bin "0" in the file matches a line with no bin, and any other bin must equal the line's:
        // record bin B2 against line bin B1 is ignored.
        const bool binMatches = parsed->area == QLatin1String("0") ? line->area.isEmpty() : line->area == parsed->area;
        if (!binMatches)
            return {}; // the product has a line: nothing to report
        const double sum = line->counted + parsed->quantity;
        // Written as !(x < limit), the test also refuses a sum that is not a number.
        if (!(std::fabs(sum) < limit))
            return Result::refused(
                QStringLiteral("第 %1 筆盤點機數量累計超出範圍: %2").arg(number).arg(shownRecord(parsed->fields)));
        line->counted = sum;
        line->changed = true;
        return {};
    });
    // A refused record stops the load before the error file is opened or any line changes, and
    // completed stays false.
    if (!read) {
        load.error = read.message();
        return load;
    }
    QFile errors(errorPath);
    // The error file is truncated even when no product is missing.
    if (!errors.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        load.error = QStringLiteral("無法寫入檔案: %1").arg(errorPath);
        return load;
    }
    // Then the sums go onto their lines.
    for (const CountedLine &line : std::as_const(firstLines)) {
        // Lines that got no record, or whose bookmark or edit fails, are left as they were.
        if (!line.changed || !lines.gotoBookmark(line.at) || !lines.edit())
            continue;
        lines.fieldByName(QStringLiteral("item_q2")).setValue(line.counted);
        // stock_num becomes the count minus the book: item_q 10 with a count of 7 gives -3.
        lines.fieldByName(QStringLiteral("stock_num"))
            .setValue(line.counted - lines.fieldByName(QStringLiteral("item_q")).asDouble());
        lines.post();
    }
    // Each unknown record is listed in missing, written back whole in Big5 with CRLF, and passed
    // to onMissing when one is given.
    for (const TerminalRecord &record : missing) {
        const QString text = record.fields.join(u',');
        load.missing << text;
        errors.write(qoffice::encodeText(text + QStringLiteral("\r\n"), qoffice::Encoding::Big5));
        if (onMissing)
            onMissing(record);
    }
    // completed is set only here, after the lines and the error file have been written.
    load.completed = true;
    return load;
}

} // namespace quelt::stock
