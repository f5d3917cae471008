/*
 * Builds the transfer-in picker on top of SourceLinePicker and works out each listed line's open
 * quantity. The constructor sets the columns. The caller's kind then chooses the offered source
 * kinds, the party kind and whether the party may change; both dates are set to today and the
 * query runs at once. A later choice of source kind goes through sourceKindChanged(), which resets
 * the same controls but does not query. After a read, linesRead() sums per document, product,
 * colour and size what saved lines citing the listed documents took. allocateRemaining() shares
 * those sums out in line order, and linesRead() writes the result into item_q2 and filters to
 * lines still open.
 */
#include "documents/transferinpicker.h"

#include "common/globals.h"
#include "common/dbread.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

#include <cmath>

namespace quelt {

QString remainingKey(const QString &stockNo, const QString &itemNo, const QString &colour, const QString &size)
{
    // QChar(1) separates the parts so that text shifted between neighbouring fields gives a
    // different key: "A" then "BC" and "AB" then "C" stay apart.
    return stockNo + QChar(1) + itemNo + QChar(1) + colour + QChar(1) + size;
}

// `taken` is passed by value because each share is subtracted from it. A key missing from the map
// starts at 0 through operator[], so its lines keep their whole quantity.
std::vector<double> allocateRemaining(const std::vector<RemainingInput> &lines, QMap<QString, double> taken)
{
    std::vector<double> remaining;
    remaining.reserve(lines.size());
    for (const RemainingInput &line : lines) {
        double &left = taken[line.key];
        // A negative quantity counts as 0 and a negative taken amount as none, so a share is never
        // negative. A line of -2 with 4 taken keeps -2 and leaves the 4 for the next line of its
        // key. Lines of 5 and 3 with 4 taken: the first takes 4 and leaves 1, the second takes 0
        // and leaves 3.
        const double share = std::min(std::max(line.quantity, 0.0), std::max(left, 0.0));
        left -= share;
        // A share never exceeds the line's own quantity, so a line of 0 or more never ends below
        // 0. Whatever is still taken after the last line of a key is dropped.
        remaining.push_back(line.quantity - share);
    }
    return remaining;
}

} // namespace quelt

TransferInPicker::TransferInPicker(const QString &callerKind, const QString &party, QWidget *owner)
    : SourceLinePicker(QStringLiteral("tranrec2"), QStringLiteral("轉單轉入"), QStringLiteral("單據轉入"), owner),
      m_callerKind(callerKind), m_party(party)
{
    // With a non-editable box, the text that sourceKindChanged() compares and linesRead() binds is
    // one of the added items, or empty when none is selected.
    sourceKindBox()->setEditable(false);
    lineGrid()->setColumns({{QStringLiteral("stock_type"), QStringLiteral("類別"), 60},
                            {QStringLiteral("stock_date"), QStringLiteral("日期"), 80},
                            {QStringLiteral("stock_no"), QStringLiteral("單號"), 100},
                            {QStringLiteral("stock_ip"), QStringLiteral("對象編號"), 80},
                            {QStringLiteral("item_no"), QStringLiteral("產品編號"), 100},
                            {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 150},
                            {QStringLiteral("item_sp"), QStringLiteral("顏色"), 40},
                            {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 40},
                            {QStringLiteral("item_ps"), QStringLiteral("單位"), 40},
                            {QStringLiteral("item_q"), QStringLiteral("採購數量"), 60},
                            {QStringLiteral("item_q2"), QStringLiteral("未到數量"), 60},
                            {QStringLiteral("item_p"), QStringLiteral("單價"), 70},
                            {QStringLiteral("item_s"), QStringLiteral("小計"), 80},
                            {QStringLiteral("item_p0"), QStringLiteral("定價"), 70},
                            {QStringLiteral("item_dis"), QStringLiteral("折數"), 40},
                            {QStringLiteral("item_cash"), QStringLiteral("幣別"), 50},
                            {QStringLiteral("item_cash1"), QStringLiteral("匯率"), 50}});
    lineGrid()->column(columnOf(QStringLiteral("item_cash1"))).visible = false;

    // The party kind starts disabled; only the "入庫" branch and sourceKindChanged() enable it
    // again.
    partyKindBox()->setEnabled(false);
    // Each known caller kind presets the offered source kinds, the default one, the party kind and
    // the quantity titles. Any other caller kind keeps the base picker's settings, with only the
    // party kind disabled.
    if (callerKind == QStringLiteral("銷貨")) {
        sourceKindBox()->addItems({QStringLiteral("代工"), QStringLiteral("寄賣"), QStringLiteral("訂購")});
        sourceKindBox()->setCurrentText(QStringLiteral("訂購"));
        partyKindBox()->setCurrentText(QStringLiteral("客戶"));
        lockParty(true);
        setTitles("訂購數量", "未出數量");
    } else if (callerKind == QStringLiteral("進貨")) {
        sourceKindBox()->addItems({QStringLiteral("託工"), QStringLiteral("採購"), QStringLiteral("託售")});
        sourceKindBox()->setCurrentText(QStringLiteral("採購"));
        partyKindBox()->setCurrentText(QStringLiteral("廠商"));
        lockParty(true);
        setTitles("採購數量", "未到數量");
    } else if (callerKind == QStringLiteral("歸還") || callerKind == QStringLiteral("託售歸還")) {
        const bool out = callerKind == QStringLiteral("歸還");
        sourceKindBox()->addItem(out ? QStringLiteral("寄賣") : QStringLiteral("託售"));
        sourceKindBox()->setEnabled(false);
        partyKindBox()->setCurrentText(out ? QStringLiteral("客戶") : QStringLiteral("廠商"));
        lockParty(true);
        setTitles(out ? "寄賣數量" : "託售數量", "未歸數量");
    } else if (callerKind == QStringLiteral("入庫")) {
        sourceKindBox()->addItems({QStringLiteral("代工"), QStringLiteral("製令")});
        // No source kind is preselected here, so the first query binds an empty source kind until
        // the user picks one. This branch also hides the price, subtotal, list price, discount and
        // currency columns.
        sourceKindBox()->setCurrentIndex(-1);
        partyKindBox()->setCurrentText(QStringLiteral("客戶"));
        partyKindBox()->setEnabled(true);
        partyEdit()->clear();
        setTitles("生產數量", "未入數量");
        for (const char *field : {"item_p", "item_s", "item_p0", "item_dis", "item_cash"})
            lineGrid()->column(columnOf(QLatin1String(field))).visible = false;
    }
    // A non-empty caller party fills the party field, including after the "入庫" branch cleared it.
    if (!party.isEmpty())
        partyEdit()->setText(party);
    lineGrid()->refresh();
    // activated fires only on a user's choice, not on the setCurrentText() calls above, so
    // building the picker does not run sourceKindChanged().
    QObject::connect(sourceKindBox(), &QComboBox::activated, [this](int) { sourceKindChanged(); });

    const QString today = qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
    dateFromEdit()->setMaskedText(today);
    dateToEdit()->setMaskedText(today);
    // The first query runs before the picker is shown, with the preset kind, the party and today
    // as both dates.
    query();
}

// The picker lives on the stack for the modal run; the ticked lines are read after execModal
// returns, before the picker is destroyed.
QList<SourceLine> TransferInPicker::pick(QWidget *owner, const QString &callerKind, const QString &party)
{
    TransferInPicker picker(callerKind, party, owner);
    qui::execModal(picker);
    return picker.ticked();
}

void TransferInPicker::setTitles(const char *quantity, const char *remaining)
{
    lineGrid()->setColumnTitle(columnOf(QStringLiteral("item_q")), QString::fromUtf8(quantity));
    lineGrid()->setColumnTitle(columnOf(QStringLiteral("item_q2")), QString::fromUtf8(remaining));
}

void TransferInPicker::lockParty(bool locked)
{
    partyEdit()->setEnabled(!locked);
    partyBrowseButton()->setEnabled(!locked);
}

// Each change first re-enables the party controls and the party column. The branch for the chosen
// kind then locks them again as needed, and every kind the constructor adds has a branch.
void TransferInPicker::sourceKindChanged()
{
    partyKindBox()->setEnabled(true);
    lockParty(false);
    lineGrid()->column(columnOf(QStringLiteral("stock_ip"))).visible = true;
    const QString kind = sourceKindBox()->currentText();
    auto fixParty = [this](const char *partyKind, bool locked) {
        partyKindBox()->setCurrentText(QString::fromUtf8(partyKind));
        partyKindBox()->setEnabled(false);
        // Restores the caller's party, undoing any edit made while the party field was open.
        partyEdit()->setText(m_party);
        lockParty(locked);
    };
    if (kind == QStringLiteral("訂購")) {
        fixParty("客戶", true);
        setTitles("訂購數量", "未出數量");
    } else if (kind == QStringLiteral("代工")) {
        // "代工" locks the party only when the caller is a sale, and "託工" below only when it is a
        // purchase. For "入庫" the party of a "代工" source stays editable.
        fixParty("客戶", m_callerKind == QStringLiteral("銷貨"));
        setTitles("代工數量", "未出數量");
    } else if (kind == QStringLiteral("寄賣")) {
        fixParty("客戶", true);
        setTitles("寄賣數量", "未歸數量");
    } else if (kind == QStringLiteral("託售")) {
        fixParty("廠商", true);
        setTitles("託售數量", "未歸數量");
    } else if (kind == QStringLiteral("採購")) {
        fixParty("廠商", true);
        setTitles("採購數量", "未到數量");
    } else if (kind == QStringLiteral("託工")) {
        fixParty("廠商", m_callerKind == QStringLiteral("進貨"));
        setTitles("託工數量", "未到數量");
    } else if (kind == QStringLiteral("製令")) {
        // "製令" uses no party: the field is cleared and locked, and the party column is hidden.
        partyKindBox()->setEnabled(false);
        partyEdit()->clear();
        lockParty(true);
        lineGrid()->column(columnOf(QStringLiteral("stock_ip"))).visible = false;
    }
    lineGrid()->refresh();
}

// What saved lines citing the listed documents took, read in one grouped
// statement, is shared out over the listed lines in their order.
void TransferInPicker::linesRead()
{
    // Values follow the order of the placeholders: company and source kind of the outer select,
    // the company of the subquery, then whatever documentConditions() adds after it.
    QVariantList values{main_comp, sourceKindBox()->currentText().trimmed(), main_comp};
    // Colour and size are grouped through coalesce, so a null and an empty colour or size fall
    // into one group.
    const QString sql =
        QStringLiteral("select srec_no, item_no, coalesce(item_sp, ''), coalesce(item_sp1, ''), sum(item_q) "
                       "from stock_item where comp = ? and srec_type = ? and srec_no in (select stock_no from ")
        + headerTable() + QStringLiteral(" where comp = ?") + documentConditions(values)
        + QStringLiteral(") group by srec_no, item_no, coalesce(item_sp, ''), coalesce(item_sp1, '')");
    bool ok = false;
    const std::vector<QVariantList> rows = Connections::instance()->main.rows(sql, values, &ok);
    // On a failed read the error is shown and the method returns before any item_q2 is written or
    // the filter is set.
    if (!ok) {
        qui::showDataError(Connections::instance()->main.lastError());
        return;
    }
    QMap<QString, double> taken;
    for (const QVariantList &r : rows)
        taken[quelt::remainingKey(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                  r.value(3).toString())] += quelt::storedNumber(r.value(4));

    std::vector<quelt::RemainingInput> inputs;
    // Inputs are gathered in the dataset's order, which is the order allocateRemaining() shares
    // out in, so the earlier lines of a document and product are used up first.
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        auto text = [this](const char *name) { return m_lines.fieldByName(QLatin1String(name)).asString(); };
        inputs.push_back({quelt::remainingKey(text("stock_no"), text("item_no"), text("item_sp"), text("item_sp1")),
                          m_lines.fieldByName(QStringLiteral("item_q")).asDouble()});
    }
    const std::vector<double> remaining = quelt::allocateRemaining(inputs, taken);
    size_t i = 0;
    // This walks the lines in the same order as the first pass, so remaining[i] belongs to the
    // i-th line.
    for (m_lines.first(); !m_lines.eof(); m_lines.next(), ++i) {
        m_lines.edit();
        // To nine decimals, so that what float sums leave over (0.8 less
        // 0.1 and 0.7) is no line still out.
        m_lines.fieldByName(QStringLiteral("item_q2")).setValue(std::round(remaining[i] * 1e9) / 1e9);
        m_lines.post();
    }
    // Only lines with more than 0 left stay listed, so a line that rounding brought to exactly 0
    // drops out.
    m_lines.setFilter(QStringLiteral("item_q2 > 0"));
    m_lines.setFiltered(true);
}
