/*
 * Lets the user look through and correct the supplier quotes (`item_sup` rows) of one product in
 * one unit, and hands back the current row as the choice. pick() sets the two file-level strings,
 * builds the dialog, runs it modally, then reads choice() from the dataset while the dialog still
 * exists. The constructor reads those strings as query parameters. Every way out (choose, leave,
 * and the close box through reject) first posts a row still being edited. search() does the same
 * before it replaces the query, so a correction is written before its rows are closed.
 */
#include "master/supplierquotepicker.h"
#include "common/likepattern.h"

#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(SupplierQuotePicker, "shsup");

// The constructor reads these two strings as its `item_no` and `item_ps` parameters. pick() sets
// them just before it builds the dialog, so a picker built directly uses whatever values were last
// set.
QString shsup_item_no;
QString shsup_item_ps;

SupplierQuotePicker::SupplierQuotePicker(QWidget *owner) : SearchDialog(owner), m_quotes(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("shsup"));
    setWindowTitle(QStringLiteral("供應商查詢"));
    resize(760, 420);
    m_quotes.setName(QStringLiteral("quoteList"));
    m_quotes.setCachedUpdates(false); // a corrected quote is written as its row is left
    m_hint = new QLabel(QStringLiteral("請輸入關鍵字查詢"), client());
    m_hint->setObjectName(QStringLiteral("hintLabel"));
    m_frame = new StripedGrid(client());
    m_frame->setObjectName(QStringLiteral("listFrame"));
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(m_hint);
    layout->addWidget(m_frame, 1);

    qui::DBGrid *grid = m_frame->grid();
    grid->setReadOnly(false);
    grid->setAutoAppend(false);
    qui::GridColumn supplier(QStringLiteral("cus_no"), QStringLiteral("廠商編號"), 90);
    supplier.button = true; // shown, but it picks nothing
    grid->setColumns({qui::GridColumn::picked(QStringLiteral("cus_main"), QStringLiteral("預設"), 40,
                                              {QStringLiteral("Y"), QStringLiteral("N")}),
                      {QStringLiteral("cus_date"), QStringLiteral("詢價日期"), 90},
                      supplier,
                      {QStringLiteral("cus_name"), QStringLiteral("廠商名稱"), 160},
                      {QStringLiteral("item_ps"), QStringLiteral("單位"), 50},
                      {QStringLiteral("item_cash"), QStringLiteral("幣別"), 50},
                      {QStringLiteral("item_p"), QStringLiteral("進價"), 80},
                      {QStringLiteral("item_memo"), QStringLiteral("備註"), 160}});
    grid->setDataset(&m_quotes);
    grid->onEditButtonClick = [](int) {};
    // A double click accepts with the clicked row current, after any pending edit is posted.
    grid->onDoubleClicked = [this] { choose(); };

    // The first listing orders by quote date, with sn and qrowid keeping rows of the same date in
    // a fixed order.
    m_quotes.setSql(QStringLiteral("select * from item_sup where comp = ? and item_no = ? and item_ps = ? "
                                   "order by cus_date, sn, qrowid"));
    m_quotes.setParams({main_comp, shsup_item_no, shsup_item_ps});
    // A failed open is only reported; the dialog is still shown.
    if (!m_quotes.open())
        qui::showDataError(m_quotes.lastError());
}

void SupplierQuotePicker::search(const QString &keyword)
{
    // Posts a row still being typed before the query is replaced.
    postPending();
    // The keyword becomes a contains pattern for the like clauses, which use '!' as their escape
    // character. The same pattern fills all four keyword parameters.
    const QString k = quelt::literalContainsPattern(keyword);
    m_quotes.close();
    // A search orders by supplier number rather than by date.
    m_quotes.setSql(QStringLiteral("select * from item_sup where comp = ? and item_no = ? and item_ps = ?"
                                   " and (cus_no like ? escape '!' or cus_name like ? escape '!' or item_memo like ? "
                                   "escape '!' or item_cash like ? escape '!') order by cus_no, sn, qrowid"));
    m_quotes.setParams({main_comp, shsup_item_no, shsup_item_ps, k, k, k, k});
    if (!m_quotes.open()) {
        qui::showDataError(m_quotes.lastError());
        // Closing on failure makes choice() return nothing until a later search opens the list
        // again.
        m_quotes.close();
    }
}

void SupplierQuotePicker::postPending()
{
    // Only an active dataset with a row being edited is posted. If the post fails, the error is
    // shown and the edit is cancelled, so leaving never stops on a bad row; the typed change is
    // dropped.
    if (m_quotes.isActive() && m_quotes.isEditing() && !m_quotes.post()) {
        qui::showDataError(m_quotes.lastError());
        m_quotes.cancel();
    }
}

void SupplierQuotePicker::choose()
{
    postPending();
    QDialog::accept();
}

void SupplierQuotePicker::leave()
{
    postPending();
    QDialog::reject();
}

void SupplierQuotePicker::reject()
{
    // The close box and Escape come through here, so they post the pending row too.
    leave();
}

std::optional<PickedQuote> SupplierQuotePicker::choice() const
{
    // The accepted or rejected result is never consulted: any open, non-empty list yields its
    // current row.
    if (!m_quotes.isActive() || m_quotes.isEmpty())
        return std::nullopt;
    return PickedQuote::fromCurrentRow(m_quotes);
}

std::optional<PickedQuote> SupplierQuotePicker::pick(QWidget *owner, const QString &itemNo, const QString &unit)
{
    // These must be set before the picker is built, because its constructor opens the query with
    // them.
    shsup_item_no = itemNo;
    shsup_item_ps = unit;
    SupplierQuotePicker picker(owner);
    qui::execModal(picker);
    // The picker still exists here, so its dataset is still open for choice() to read.
    return picker.choice();
}
