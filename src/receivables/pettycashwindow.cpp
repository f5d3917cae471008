/*
 * Edits the company's `cash` journal through one dataset with cached updates. The same dataset
 * feeds both the filtered list and the form below it. runQuery() rebuilds the SQL from the date
 * range and kind filter and reopens the dataset. After each open, prepareFields() attaches the
 * text handlers and formats, and m_stored records the numbers as stored. New rows get defaults and
 * a provisional number from the cashbook, renumbered whenever the date is entered. Save, delete
 * and approval do not write through the dataset; they hand the row to quelt::cashbook and then
 * query again. updateActions() gates the toolbar on unsaved typing, the approval lock and the
 * user's rights.
 */
#include "receivables/bankrules.h"
#include "receivables/pettycashwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/currencyrows.h"
#include "common/dbread.h"
#include "common/globals.h"
#include "platform/ui/refreshingcombobox.h"
#include "platform/ui/messages.h"
#include "receivables/cashbook.h"
#include "receivables/cashierfields.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

QUELT_REGISTER_WINDOW(PettyCashWindow, "cash_MF");

using quelt::dataError;
using quelt::cashier::db;
using quelt::cashier::todayText;
namespace cb = quelt::cashbook;

namespace {

// Every kind a stored row may carry, including "貨款" beside the cashbook's four, so the kind box
// can show any row while browsing.
const QStringList kListedKinds{cb::kReceipt, cb::kPayment, cb::kWithdrawal, cb::kDeposit, QStringLiteral("貨款")};
// The only kinds offered on a new row, matching the rule prepareFields() puts on `cash_type`.
const QStringList kEnteredKinds{cb::kReceipt, cb::kPayment};

} // namespace

PettyCashWindow::PettyCashWindow(QWidget *owner) : RecordWindow(owner), m_entries(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("cash_MF"));
    setWindowTitle(QStringLiteral("零用金管理"));
    m_entries.setName(QStringLiteral("entries"));
    // Typed changes stay in the dataset's cache. save() writes them through the cashbook, and
    // showStored() drops them with cancelBatch().
    m_entries.setCachedUpdates(true);

    QLabel *title = quelt::titleBand(QStringLiteral("零用金管理"), client());

    auto *filter = new QHBoxLayout;
    // Builds the from and to date fields on the client; runQuery() hands the same two fields to
    // restrictTo().
    const quelt::cashier::DateRange range(client());
    m_from = range.from;
    m_to = range.to;
    auto *kindFilter = new qui::RefreshingComboBox(client());
    // The list is refilled from the table each time it drops down, so kinds saved since the last
    // query appear.
    kindFilter->beforePopup = [this] { fillKindFilter(); };
    m_kindFilter = kindFilter;
    m_kindFilter->setObjectName(QStringLiteral("kindFilter"));
    // Editable so a kind can be typed; runQuery() filters on the trimmed text, and a blank one
    // filters nothing.
    m_kindFilter->setEditable(true);
    m_queryButton = new QPushButton(QStringLiteral("查詢"), client());
    m_queryButton->setObjectName(QStringLiteral("queryButton"));
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("到"), client()));
    filter->addWidget(m_to);
    filter->addWidget(m_kindFilter);
    filter->addWidget(m_queryButton);
    filter->addStretch(1);

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->grid()->setColumns({{QStringLiteral("cash_date"), QStringLiteral("日期"), 100},
                                {QStringLiteral("cash_no"), QStringLiteral("單號"), 100},
                                {QStringLiteral("cash_type"), QStringLiteral("類別"), 118},
                                {QStringLiteral("cash_item"), QStringLiteral("內容"), 273},
                                {QStringLiteral("cash_lamou"), QStringLiteral("異動金額"), 118}});
    m_list->grid()->setDataset(&m_entries);

    auto *page = new QWidget(client());
    auto *form = new QGridLayout(page);
    // Makes an edit bound to one field of m_entries; it is used only while the constructor runs.
    auto bound = [&](const char *field, bool readOnly) {
        auto *e = quelt::cashier::fieldEdit(m_entries, field, page);
        e->setReadOnly(readOnly);
        return e;
    };
    m_dateField = new DateField(page);
    m_dateField->setObjectName(QStringLiteral("entryDate"));
    m_dateField->setDataField(&m_entries, QStringLiteral("cash_date"));
    m_dateField->edit()->setReadOnly(true);
    m_kindBox = new qui::DBComboBox(page);
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    // The kind is picked from the list, never typed.
    m_kindBox->setDropDownList(true);
    m_kindBox->addItems(kListedKinds);
    m_kindBox->setDataField(&m_entries, QStringLiteral("cash_type"));
    m_amountEdit = bound("cash_money", false);
    int row = 0;
    // Puts the caption in column 0, the widget in column 1 and the optional `beside` widget in
    // column 2, then moves to the next row. For example, "登錄人" shows the saving user and the save
    // time side by side.
    auto place = [&](const QString &caption, QWidget *w, QWidget *beside = nullptr) {
        form->addWidget(new QLabel(caption, page), row, 0);
        form->addWidget(w, row, 1);
        if (beside)
            form->addWidget(beside, row, 2);
        ++row;
    };
    place(QStringLiteral("日期"), m_dateField);
    place(QStringLiteral("管理編號"), bound("cash_no", true));
    place(QStringLiteral("類別"), m_kindBox);
    place(QStringLiteral("金額"), m_amountEdit, new QLabel(QStringLiteral("NT$"), page));
    place(QStringLiteral("內容"), bound("cash_item", false));
    place(QStringLiteral("備註"), bound("cash_memo", false));
    place(QStringLiteral("登錄人"), bound("cash_save", true), bound("cash_savetime", true));
    place(QStringLiteral("覆核人"), bound("cash_lock", true), bound("cash_locktime", true));

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addLayout(filter);
    layout->addWidget(m_list, 1);
    layout->addWidget(page);

    // Defaults of a new row: the company, today, a receipt and the current user. addRecord() shows
    // the kind box set to the same receipt.
    m_entries.onNewRecord = [](qdb::Dataset &ds) {
        auto set = [&](const char *field, const QString &value) {
            ds.fieldByName(QString::fromLatin1(field)).setAsString(value);
        };
        set("comp", main_comp);
        set("cash_date", todayText());
        set("cash_type", cb::kReceipt);
        set("cash_user", main_user_name);
    };
    // Rows other windows wrote are not edited here; approved rows neither.
    m_entries.beforeEdit = [this](qdb::Dataset &ds) {
        // A row with no stored number is always editable. A stored row must pass pettyEditRefusal
        // for its kind; a refusal is shown and blocks the edit. After that, an approved row stays
        // read-only.
        if (!stored())
            return true;
        if (!dataError(cb::pettyEditRefusal(ds.fieldByName(QStringLiteral("cash_type")).asString())))
            return false;
        return !locked();
    };
    // While browsing, the box gets back the full kind list, because addRecord() may have cut it to
    // receipts and payments. Signals are blocked so refilling it does not write to the field.
    // updateActions() follows because the lock and the stored state depend on the current row.
    m_entries.afterScroll = [this](qdb::Dataset &) {
        if (!m_entries.isEditing()) {
            const QSignalBlocker quiet(m_kindBox);
            const QString shown = m_kindBox->currentText();
            m_kindBox->clear();
            m_kindBox->addItems(kListedKinds);
            m_kindBox->setCurrentText(shown);
        }
        updateActions();
    };
    // Numbers depend on the date, so a newly entered date draws a new number.
    m_dateField->onDateEntered = [this](const QString &, DateField::Entry) { renumber(); };
    connect(m_queryButton, &QPushButton::clicked, this, [this] { runQuery(); });

    setPrimaryDataset(&m_entries, m_list->grid(), CancelScope::AllPending);
    // Loads the list once when the window opens.
    runQuery();
}

// Always filters by company. The date and kind conditions are added only when given, and the
// result is ordered by date and then number. updateActions() runs even when the open fails, so the
// buttons reflect a closed dataset.
void PettyCashWindow::runQuery()
{
    QString sql = QStringLiteral("select * from cash where comp = ?");
    QVariantList params{main_comp};
    quelt::cashier::DateRange::restrictTo(m_from, m_to, QStringLiteral("cash_date"), sql, params);
    if (const QString kind = m_kindFilter->currentText().trimmed(); !kind.isEmpty()) {
        sql += QStringLiteral(" and cash_type = ?");
        params << kind;
    }
    // The dataset is closed before its SQL and parameters change, and reopened with the new ones.
    m_entries.close();
    m_entries.setSql(sql + QStringLiteral(" order by cash_date, cash_no"));
    m_entries.setParams(params);
    if (qui::openOrReport(m_entries)) {
        // The field handlers belong to the freshly opened fields, so they are set again after
        // every open.
        prepareFields();
        // Snapshots the `cash_no` of each row as read. stored(), shownEntry() and deleteRecord()
        // rely on this snapshot to tell stored rows from new ones.
        m_stored.remember();
    }
    updateActions();
}

void PettyCashWindow::fillKindFilter()
{
    // The text in the box is kept and restored after the refill, even when it is not among the
    // kinds found.
    const QString shown = m_kindFilter->currentText();
    m_kindFilter->clear();
    // A blank first entry lets the user clear the filter.
    m_kindFilter->addItem(QString());
    for (const QVariantList &r : db().rows(
             QStringLiteral("select distinct cash_type from cash where comp = ? order by cash_type"), {main_comp}))
        m_kindFilter->addItem(r.value(0).toString());
    m_kindFilter->setCurrentText(shown);
}

void PettyCashWindow::prepareFields()
{
    // Only receipts and payments are chosen here; any other kind empties it.
    m_entries.fieldByName(QStringLiteral("cash_type")).onSetText = [](qdb::Field &f, const QString &kind) {
        // Any other text, such as "貨款" or a typo, leaves the field null rather than refused.
        return f.setValue(kind == cb::kReceipt || kind == cb::kPayment ? QVariant(kind) : QVariant());
    };
    // Whole NT$.
    m_entries.fieldByName(QStringLiteral("cash_money")).onSetText = [](qdb::Field &f, const QString &typed) {
        // The "%.0f" pattern keeps the amount in whole dollars, as the journal is in whole NT$.
        return quelt::cashier::takeAmount(f, typed, QStringLiteral("%.0f"));
    };
    // The company's display pattern for NT$ is used by both the entered amount and the list's
    // amount column.
    const QString format = quelt::currencyDisplayFormat(db(), main_comp, QStringLiteral("NT$"));
    m_entries.fieldByName(QStringLiteral("cash_money")).setDisplayFormat(format);
    m_entries.fieldByName(QStringLiteral("cash_lamou")).setDisplayFormat(format);
}

void PettyCashWindow::renumber()
{
    // Outside an edit there is no row to number.
    if (!m_entries.isEditing())
        return;
    // The number comes from the row's date and the company. It is only provisional: save() may
    // replace it and then reports the clash.
    const quelt::Expected<QString> next =
        cb::nextPettyNumber(db(), m_entries.fieldByName(QStringLiteral("cash_date")).asString(), main_comp);
    if (!next) {
        // On failure the message is shown and the row keeps its old number.
        dataError(next.message());
        return;
    }
    m_entries.fieldByName(QStringLiteral("cash_no")).setAsString(*next);
}

bool PettyCashWindow::stored() const
{
    // An inserted row that has not been saved has no remembered number, so it is not counted as
    // stored.
    return m_entries.isActive() && !m_entries.isEmpty() && !m_stored.current().isEmpty();
}

bool PettyCashWindow::locked() const
{
    // Only a stored row can be locked, and it is locked while `cash_lock` holds an approver's
    // name.
    return stored() && !m_entries.fieldByName(QStringLiteral("cash_lock")).asString().isEmpty();
}

void PettyCashWindow::addRecord()
{
    RecordWindow::addRecord();
    // If the base class did not enter insert mode, nothing is prepared.
    if (m_entries.state() != qdb::DatasetState::Insert)
        return;
    {
        // The box offers only receipts and payments and shows a receipt. Signals are blocked so
        // the field keeps its onNewRecord default, which is also a receipt.
        const QSignalBlocker quiet(m_kindBox);
        m_kindBox->clear();
        m_kindBox->addItems(kEnteredKinds);
        m_kindBox->setCurrentText(cb::kReceipt);
    }
    // The new row is numbered from the date it was given as a default, which is today.
    renumber();
    m_kindBox->setFocus();
    updateActions();
}

void PettyCashWindow::save()
{
    // Nothing is saved on an empty or closed list, or on an approved row.
    if (!m_entries.isActive() || m_entries.isEmpty() || locked())
        return;
    // Pending typing is posted first, so shownEntry() reads the edited values; a failed post stops
    // the save.
    if (m_entries.isEditing() && !m_entries.post())
        return;
    cb::PettyEntry entry = shownEntry();
    bool renumbered = false;
    // The cashbook gets the user and today's date, and sets `renumbered` when it had to take a
    // number other than the one shown.
    const quelt::Result saved =
        cb::savePettyEntry(*m_entries.connection(), entry, main_user_name, todayText(), &renumbered);
    // dataError() shows the refusal and returns false when the save failed.
    if (!dataError(saved)) {
        // Nothing was written: the row as stored now.
        if (quelt::refusedAsShownNoMore(saved))
            showStored(entry.storedNumber);
        return;
    }
    // The user is told the number changed. The row is then found after the new query by
    // `entry.number`, as it stands after the call.
    if (renumbered)
        qui::messageBox(quelt::clashNotice().text, quelt::clashNotice().caption, QMessageBox::Question);
    runQuery();
    m_entries.locate(QStringLiteral("cash_no"), {entry.number});
    updateActions();
}

cb::PettyEntry PettyCashWindow::shownEntry() const
{
    // Text fields are read as strings; the amount is read as its value, not its display text.
    auto text = [this](const char *field) { return m_entries.fieldByName(QString::fromLatin1(field)).asString(); };
    cb::PettyEntry entry;
    entry.comp = main_comp;
    entry.date = text("cash_date");
    entry.kind = text("cash_type");
    entry.item = text("cash_item");
    entry.memo = text("cash_memo");
    entry.user = text("cash_user");
    entry.number = text("cash_no");
    // The number as read from the table. It is empty for a new row, which then carries no stored
    // snapshot.
    entry.storedNumber = m_stored.current();
    entry.money = m_entries.fieldByName(QStringLiteral("cash_money")).value();
    if (!entry.storedNumber.isEmpty())
        entry.shown.push_back(quelt::storedRow(m_entries, QStringLiteral("cash"), {QStringLiteral("cash_no")},
                                               main_comp, {entry.storedNumber}));
    return entry;
}

void PettyCashWindow::showStored(const QString &number)
{
    // Cached typing is dropped before the new query, so the rows come back exactly as stored.
    m_entries.cancelBatch();
    runQuery();
    m_entries.locate(QStringLiteral("cash_no"), {number});
    updateActions();
}

void PettyCashWindow::deleteRecord()
{
    // Deletion needs a saved, unapproved row with no unsaved typing pending.
    if (!m_entries.isActive() || m_entries.isEmpty() || locked() || quelt::hasUnsaved(m_entries))
        return;
    // Some kinds are refused outright by the cashbook before the user is asked to confirm.
    if (!dataError(cb::pettyDeleteRefusal(m_entries.fieldByName(QStringLiteral("cash_type")).asString())))
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    // The position is kept so the cursor lands near the deleted row. recordCount() caps it when
    // the last row was the one deleted.
    const int here = m_entries.recNo();
    // The delete goes by the stored number, not by the text in the number field.
    if (!dataError(cb::deletePettyEntry(db(), main_comp, m_stored.current())))
        return;
    runQuery();
    m_entries.setRecNo(std::min(here, m_entries.recordCount()));
    updateActions();
}

void PettyCashWindow::approve()
{
    // Only a stored, unapproved row can be approved; it records the current user and today.
    if (!stored() || locked())
        return;
    setApproval(main_user_name, todayText());
}

void PettyCashWindow::withdrawApproval()
{
    // Withdrawing clears both the approver and the date.
    if (!locked())
        return;
    setApproval(QString(), QString());
}

// Decided on the row as shown: one changed, approved, withdrawn or deleted
// meanwhile is refused, nothing written, and shown as stored.
void PettyCashWindow::setApproval(const QString &user, const QString &day)
{
    const cb::PettyEntry shown = shownEntry();
    const quelt::Result set = cb::setPettyApproval(*m_entries.connection(), shown, user, day);
    // A refusal of any other kind only shows its message. Success, or a refusal because the row
    // changed, rereads the table and shows the stored row.
    if (!dataError(set) && !quelt::refusedAsShownNoMore(set))
        return;
    showStored(shown.storedNumber);
}

void PettyCashWindow::reload()
{
    // If the user keeps the unsaved work, nothing is requeried.
    if (!dropUnsavedWork())
        return;
    runQuery();
}

void PettyCashWindow::updateActions()
{
    RecordWindow::updateActions();
    RecordToolbar *bar = toolbar();
    // `editing` means typing not yet saved; `fresh` means a row being inserted.
    const bool editing = m_entries.isActive() && quelt::hasUnsaved(m_entries);
    const bool fresh = m_entries.isActive() && m_entries.state() == qdb::DatasetState::Insert;
    const bool isLocked = locked();
    // A new row can be saved without the save right; changing a stored one needs it. Approved rows
    // cannot be saved at all.
    bar->saveButton()->setEnabled(editing && !isLocked && (fresh || rights().save));
    bar->deleteButton()->setEnabled(!editing && m_entries.isActive() && !m_entries.isEmpty() && !isLocked
                                    && rights().remove);
    bar->approveButton()->setEnabled(!editing && stored() && !isLocked && rights().approve);
    bar->withdrawButton()->setEnabled(!editing && isLocked && rights().approve);
    // The filters, the query button and the grid are disabled while editing, so the edited row can
    // be neither left nor requeried away.
    for (QWidget *w : {static_cast<QWidget *>(m_from), static_cast<QWidget *>(m_to),
                       static_cast<QWidget *>(m_kindFilter), static_cast<QWidget *>(m_queryButton)})
        w->setEnabled(!editing);
    grid()->setEnabled(!editing);
}
