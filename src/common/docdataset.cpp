/*
 * Moves values between document datasets and plain LineValues, and writes back only the fields
 * whose values differ. readLine() and writeLine() map columns to LineValues, for example `item_K`
 * to width. Writer enters edit mode only on the first real change and stops at the first failure.
 * mergeEqualLines() folds lines that agree on the carried columns into the first one, which takes
 * their summed quantity. storeDocumentTotals() posts pending edits, removes lines without a
 * product, computes the totals from the lines left visible, writes them into the header and
 * restores the line position.
 */
#include "common/docdataset.h"

#include "common/globals.h"
#include "common/numfmt.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace quelt {

namespace {

std::optional<double> optNumber(const qdb::Dataset &ds, const char *name)
{
    // A missing field and a null field both give nullopt, so callers can tell a blank from 0.
    const qdb::Field *f = ds.findField(QLatin1String(name));
    if (!f || f->isNull())
        return std::nullopt;
    return f->asDouble();
}

double number(const qdb::Dataset &ds, const char *name)
{
    return optNumber(ds, name).value_or(0);
}

QString text(const qdb::Dataset &ds, const char *name)
{
    const qdb::Field *f = ds.findField(QLatin1String(name));
    // A missing field reads as an empty literal; a present one passes through emptyText().
    return f ? emptyText(f->asString()) : QStringLiteral("");
}

bool isNullValue(const QVariant &v)
{
    // A null QString counts as null even inside a valid QVariant; an empty, non-null string does
    // not.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
}

// A null column and '' differ here, so that '' replaces a stored null.
bool sameValue(const qdb::Field &f, const QVariant &v)
{
    const bool fieldNull = isNullValue(f.value());
    if (fieldNull || isNullValue(v))
        return fieldNull && isNullValue(v);
    if (f.type() == qdb::FieldType::String)
        return f.asString() == v.toString();
    // Non-string fields compare as doubles, so a stored 1 and a given "1.0" count as the same.
    return f.asDouble() == v.toDouble();
}

class Writer {
public:
    explicit Writer(qdb::Dataset &ds) : m_ds(ds) {}
    void set(const char *name, const QVariant &value)
    {
        // After a failure every later set is skipped, so ok() reports the first failure.
        if (!m_ok)
            return;
        qdb::Field *f = m_ds.findField(QLatin1String(name));
        // A missing field is skipped without failing, and an equal value never calls edit(), so an
        // unchanged line is not modified.
        if (!f || sameValue(*f, value))
            return;
        if (!m_ds.isEditing() && !m_ds.edit()) {
            m_ok = false;
            return;
        }
        m_ok = f->setValue(value);
    }
    void setOpt(const char *name, const std::optional<double> &value)
    {
        set(name, value ? QVariant(*value) : QVariant());
    }
    void setNumber(const char *name, double value) { set(name, QVariant(value)); }
    void setText(const char *name, const QString &value) { set(name, QVariant(emptyText(value))); }
    bool ok() const { return m_ok; }

private:
    qdb::Dataset &m_ds;
    bool m_ok = true;
};

} // namespace

LineValues readLine(const qdb::Dataset &lines)
{
    LineValues l;
    l.item_no = text(lines, "item_no");
    l.item_name = text(lines, "item_name");
    l.item_ps = text(lines, "item_ps");
    l.item_sp = text(lines, "item_sp");
    l.item_sp1 = text(lines, "item_sp1");
    l.item_part = text(lines, "item_part");
    l.stock_area = text(lines, "stock_area");
    // Quantity, price and `item_s` stay optional so that a blank survives a read and write; the
    // other numbers read 0 for null.
    l.item_q = optNumber(lines, "item_q");
    l.item_p = optNumber(lines, "item_p");
    l.listPrice = number(lines, "item_p0");
    l.item_ms = number(lines, "item_ms");
    l.item_q2 = number(lines, "item_q2");
    l.width = number(lines, "item_K");
    l.length = number(lines, "item_H");
    l.item_s = optNumber(lines, "item_s");
    l.item_dis = number(lines, "item_dis");
    l.item_cost = number(lines, "item_cost");
    l.stock_num = number(lines, "stock_num");
    l.stock_acct = number(lines, "stock_acct");
    return l;
}

bool writeLine(qdb::Dataset &lines, const LineValues &line)
{
    Writer w(lines);
    w.setText("item_no", line.item_no);
    w.setText("item_name", line.item_name);
    w.setText("item_ps", line.item_ps);
    w.setText("item_sp", line.item_sp);
    w.setText("item_sp1", line.item_sp1);
    w.setText("item_part", line.item_part);
    w.setText("stock_area", line.stock_area);
    w.setNumber("item_p0", line.listPrice);
    w.setNumber("item_ms", line.item_ms);
    w.setNumber("item_K", line.width);
    w.setNumber("item_H", line.length);
    w.setNumber("item_q2", line.item_q2);
    w.setOpt("item_p", line.item_p);
    w.setOpt("item_q", line.item_q);
    w.setOpt("item_s", line.item_s);
    w.setNumber("item_dis", line.item_dis);
    w.setNumber("item_cost", line.item_cost);
    w.setNumber("stock_num", line.stock_num);
    w.setNumber("stock_acct", line.stock_acct);
    return w.ok();
}

bool newLineDefaults(qdb::Dataset &lines, const LineHeader &header, int counter)
{
    Writer w(lines);
    w.setText("stock_sn", lineNumber(counter));
    w.setText("stock_no", header.stock_no);
    w.setText("stock_type", header.stock_type);
    w.setText("stock_date", header.stock_date);
    w.setText("comp", header.comp);
    w.setText("stock_ip", header.stock_ip);
    w.setText("item_cash", header.item_cash);
    // The rate is stored as text with 15 significant digits.
    w.setText("item_cash1", QString::number(header.item_cash1, 'g', 15));
    w.setText("stock_store", header.stock_store);
    w.setText("rec_type", header.rec_type);
    w.setText("item_sp", QString());
    w.setText("item_sp1", QString());
    w.setText("item_part", QString());
    return w.ok();
}

bool mergeEqualLines(qdb::Dataset &lines, const LineRules &rules)
{
    static const char *const carried[] = {"item_no", "item_name", "item_sp",     "item_sp1",  "item_ps",
                                          "item_p0", "item_p",    "item_dis",    "item_ms",   "srec_type",
                                          "srec_no", "srec_no2",  "stock_store", "item_part", "stock_area",
                                          "item_K",  "item_H",    "item_memo",   "rec_type"};
    // The key joins the carried columns' texts with char 1, so lines match only when every carried
    // column is equal; `item_q` is not part of it and is summed instead.
    auto keyOf = [&lines]() {
        QStringList parts;
        for (const char *name : carried)
            parts << text(lines, name);
        return parts.join(QChar(1));
    };
    QHash<QString, qdb::Bookmark> firstOf;
    QHash<QString, double> sums;
    QStringList order;
    // First pass: the bookmark of each key's first line, the summed `item_q`, and the order in
    // which keys first appear. For example, A(2), B(1), A(3) leaves A with 5.
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString key = keyOf();
        if (!firstOf.contains(key)) {
            firstOf.insert(key, lines.bookmark());
            order << key;
        }
        sums[key] += lines.fieldByName(QStringLiteral("item_q")).asDouble();
    }
    std::vector<qdb::Bookmark> emptied;
    // Bookmarks of the later duplicates are collected before any removal, so the removals cannot
    // disturb the walk.
    for (lines.first(); !lines.eof(); lines.next())
        if (firstOf.value(keyOf()) != lines.bookmark())
            emptied.push_back(lines.bookmark());
    bool merged = false;
    for (const qdb::Bookmark mark : emptied) {
        lines.gotoBookmark(mark);
        lines.remove();
        merged = true;
    }
    for (const QString &key : order) {
        lines.gotoBookmark(firstOf.value(key));
        LineValues line = readLine(lines);
        // A first line whose quantity already equals the sum is left untouched.
        if (line.item_q.value_or(0) == sums.value(key))
            continue;
        // The sum is entered through typeQuantity() with the rules, so figures that depend on the
        // quantity follow it.
        typeQuantity(line, rules, QString::number(sums.value(key), 'g', 15));
        writeLine(lines, line);
        lines.post();
        merged = true;
    }
    return merged;
}

TotalsSettings TotalsSettings::forKind(const DocKind &kind)
{
    TotalsSettings p;
    p.defaultRate = main_tax_rate;
    p.amtFmt = main_amt_fmt;
    // A kind with no side gets sign 0, so `stock_acct` and `stock_ar` are not written.
    p.moneySign = kind.side.isEmpty() ? 0 : kind.moneySign;
    p.singlePrecision = kind.singlePrecision;
    return p;
}

std::optional<DocumentTotals> storeDocumentTotals(qdb::Dataset &lines, qdb::Dataset &header,
                                                  const TotalsSettings &params)
{
    TotalsInput in;
    in.taxKind = text(header, "stock_invtype");
    in.rateText = text(header, "stock_rate");
    in.defaultRate = params.defaultRate;
    in.option = optNumber(header, "stock_option");
    in.amtFmt = params.amtFmt;
    in.shownOnly = params.shownOnly;
    in.allowancePerUnit = params.allowancePerUnit;
    in.netOfAllowance = params.netOfAllowance;
    in.singlePrecision = params.singlePrecision;

    // A pending edit is posted first so the totals include it; if posting fails, nothing else is
    // touched.
    if (lines.isEditing() && !lines.post())
        return std::nullopt;
    const qdb::Bookmark current = lines.bookmark();
    lines.disableControls();
    const bool filtered = lines.filtered();

    // Lines without a product go, hidden ones included.
    lines.setFiltered(false);
    bool ok = true;
    lines.first();
    while (ok && !lines.eof()) {
        if (text(lines, "item_no").isEmpty())
            ok = lines.remove();
        else
            lines.next();
    }
    lines.setFiltered(filtered);

    std::vector<LineValues> shown;
    // The totals cover only the lines visible under the restored filter.
    for (lines.first(); ok && !lines.eof(); lines.next())
        shown.push_back(readLine(lines));
    const DocumentTotals t = quelt::documentTotals(shown, in);

    // The header is written only if every removal succeeded.
    if (ok) {
        Writer w(header);
        if (!in.option)
            w.set("stock_option", QVariant(0.0));
        w.set("stock_ms", QVariant(t.allowance));
        w.set("stock_sum", QVariant(t.net));
        w.set("stock_text", QVariant(t.tax));
        w.set("stock_total", QVariant(t.total));
        if (params.moneySign != 0) {
            const SignedTotals s = signedAmounts(t.total, number(header, "stock_re1"), params.moneySign);
            w.set("stock_acct", QVariant(s.stock_acct));
            w.set("stock_ar", QVariant(s.stock_ar));
        }
        ok = w.ok();
    }

    // Returns to the line current before the call, or to the last line when that one was removed.
    if (!lines.bookmarkValid(current) || !lines.gotoBookmark(current))
        lines.last();
    lines.enableControls();
    if (!ok)
        return std::nullopt;
    return t;
}

} // namespace quelt
