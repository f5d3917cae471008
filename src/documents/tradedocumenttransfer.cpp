// Lines taken over from earlier documents ("單據拷貝", "單據轉入") and the
// merge of equal lines ("數量加總") of the sale and purchase editor.

#include "documents/tradedocumentwindow.h"

#include "common/globals.h"
#include "common/numfmt.h"
#include "documents/documentcopypicker.h"
#include "documents/transferinpicker.h"
#include "platform/ui/messages.h"

namespace {

QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

bool TradeDocumentWindow::prepareLineInsert()
{
    if (!m_lines.isActive())
        return false;
    if (m_lines.isEditing() && !m_lines.post())
        return false;
    // An empty current line goes first; in a document of more than two
    // lines that stops the taking over.
    if (!m_lines.isEmpty() && m_lines.fieldByName(QStringLiteral("item_no")).asString().isEmpty()) {
        const bool stop = m_lines.recordCount() > 2;
        if (stop)
            qui::messageBox(QStringLiteral("產品編號不可以為空!"), quelt::Notice::captionDataError(), QMessageBox::Critical);
        m_lines.remove();
        return !stop;
    }
    return true;
}

bool TradeDocumentWindow::takeOverLine(const SourceLine &source, double quantity, bool quantityFirst)
{
    if (!m_lines.append())
        return false;
    auto type = [this](const char *name, const QString &text) {
        return m_lines.fieldByName(QLatin1String(name)).setText(text);
    };
    auto set = [this](const char *name, const QVariant &value) {
        m_lines.fieldByName(QLatin1String(name)).setValue(value);
    };
    if (!type("item_no", source.itemNo)) {
        m_lines.cancel();
        return false;
    }
    set("item_name", source.itemName);
    // The source price through its own rate into the document's currency.
    const double documentRate = headerRate() > 0 ? headerRate() : 1;
    const double factor = source.rate() / documentRate;
    type("item_p", quelt::fmtText(main_price_fmt, source.price * factor));
    type("item_ms", quelt::fmtText(main_price_fmt, source.allowance * factor));
    if (quantityFirst)
        type("item_q", numberText(quantity));
    type("item_K", numberText(source.width));
    type("item_H", numberText(source.length));
    if (!quantityFirst)
        type("item_q", numberText(quantity));
    set("item_sp", quelt::emptyText(source.colour));
    set("item_sp1", quelt::emptyText(source.size));
    set("srec_type", source.stockType);
    set("srec_no", source.stockNo);
    return m_lines.post();
}

void TradeDocumentWindow::copyLines()
{
    if (!m_header.isActive() || m_header.isEmpty() || !m_lines.isActive())
        return;
    m_askColourSize = QStringLiteral("N");
    // The sale kinds hand their party over; the purchase kinds none, so no
    // party left by another window narrows the list.
    if (m_kind->word == quelt::kind::sale || m_kind->word == quelt::kind::saleReturn)
        main_stock_ip = m_header.fieldByName(QStringLiteral("stock_ip")).asString();
    else
        main_stock_ip.clear();
    const QList<SourceLine> chosen = DocumentCopyPicker::pick(this);
    if (!chosen.isEmpty() && prepareLineInsert()) {
        for (const SourceLine &line : chosen) {
            if (!takeOverLine(line, line.quantity, false))
                break;
        }
    }
    recomputeTotals();
    m_lineInserted = true;
    updateActions();
}

void TradeDocumentWindow::transferIn()
{
    if (!m_header.isActive() || m_header.isEmpty() || !m_lines.isActive())
        return;
    m_askColourSize = QStringLiteral("N");
    main_stock_type = m_kind->word;
    const QList<SourceLine> chosen =
        TransferInPicker::pick(this, m_kind->word, m_header.fieldByName(QStringLiteral("stock_ip")).asString());
    if (!chosen.isEmpty() && prepareLineInsert()) {
        for (const SourceLine &line : chosen) {
            if (line.remaining <= 0)
                continue;
            if (!takeOverLine(line, line.remaining, true))
                break;
        }
    }
    recomputeTotals();
    m_lineInserted = true;
    updateActions();
}

// Lines merge only when everything a line carries agrees, so that no
// link, batch, bin, remark or price is lost; the first line of each group
// takes the summed quantity (its amounts follow by the line rules), the
// others are removed, and the ordinary save writes lines, header and the
// purchase cost in one transaction and numbers the lines anew.
void TradeDocumentWindow::mergeLines()
{
    if (!m_header.isActive() || m_header.isEmpty() || m_mode != Mode::Save || hasUnsavedChanges()
        || paymentsEditing() || isApproved())
        return;
    static const char *const carried[] = {"item_no",   "item_name", "item_sp",   "item_sp1", "item_ps",
                                          "item_p0",   "item_p",    "item_dis",  "item_ms",  "srec_type",
                                          "srec_no",   "srec_no2",  "stock_store", "item_part", "stock_area",
                                          "item_K",    "item_H",    "item_memo", "rec_type"};
    auto keyOf = [this]() {
        QStringList parts;
        for (const char *name : carried)
            parts << m_lines.fieldByName(QLatin1String(name)).asString();
        return parts.join(QChar(1));
    };
    m_busy = true;
    QHash<QString, qdb::Bookmark> firstOf;
    QHash<QString, double> sums;
    QStringList order;
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        const QString key = keyOf();
        if (!firstOf.contains(key)) {
            firstOf.insert(key, m_lines.bookmark());
            order << key;
        }
        sums[key] += m_lines.fieldByName(QStringLiteral("item_q")).asFloat();
    }
    bool merged = false;
    std::vector<qdb::Bookmark> emptied;
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        if (firstOf.value(keyOf()) != m_lines.bookmark())
            emptied.push_back(m_lines.bookmark());
    }
    for (const qdb::Bookmark mark : emptied) {
        m_lines.gotoBookmark(mark);
        m_lines.remove();
        merged = true;
    }
    for (const QString &key : order) {
        m_lines.gotoBookmark(firstOf.value(key));
        quelt::LineValues line = quelt::readLine(m_lines);
        if (line.item_q.value_or(0) == sums.value(key))
            continue;
        quelt::typeQuantity(line, m_rules, numberText(sums.value(key)));
        quelt::writeLine(m_lines, line);
        m_lines.post();
        merged = true;
    }
    m_busy = false;
    if (!merged) {
        updateActions();
        return;
    }
    saveDocument(false);
}
