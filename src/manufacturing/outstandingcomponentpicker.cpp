/*
 * Turns the shared source-line picker into the list of order components still outstanding for a
 * material slip kind. The constructor sets the columns and, by the calling kind, either fixes the
 * source kind and party kind (receipt and issue) or lets a requisition choose between processing
 * and production orders. pick builds the picker, queries once, shows it modally and returns the
 * ticked rows. linesStatement takes its statement and values from outstandingComponentsStatement,
 * and linesRead rounds and filters the rows that come back.
 */
#include "manufacturing/outstandingcomponentpicker.h"

#include "common/dockind.h"
#include "common/globals.h"
#include "manufacturing/manufacturingrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"

#include <cmath>

OutstandingComponentPicker::OutstandingComponentPicker(const QString &callerKind, const QString &party, QWidget *owner)
    : SourceLinePicker(QStringLiteral("tranrec3"), QStringLiteral("料件轉入"), QStringLiteral("料件轉入"), owner),
      m_callerKind(callerKind)
{
    // Any other caller kind, the requisition, takes the else branch below.
    const bool receipt = callerKind == quelt::kind::materialReceipt;
    const bool issue = callerKind == quelt::kind::materialIssue;
    lineGrid()->setColumns(
        {{QStringLiteral("stock_type"), QStringLiteral("類別"), 60},
         {QStringLiteral("stock_date"), QStringLiteral("日期"), 80},
         {QStringLiteral("stock_no"), QStringLiteral("單號"), 100},
         {QStringLiteral("stock_ip"), QStringLiteral("對象編號"), 80},
         {QStringLiteral("item_no"), QStringLiteral("母件編號"), 100},
         {QStringLiteral("item_ano"), QStringLiteral("子件編號"), 100},
         {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 150},
         {QStringLiteral("item_ps"), QStringLiteral("單位"), 40},
         {QStringLiteral("item_q"), QStringLiteral("需求數量"), 60},
         {QStringLiteral("item_q2"), issue ? QStringLiteral("未領數量") : QStringLiteral("未進數量"), 60}});
    // The product filter takes no part here.
    productEdit()->hide();
    productBrowseButton()->hide();
    sourceKindBox()->setEditable(false);
    if (receipt || issue) {
        // One fixed source kind, disabled, so receipts and issues always list the same order kind.
        // The party is locked to the slip's party preset below.
        sourceKindBox()->addItem(receipt ? quelt::kind::processingOrder : quelt::kind::subcontractOrder);
        sourceKindBox()->setEnabled(false);
        partyKindBox()->setCurrentText(receipt ? QStringLiteral("客戶") : QStringLiteral("廠商"));
        partyKindBox()->setEnabled(false);
        lockParty(true);
    } else { // a requisition chooses the kind (none at first) and the party
        sourceKindBox()->addItems({quelt::kind::processingOrder, quelt::kind::productionOrder});
        // Index -1 leaves no kind chosen, so the first query passes an empty order kind.
        sourceKindBox()->setCurrentIndex(-1);
        partyKindBox()->setCurrentText(QStringLiteral("客戶"));
        partyEdit()->clear();
    }
    if (!party.isEmpty())
        partyEdit()->setText(party);
    // activated fires only on the user's choice, so the setup above does not call
    // sourceKindChanged.
    QObject::connect(sourceKindBox(), &QComboBox::activated, [this](int) { sourceKindChanged(); });
    // Both dates start at today, so the first query covers today's orders only.
    const QString today = qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
    dateFromEdit()->setMaskedText(today);
    dateToEdit()->setMaskedText(today);
}

QList<OutstandingComponent> OutstandingComponentPicker::pick(QWidget *owner, const QString &callerKind,
                                                             const QString &party)
{
    OutstandingComponentPicker picker(callerKind, party, owner);
    picker.query(); // the list as "查詢" builds it, once the picker is made
    qui::execModal(picker);
    return picker.tickedComponents();
}

void OutstandingComponentPicker::lockParty(bool locked)
{
    partyEdit()->setEnabled(!locked);
    partyBrowseButton()->setEnabled(!locked);
}

void OutstandingComponentPicker::sourceKindChanged()
{
    // Production orders have no party: the party kind and party are disabled and the party column
    // hidden. The party text is kept as typed.
    const bool production = sourceKindBox()->currentText() == quelt::kind::productionOrder;
    partyKindBox()->setEnabled(!production);
    lockParty(production);
    lineGrid()->column(columnOf(QStringLiteral("stock_ip"))).visible = !production;
    lineGrid()->refresh();
}

QString OutstandingComponentPicker::linesStatement(QVariantList &values)
{
    // The order kind is trimmed; the party text is passed as typed.
    return quelt::manufacturing::outstandingComponentsStatement(
        {main_comp, m_callerKind, sourceKindBox()->currentText().trimmed(), dates()->dateFrom(), dates()->dateTo(),
         partyEdit()->text()},
        values);
}

// To nine decimals, so that what float sums leave over is no quantity
// still out; only rows above 0 stay listed.
void OutstandingComponentPicker::linesRead()
{
    // For example, a remaining 5.0000000001 becomes 5, and 1e-12 becomes 0 and drops out of the
    // list.
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        const double remaining = m_lines.fieldByName(QStringLiteral("item_q2")).asDouble();
        m_lines.edit();
        m_lines.fieldByName(QStringLiteral("item_q2")).setValue(std::round(remaining * 1e9) / 1e9);
        m_lines.post();
    }
    m_lines.setFilter(QStringLiteral("item_q2 > 0"));
    m_lines.setFiltered(true);
}

QList<OutstandingComponent> OutstandingComponentPicker::tickedComponents()
{
    QList<OutstandingComponent> out;
    // Returns an empty list when no rows are open or none are ticked.
    if (!m_lines.isActive() || lineGrid()->selectedCount() == 0)
        return out;
    // The current row is restored after the walk, so the grid's position does not move.
    const qdb::Bookmark here = m_lines.bookmark();
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        // Selection is looked up by record number while the filtered rows are walked.
        if (!lineGrid()->isRowSelected(m_lines.recNo()))
            continue;
        auto text = [this](const char *name) { return m_lines.fieldByName(QLatin1String(name)).asString(); };
        out << OutstandingComponent{text("stock_type"), text("stock_no"),
                                    text("item_no"),    text("item_ano"),
                                    text("item_name"),  m_lines.fieldByName(QStringLiteral("item_q2")).asDouble()};
    }
    m_lines.gotoBookmark(here);
    return out;
}
