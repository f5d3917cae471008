// Lines taken over from earlier documents ("單據拷貝", "單據轉入") and the
// merge of equal lines ("數量加總") of the sale and purchase editor.

#include "documents/tradedocumentwindow.h"

#include "common/globals.h"
#include "common/numfmt.h"
#include "documents/documentcopypicker.h"
#include "documents/transferinpicker.h"
#include "platform/ui/messages.h"

bool TradeDocumentWindow::prepareLineInsert()
{
    if (!lines().isActive())
        return false;
    if (lines().isEditing() && !lines().post())
        return false;
    // An empty current line goes first; in a document of more than two
    // lines that stops the taking over.
    if (!lines().isEmpty() && lines().fieldByName(QStringLiteral("item_no")).asString().isEmpty()) {
        const bool stop = lines().recordCount() > 2;
        if (stop)
            qui::messageBox(QStringLiteral("產品編號不可以為空!"), quelt::Notice::captionDataError(), QMessageBox::Critical);
        lines().remove();
        return !stop;
    }
    return true;
}

void TradeDocumentWindow::copyLines()
{
    if (!header().isActive() || header().isEmpty() || !lines().isActive())
        return;
    m_askColourSize = QStringLiteral("N");
    // The sale kinds hand their party over; the purchase kinds none, so no
    // party left by another window narrows the list.
    if (kind().word == quelt::kind::sale || kind().word == quelt::kind::saleReturn)
        main_stock_ip = header().fieldByName(QStringLiteral("stock_ip")).asString();
    else
        main_stock_ip.clear();
    const QList<SourceLine> chosen = DocumentCopyPicker::pick(this);
    if (!chosen.isEmpty() && prepareLineInsert()) {
        for (const SourceLine &line : chosen) {
            if (!enterSourceLine(line, {.quantity = line.quantity, .roundPrices = true}))
                break;
        }
    }
    recomputeTotals();
    m_lineInserted = true;
    updateActions();
}

void TradeDocumentWindow::transferIn()
{
    if (!header().isActive() || header().isEmpty() || !lines().isActive())
        return;
    m_askColourSize = QStringLiteral("N");
    main_stock_type = kind().word;
    const QList<SourceLine> chosen =
        TransferInPicker::pick(this, kind().word, header().fieldByName(QStringLiteral("stock_ip")).asString());
    if (!chosen.isEmpty() && prepareLineInsert()) {
        for (const SourceLine &line : chosen) {
            if (line.remaining <= 0)
                continue;
            if (!enterSourceLine(line, {.quantity = line.remaining, .quantityFirst = true, .roundPrices = true}))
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
    if (!header().isActive() || header().isEmpty() || mode() != Mode::Save || hasUnsavedChanges()
        || session().moneyEditing() || session().isApproved())
        return;
    static const char *const carried[] = {"item_no",   "item_name", "item_sp",   "item_sp1", "item_ps",
                                          "item_p0",   "item_p",    "item_dis",  "item_ms",  "srec_type",
                                          "srec_no",   "srec_no2",  "stock_store", "item_part", "stock_area",
                                          "item_K",    "item_H",    "item_memo", "rec_type"};
    auto keyOf = [this]() {
        QStringList parts;
        for (const char *name : carried)
            parts << lines().fieldByName(QLatin1String(name)).asString();
        return parts.join(QChar(1));
    };
    m_busy = true;
    QHash<QString, qdb::Bookmark> firstOf;
    QHash<QString, double> sums;
    QStringList order;
    for (lines().first(); !lines().eof(); lines().next()) {
        const QString key = keyOf();
        if (!firstOf.contains(key)) {
            firstOf.insert(key, lines().bookmark());
            order << key;
        }
        sums[key] += lines().fieldByName(QStringLiteral("item_q")).asFloat();
    }
    bool merged = false;
    std::vector<qdb::Bookmark> emptied;
    for (lines().first(); !lines().eof(); lines().next()) {
        if (firstOf.value(keyOf()) != lines().bookmark())
            emptied.push_back(lines().bookmark());
    }
    for (const qdb::Bookmark mark : emptied) {
        lines().gotoBookmark(mark);
        lines().remove();
        merged = true;
    }
    for (const QString &key : order) {
        lines().gotoBookmark(firstOf.value(key));
        quelt::LineValues line = quelt::readLine(lines());
        if (line.item_q.value_or(0) == sums.value(key))
            continue;
        quelt::typeQuantity(line, m_rules, QString::number(sums.value(key), 'g', 15));
        quelt::writeLine(lines(), line);
        lines().post();
        merged = true;
    }
    m_busy = false;
    if (!merged) {
        updateActions();
        return;
    }
    save();
}
