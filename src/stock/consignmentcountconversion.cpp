/*
 * Turns a stored count sheet whose stock_lock is set into stock documents inside one transaction.
 * Each written line is marked with the sheet's number and a mark for the way of conversion.
 * convertCount locks the sheet number and reads the header, lines and party. It then either
 * reports the documents an earlier conversion with the same mark wrote, or writes one document per
 * step through a DocumentSession. countConversionSteps gives a sale or purchase plus a return for
 * the Differences way, and a single return for the Returns way. The marks let periodSums leave
 * these documents out of the sheet's own book and let a second conversion find them.
 */
#include "stock/consignmentcountconversion.h"

#include "common/dockind.h"
#include "common/documenttotals.h"
#include "common/globals.h"
#include "common/numbering.h"
#include "common/numfmt.h"
#include "documents/documentsession.h"
#include "stock/consignmentcountsheet.h"

namespace quelt::stock {

namespace {

const QString kNothingToConvert = QStringLiteral("沒有差異無法產生領料單!");

// Assigns a column by name on the dataset's current row; the name is read as Latin-1.
void set(qdb::Dataset &row, const char *name, const QVariant &value)
{
    row.fieldByName(QLatin1String(name)).setValue(value);
}

// The stored sheet as a conversion reads it.
struct SheetHeader {
    QString date;
    QString store;
    QString party;
    QString savedBy;
    QString savedOn;
    // True when stock_lock holds any non-empty text.
    bool reviewed = false;
};

struct SheetLine {
    QString itemNo, name, unit, colour, size;
    // Single precision carries through checkSomethingToConvert's sum and into each document line's
    // quantity before rounding.
    float taken = 0; ///< the quantity the step takes, in single precision
    double price = 0;
    // The left join keeps lines whose product no longer exists; its columns then come back null,
    // and a null list price gives a discount of 0.
    QVariant listPrice; ///< `item_p0` of the product; null when it is gone
    QVariant cost;      ///< `item_cost` of the product
};

// Reads under main_comp rather than a company passed in. No row means the sheet was never stored,
// which gives the save-first refusal.
Expected<SheetHeader> readHeader(qdb::Connection &db, const CountKind &kind, const QString &number)
{
    bool ok = true;
    const std::vector<QVariantList> rows =
        db.rows(QStringLiteral("select stock_date, stock_store, stock_ip, stock_save, stock_savetime, stock_lock"
                               " from stock_m2 where comp = ? and stock_type = ? and stock_no = ?"),
                {main_comp, kind.word, number}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    if (rows.empty())
        return Result::refused(QStringLiteral("請先存檔!"));
    const QVariantList &r = rows.front();
    return SheetHeader{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                       r.value(3).toString(), r.value(4).toString(), !r.value(5).toString().isEmpty()};
}

// The sheet's lines in their order, each with its product's list price and
// cost (one statement for the sheet).
Expected<std::vector<SheetLine>> readLines(qdb::Connection &db, const CountKind &kind, const QString &number,
                                           bool counted)
{
    bool ok = true;
    const std::vector<QVariantList> rows =
        db.rows(QStringLiteral("select l.item_no, l.item_name, l.item_ps, l.item_sp, l.item_sp1, l.item_q5, l.item_q6,"
                               " l.item_p, i.item_p0, i.item_cost from stock_item2 l"
                               " left join item i on i.comp = l.comp and i.item_no = l.item_no"
                               " where l.comp = ? and l.stock_type = ? and l.stock_no = ? order by l.stock_sn"),
                {main_comp, kind.word, number}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    std::vector<SheetLine> lines;
    lines.reserve(rows.size());
    for (const QVariantList &r : rows) {
        // taken is item_q5 (counted) when counted is true, else item_q6 (difference). Lines keep
        // stock_sn order, which writeDocument's line numbering relies on.
        lines.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                         r.value(4).toString(), float(r.value(counted ? 5 : 6).toDouble()), r.value(7).toDouble(),
                         r.value(8), r.value(9)});
    }
    return lines;
}

// A document citing the sheet with the way's mark: the first line by line
// number (then kind and number, so the answer does not depend on the engine).
// The documents an earlier conversion wrote, in the order of its steps.
Expected<std::vector<ConvertedDocument>> earlierConversion(qdb::Connection &db, const QString &number,
                                                           const QString &mark,
                                                           const std::vector<CountConversionStep> &steps)
{
    bool ok = true;
    // distinct collapses each document's many lines into one kind and number pair.
    const std::vector<QVariantList> rows =
        db.rows(QStringLiteral("select distinct stock_type, stock_no from stock_item where comp = ? and srec_no = ?"
                               " and srec_type = ? order by stock_type, stock_no"),
                {main_comp, number, mark}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    std::vector<ConvertedDocument> documents;
    // Rows are regrouped by step: all documents of the first step's kind, then those of the
    // second, each group in number order. Kinds that match no step are dropped.
    for (const CountConversionStep &step : steps)
        for (const QVariantList &row : rows)
            if (row.value(0).toString() == step.targetKind)
                documents.push_back(ConvertedDocument{row.value(0).toString(), row.value(1).toString()});
    return documents;
}

// The quantities taken add up (in single precision) to something, and at
// least one line gives a document line.
Result checkSomethingToConvert(const std::vector<SheetLine> &lines)
{
    // Taken quantities of 2 and −2 sum to 0 and are refused even though one is positive. A lone −1
    // sums to −1 but has no line above 0, so it is refused too.
    float total = 0;
    bool anyAbove = false;
    for (const SheetLine &line : lines) {
        total += line.taken;
        anyAbove = anyAbove || line.taken > 0;
    }
    if (total == 0 || !anyAbove)
        return Result::refused(kNothingToConvert);
    return {};
}

// The party's row as the header takes it; empty values for a party gone.
struct PartyRow {
    QVariantList values; ///< the columns of kPartyColumns, in order
    QVariant rate;       ///< `cus_rate`
    QString taxKind;     ///< `cus_text`
};

// Each pair is a document header column, then the party column it is copied from. readParty
// selects the second names and writeDocument writes the first, both by index.
constexpr const char *kPartyColumns[][2] = {
    {"stock_name", "cus_fname"},     {"stock_sname", "cus_name"},  {"stock_tel1", "cus_tel1"},
    {"stock_tel2", "cus_tel2"},      {"stock_fax", "cus_fax"},     {"stock_mobile", "cus_moible"},
    {"stock_add", "cus_add"},        {"stock_add1", "cus_add1"},   {"stock_att", "cus_att"},
    {"stock_invname", "cus_inv"},    {"stock_title", "cus_title"}, {"stock_sale", "cus_sale"},
    {"stock_cuslevel", "cus_level"},
};

Expected<PartyRow> readParty(qdb::Connection &db, const CountKind &kind, const QString &party)
{
    QStringList columns;
    for (const auto &column : kPartyColumns)
        columns << QString::fromLatin1(column[1]);
    bool ok = true;
    // The party columns come first, then cus_rate and cus_text, so those two sit at columns.size()
    // and columns.size() + 1. The party must also carry the kind's cus_type.
    const std::vector<QVariantList> rows =
        db.rows(QStringLiteral("select ") + columns.join(QStringLiteral(", "))
                    + QStringLiteral(", cus_rate, cus_text from custom where comp = ? and cus_no = ? and cus_type = ?"),
                {main_comp, party, kind.partyKind}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    PartyRow out;
    // A party that is gone, or of the other type, still converts. Empty strings fill every header
    // column, and the null rate and empty tax kind fall back to defaults in writeDocument.
    if (rows.empty()) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            out.values << QString();
        return out;
    }
    const QVariantList &r = rows.front();
    out.values = r.mid(0, columns.size());
    out.rate = r.value(columns.size());
    out.taxKind = r.value(columns.size() + 1).toString();
    return out;
}

// One document of a step, saved through its kind's session inside the
// caller's transaction.
Expected<ConvertedDocument> writeDocument(qdb::Connection &db, const QString &sheetNumber, const SheetHeader &sheet,
                                          const PartyRow &party, const std::vector<SheetLine> &lines,
                                          const CountConversionStep &step, const CountConversionOptions &options)
{
    // An unknown target kind is refused with the kind name itself as the message.
    const DocKind *kind = findDocKind(step.targetKind);
    if (!kind)
        return Result::refused(step.targetKind);
    DocumentSession session(db, *kind);
    session.writerOptions.totalsAsGiven = true;
    session.writerOptions.readBack = false;
    session.writerOptions.partyAndStoreAsGiven = true;
    session.writerOptions.keepLineNumbers = true;
    // Numbered by the count date.
    session.newHeaderDefaults = [&sheet](qdb::Dataset &header) {
        set(header, "stock_date", sheet.date);
        set(header, "stock_acctmon", sheet.date.left(7));
        set(header, "stock_store", sheet.store);
    };
    if (options.afterDocument)
        session.afterWrite = [&options, &session] { return options.afterDocument(session); };
    // addNew runs the header defaults, so date, account month (the first seven characters of the
    // date) and warehouse are in place before the header is filled below.
    if (Result started = session.addNew(); !started)
        return started;

    qdb::Dataset &header = session.header();
    // A null or empty cus_rate falls back to main_tax_rate. An empty tax kind becomes
    // taxkind::none, for which countConversionTotals adds no tax.
    const QVariant rate = party.rate.isNull() || party.rate.toString().isEmpty() ? QVariant(typedNumber(main_tax_rate))
                                                                                 : QVariant(party.rate.toDouble());
    const QString taxKind = party.taxKind.isEmpty() ? taxkind::none : party.taxKind;
    set(header, "acct_type",
        step.targetKind == kind::sale       ? QStringLiteral("ar")
        : step.targetKind == kind::purchase ? QStringLiteral("ap")
                                            : QString());
    set(header, "acct_style", step.sign);
    set(header, "stock_save", sheet.savedBy);
    set(header, "stock_savetime", sheet.savedOn);
    set(header, "stock_cash", QStringLiteral("NT$"));
    set(header, "stock_cash1", 1.0);
    set(header, "stock_ip", sheet.party);
    // Header columns copy the party row by index, so values and kPartyColumns must keep the same
    // length and order.
    for (size_t i = 0; i < std::size(kPartyColumns); ++i)
        set(header, kPartyColumns[i][0], party.values.value(qsizetype(i)).toString());
    set(header, "stock_rate", rate);
    set(header, "stock_invtype", taxKind);

    // A line per sheet line whose quantity taken is above 0, numbered by
    // the sheet line's position; amounts added up in single precision.
    qdb::Dataset &out = session.lines();
    float linesTotal = 0;
    int position = 0;
    for (const SheetLine &line : lines) {
        ++position;
        if (!(line.taken > 0))
            continue;
        // The amount is computed from the already rounded quantity: 2.5 at price 40 gives 100
        // before the amount is rounded.
        const double quantity = roundFmt(main_qty_fmt, double(line.taken));
        const double amount = roundFmt(main_amt_fmt, quantity * line.price);
        // A null item_p0 reads as 0. Otherwise the discount is the price as a percentage of the
        // list price, rounded half to even: price 80 on list 100 gives 80.
        const double listPrice = line.listPrice.toDouble();
        // A list price of 0 gives no percentage: the line is at 0.
        const double discount = listPrice != 0 ? roundHalfEven(line.price / listPrice * 100) : 0.0;
        // Each line is appended, filled and posted in turn, and a failed append or post stops the
        // whole conversion with the dataset's error.
        if (!out.append())
            return Result::refused(out.lastError());
        set(out, "stock_sn", lineNumber(position));
        set(out, "stock_store", sheet.store);
        set(out, "item_cash", QStringLiteral("NT$"));
        set(out, "item_cash1", QStringLiteral("1"));
        set(out, "item_no", line.itemNo);
        set(out, "item_name", line.name);
        set(out, "item_ps", line.unit);
        set(out, "item_sp", line.colour);
        set(out, "item_sp1", line.size);
        set(out, "item_p", line.price);
        set(out, "item_p0", line.listPrice);
        set(out, "item_cost", line.cost);
        set(out, "item_dis", discount);
        set(out, "item_q", quantity);
        set(out, "item_s", amount);
        set(out, "stock_acct", amount * step.sign);
        set(out, "stock_num", quantity * step.sign);
        set(out, "rec_type", QStringLiteral("S"));
        set(out, "stock_area", QString());
        set(out, "srec_type", step.sourceMark);
        set(out, "srec_no", sheetNumber);
        if (!out.post())
            return Result::refused(out.lastError());
        // item_q and item_s stay positive while stock_num and stock_acct carry the step's sign.
        // The header total adds the unsigned amounts in single precision.
        linesTotal += float(amount);
    }
    // Totals are written after all lines, and stock_total, stock_acct and stock_ar all get the
    // same rounded total.
    const CountConversionTotals totals =
        countConversionTotals(linesTotal, taxKind, float(rate.toDouble()), main_amt_fmt);
    set(header, "stock_sum", totals.sum);
    set(header, "stock_text", totals.tax);
    set(header, "stock_total", totals.total);
    set(header, "stock_acct", totals.total);
    set(header, "stock_ar", totals.total);

    // A failed save returns its result, and convertCount then returns before its commit.
    const DocumentSession::Saved saved = session.save();
    if (!saved.result)
        return saved.result;
    return ConvertedDocument{step.targetKind, saved.number};
}

} // namespace

std::vector<CountConversionStep> countConversionSteps(const CountKind &kind, CountConversionWay way)
{
    const bool out = kind.sign > 0; // consignment out: the customer sold; in: the company buys
    const QString mark = countConversionMark(kind, way);
    // Every step of a way shares one mark, so earlierConversion finds all of its documents
    // together. For the first kind, Differences gives a sale at −1 then a return at +1; for the
    // second, a purchase at +1 then a return at −1. Returns gives only the return step.
    if (way == CountConversionWay::Returns)
        return {{kind.returnedKind, mark, out ? +1 : -1, true}};
    return {{out ? kind::sale : kind::purchase, mark, out ? -1 : +1, false},
            {kind.returnedKind, mark, out ? +1 : -1, false}};
}

QString countConversionMark(const CountKind &kind, CountConversionWay way)
{
    // The two ways carry different marks, so a sheet can be converted once by each, and periodSums
    // leaves out lines bearing either mark.
    if (way == CountConversionWay::Differences)
        return kind.word;
    return kind.sign > 0 ? QStringLiteral("寄賣結清") : QStringLiteral("託售結清");
}

CountConversionTotals countConversionTotals(float linesTotal, const QString &taxKind, float rate,
                                            const QString &amountPattern)
{
    // Added tax goes on top of the lines, included tax is split out of them, and any other kind
    // has none. At rate 0.05, lines of 100 with added tax give tax 5 and total 105. Lines of 105
    // with included tax give sum 100, tax 5 and total 105.
    float sum = linesTotal;
    float tax = 0;
    if (taxKind == taxkind::added) {
        tax = linesTotal * rate;
    } else if (taxKind == taxkind::included) {
        tax = linesTotal - linesTotal / (1 + rate);
        sum = linesTotal / (1 + rate);
    }
    // Each figure is rounded separately, and the total is built from the unrounded sum and tax, so
    // the rounded total need not equal the rounded sum plus the rounded tax.
    const float total = sum + tax;
    return {roundFmt(amountPattern, double(sum)), roundFmt(amountPattern, double(tax)),
            roundFmt(amountPattern, double(total))};
}

QString CountConversion::message() const
{
    QStringList named;
    // Lists kind-number for each document: those found earlier when convertedBefore(), else those
    // just written. They are joined by ", " after the matching phrase.
    for (const ConvertedDocument &document : convertedBefore() ? earlier : written)
        named << document.kind + QLatin1Char('-') + document.number;
    const QString said = convertedBefore() ? QStringLiteral("已經拋轉過, 單號:") : QStringLiteral("拋轉完成! 單號:");
    return said + named.join(QStringLiteral(", "));
}

Expected<CountConversion> convertCount(qdb::Connection &db, const CountKind &kind, const QString &number,
                                       CountConversionWay way, const CountConversionOptions &options)
{
    // Everything below, writing every step's documents included, happens in this one transaction;
    // each early return leaves without reaching its commit.
    qdb::Transaction transaction(db);
    // Two users converting one sheet wait for each other here, so the
    // second finds the first one's documents.
    if (Result locked = lockNumbering(db, countSheetNumbers(kind, main_comp), {NumberClaim{number, number}}); !locked)
        return locked;
    const Expected<SheetHeader> sheet = readHeader(db, kind, number);
    if (!sheet)
        return sheet.result();
    // A sheet with an empty stock_lock is refused before its lines are read or anything is
    // written.
    if (!sheet->reviewed)
        return Result::refused(QStringLiteral("尚未審核不可以拋轉!"));
    const std::vector<CountConversionStep> steps = countConversionSteps(kind, way);
    const Expected<std::vector<ConvertedDocument>> earlier =
        earlierConversion(db, number, countConversionMark(kind, way), steps);
    if (!earlier)
        return earlier.result();
    CountConversion outcome;
    // If any earlier document bears this way's mark, the call reports those documents and writes
    // nothing, so repeating a conversion adds no new documents.
    if (!earlier->empty()) {
        outcome.earlier = *earlier;
        return outcome;
    }
    // Lines are read once with the first step's choice of quantity, and every step of the way
    // writes from the same quantities.
    const Expected<std::vector<SheetLine>> lines = readLines(db, kind, number, steps.front().takesCounted);
    if (!lines)
        return lines.result();
    if (Result something = checkSomethingToConvert(*lines); !something)
        return something;
    const Expected<PartyRow> party = readParty(db, kind, sheet->party);
    if (!party)
        return party.result();
    // Steps run in order; if a later step fails, the earlier steps' documents exist only inside
    // the uncommitted transaction.
    for (const CountConversionStep &step : steps) {
        const Expected<ConvertedDocument> written = writeDocument(db, number, *sheet, *party, *lines, step, options);
        if (!written)
            return written.result();
        outcome.written.push_back(*written);
    }
    // A failed commit returns the connection's error.
    if (!transaction.commit())
        return Result::refused(db.lastError());
    return outcome;
}

} // namespace quelt::stock
