/*
 * Shared base for the voucher-editing windows: the constructor lays out the title band and an
 * empty header grid, the kind adds its line grid, lines page and optional footer, and bindRecord
 * ties the datasets to the toolbar. makeLineGrid reads m_lines, so bindRecord must run first, and
 * addLinesPage places m_lineGrid, so makeLineGrid must precede it. The toolbar's save, delete,
 * cancel, stepping and approval are carried out here through the kind's hooks, with one rule
 * throughout: whenever the record meant to be shown cannot be shown, showDefault takes over.
 * isEdited looks across every bound dataset, and m_numberBeforeNew is where "取消" returns from a
 * new record.
 */
#include "ledger/vouchereditorwindow.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "common/globals.h"
#include "ledger/accountpicker.h"
#include "ledger/voucherentry.h"
#include "ledger/voucherlines.h"
#include "ledger/vouchertotalsbar.h"
#include "ledger/voucherwriter.h"
#include "master/listrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/titleclick.h"

#include <algorithm>

VoucherEditorWindow::VoucherEditorWindow(const QString &name, const QString &title, QWidget *owner)
    : RecordWindow(owner)
{
    setObjectName(name);
    setWindowTitle(title);
    auto *titleLabel = quelt::titleBand(title, client());
    m_headerLayout = new QGridLayout;
    m_frame = new QVBoxLayout(client());
    m_frame->addWidget(titleLabel);
    m_frame->addLayout(m_headerLayout);
}

void VoucherEditorWindow::bindRecord(qdb::Dataset &header, qdb::Dataset &lines, std::vector<qdb::Dataset *> more)
{
    m_header = &header;
    m_lines = &lines;
    m_bound = {&header, &lines};
    // m_bound is header, lines, then the extras; it drives both isEdited and the listeners below.
    m_bound.insert(m_bound.end(), more.begin(), more.end());
    for (qdb::Dataset *ds : m_bound) {
        watchForLeave(ds);
        ds->addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
            // Every change other than one field's value reruns updateActions, so typing in a cell
            // does not rebuild the toolbar on each keystroke.
            if (change != qdb::DatasetChange::FieldChanged)
                updateActions();
        });
    }
}

QLabel *VoucherEditorWindow::debitTotalLabel() const
{
    // Null until addTotalsFooter has run.
    return m_totals ? m_totals->debitLabel() : nullptr;
}

QLabel *VoucherEditorWindow::creditTotalLabel() const
{
    return m_totals ? m_totals->creditLabel() : nullptr;
}

StripedGrid *VoucherEditorWindow::makeLineGrid(QWidget *parent, const QString &accountField,
                                               const std::vector<qui::GridColumn> &columns,
                                               const std::function<void(const QString &field)> &otherButton)
{
    m_lineGrid = new StripedGrid(parent);
    qui::DBGrid *grid = m_lineGrid->grid();
    grid->setObjectName(QStringLiteral("lineGrid"));
    m_lineGrid->editLines(accountField);
    grid->setColumns(columns);
    // Binds to m_lines as it stands now; before bindRecord that is null.
    grid->setDataset(m_lines);
    // The clicked column is matched by field name: the account field opens the picker, any other
    // goes to otherButton when one was given and is ignored otherwise.
    grid->onEditButtonClick = [this, grid, accountField, otherButton](int column) {
        const QString name = grid->column(column).fieldName;
        if (name == accountField)
            pickAccountForLine();
        else if (otherButton)
            otherButton(name);
    };
    return m_lineGrid;
}

std::vector<qui::GridColumn> VoucherEditorWindow::accountColumns(const QString &accountField, const QString &nameField,
                                                                 int nameWidth)
{
    qui::GridColumn account(accountField, QStringLiteral("會計科目"), 90);
    // Only the account column gets the pick button; its name column is read-only and filled by the
    // kind.
    account.button = true;
    qui::GridColumn name(nameField, QStringLiteral("科目名稱"), nameWidth);
    name.readOnly = true;
    return {account, name};
}

void VoucherEditorWindow::addLinesPage(QTabWidget *pages, const std::vector<QPushButton *> &first)
{
    auto *page = new QWidget(pages);
    m_addLineButton = makeButton(QStringLiteral("新增"), QStringLiteral("addLineButton"), page);
    m_removeLineButton = makeButton(QStringLiteral("刪除"), QStringLiteral("removeLineButton"), page);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : first)
        buttons->addWidget(b);
    buttons->addWidget(m_addLineButton);
    buttons->addWidget(m_removeLineButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    // m_lineGrid must already exist here, so makeLineGrid comes before this call.
    layout->addWidget(m_lineGrid, 1);
    pages->addTab(page, QStringLiteral("分錄明細"));
    connect(m_addLineButton, &QPushButton::clicked, this, [this] { addLineWithAccount(); });
    connect(m_removeLineButton, &QPushButton::clicked, this, [this] { removeLine(); });
}

void VoucherEditorWindow::addTotalsFooter()
{
    m_totals = new VoucherTotalsBar(client());
    // Appended to the frame after whatever the kind added, so calling it last puts the footer at
    // the bottom.
    m_frame->addWidget(m_totals);
}

void VoucherEditorWindow::showTotals(const QString &mask)
{
    // No-op without a footer; with one, the header must already be bound.
    if (m_totals)
        m_totals->showTotals(*m_header, mask);
}

DateField *VoucherEditorWindow::makeDateField(const QString &field)
{
    auto *date = new DateField(client());
    date->setObjectName(QStringLiteral("dateField"));
    date->setWrongDateMessage(QStringLiteral("輸入格式錯誤"));
    date->setDataField(m_header, field);
    return date;
}

QPushButton *VoucherEditorWindow::makeButton(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    return button;
}

void VoucherEditorWindow::ruleTypedAccount(const QString &accountField, const QString &caption,
                                           const std::function<void(const QString &code)> &put, const QString &mask)
{
    qdb::Field &account = m_lines->fieldByName(accountField);
    if (!mask.isEmpty())
        account.setEditMask(mask);
    // Returning false refuses the typed text. The code from typedAccountCode must have four or
    // seven characters and begin exactly one account of the company on the main connection;
    // otherwise the refusal is shown under caption. On success put receives the converted code,
    // not the raw text.
    account.onSetText = [caption, put](qdb::Field &, const QString &text) {
        const QString code = quelt::typedAccountCode(text);
        const quelt::Result checked = quelt::checkLineAccount(Connections::instance()->main, main_comp, code);
        if (!checked) {
            qui::messageBox(checked.message(), caption, QMessageBox::Critical);
            return false;
        }
        put(code);
        return true;
    };
}

bool VoucherEditorWindow::isEdited() const
{
    return std::any_of(m_bound.begin(), m_bound.end(), [](const qdb::Dataset *ds) { return quelt::hasUnsaved(*ds); });
}

bool VoucherEditorWindow::hasUnsavedChanges() const
{
    // A new record nobody touched is left without the leave question.
    return isEdited() && !untouchedNew();
}

void VoucherEditorWindow::rememberNumberBeforeNew()
{
    // While a new record is shown the earlier number is kept, so starting a second new record
    // still returns to the last stored one on "取消".
    if (!isNewRecord())
        m_numberBeforeNew = shownNumber();
}

bool VoucherEditorWindow::appendLine()
{
    // finishEdit posts the edited line first; a line the rules refuse blocks the append.
    if (!m_lines->isActive() || !m_lines->finishEdit())
        return false; // the edited line was refused and told
    return m_lines->append();
}

void VoucherEditorWindow::save()
{
    // Nothing to save without an active, non-empty header, or once approved.
    if (!m_header || !m_header->isActive() || m_header->isEmpty() || isApproved())
        return;
    const std::optional<QString> saved = writeRecord();
    // An empty optional is a refused or failed write; after a write the saved number is read back,
    // and showDefault covers a number that cannot be shown.
    if (saved && !showNumber(*saved))
        showDefault();
}

void VoucherEditorWindow::tellRefusedWrite(const quelt::Result &refusal)
{
    if (!refusal.message().isEmpty())
        quelt::dataError(refusal);
    // Only a stored record refused as changed meanwhile is read back, dropping the edits; a new
    // record and any other refusal keep the edits for correction.
    if (!quelt::refusedAsChangedMeanwhile(refusal) || isNewRecord())
        return;
    if (const QString number = shownNumber(); !showNumber(number))
        showDefault();
}

void VoucherEditorWindow::deleteRecord()
{
    const QString number = shownNumber();
    // dataError is false for a refusal once it has told it, so the default checkRemovable lets
    // every removal reach the question.
    if (number.isEmpty() || isNewRecord() || isApproved() || !quelt::dataError(checkRemovable()))
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    if (!quelt::dataError(removeRecord())) {
        // Another clerk may have deleted or approved it meanwhile: what is stored now.
        if (!showNumber(number))
            showDefault();
        return;
    }
    // The kind decides what follows a removal; by default showDefault.
    showAfterRemoval(number);
}

void VoucherEditorWindow::cancelEdits()
{
    // A new record returns to the number remembered before it, a stored one is read again without
    // its edits; an empty number or one that cannot be shown falls back to showDefault.
    const QString number = isNewRecord() ? m_numberBeforeNew : shownNumber();
    if (number.isEmpty() || !showNumber(number))
        showDefault();
}

void VoucherEditorWindow::step(bool forward)
{
    const QString number = shownNumber();
    // With no neighbour the same number is shown again; its result is not checked.
    if (!showNeighbour(forward))
        showNumber(number);
}

void VoucherEditorWindow::approve()
{
    // The approval is stamped with the login's user name and today's date text.
    writeApproval(main_user_name, qsys::dateText(qsys::today()));
}

void VoucherEditorWindow::withdrawApproval()
{
    writeApproval(QStringLiteral(""), QStringLiteral("")); // empty text, not null
}

void VoucherEditorWindow::writeApproval(const QString &by, const QString &on)
{
    const QString number = shownNumber();
    // Only a stored record without pending edits is approved or withdrawn, matching the toolbar's
    // rule.
    if (number.isEmpty() || isNewRecord() || isEdited())
        return;
    quelt::dataError(storeApproval(by, on));
    if (!showNumber(number)) // written, or refused as another clerk left it
        showDefault();
}

void VoucherEditorWindow::pickAccountForLine()
{
    if (!m_lines || !m_lines->isActive() || linesLocked())
        return;
    // Kinds with freshLineNeedsRow refuse to pick onto an empty list; the others get a line
    // appended below.
    if (offers().freshLineNeedsRow && m_lines->isEmpty())
        return;
    const std::optional<PickedAccount> picked = AccountPicker::pick(this);
    if (!picked || !picked->isAccount())
        return;
    // The line is appended only after a pick, so cancelling the picker leaves no blank line.
    if (m_lines->isEmpty() && !appendLine())
        return;
    putPickedAccount(picked->code);
}

void VoucherEditorWindow::addLineWithAccount()
{
    if (!m_lines || !m_lines->isActive() || linesLocked())
        return;
    const std::optional<PickedAccount> picked = AccountPicker::pick(this);
    if (!picked || !picked->isAccount())
        return;
    // As in pickAccountForLine, the line appears only after an account was picked.
    if (appendLine())
        putPickedAccount(picked->code);
}

void VoucherEditorWindow::removeLine()
{
    if (!m_lines || !m_lines->isActive() || m_lines->isEmpty())
        return;
    // A line still being inserted is just cancelled; a posted line is removed from the dataset.
    if (m_lines->state() == qdb::DatasetState::Insert)
        m_lines->cancel();
    else
        m_lines->remove();
    updateActions();
}

void VoucherEditorWindow::updateActions()
{
    if (!m_lineGrid || !m_header)
        return;
    RecordToolbar *t = toolbar();
    const Offers o = offers();
    const bool editing = isEdited();
    // Stored means not new and showing a number.
    const bool stored = !isNewRecord() && !shownNumber().isEmpty();
    const bool approved = stored && isApproved();
    const bool headerBrowsing = m_header->isActive() && m_header->state() == qdb::DatasetState::Browse;
    const quelt::Rights &r = rights();
    t->searchButton()->setEnabled(false);
    t->addButton()->setEnabled(o.add && !editing && r.add);
    // Delete needs a stored, unedited, unapproved record and the right to remove.
    t->deleteButton()->setEnabled(!editing && stored && !approved && r.remove);
    t->saveButton()->setEnabled(editing && !approved && r.save);
    t->cancelButton()->setEnabled(editing);
    t->printButton()->setEnabled(o.print && !editing && stored && r.print);
    // With stepFromNew false, a new record disables both step buttons even when step is offered.
    const bool steps = o.step && !editing && (o.stepFromNew || stored);
    t->previousButton()->setEnabled(steps);
    t->nextButton()->setEnabled(steps);
    // approvable is shared, and approved picks which of approve or withdraw is enabled, so never
    // both.
    const bool approvable = o.approval && headerBrowsing && stored && !editing && r.approve;
    t->approveButton()->setEnabled(approvable && !approved);
    t->withdrawButton()->setEnabled(approvable && approved);
    t->reloadButton()->setEnabled(true);
    // Locking the lines also makes the grid read-only.
    m_lineGrid->grid()->setReadOnly(linesLocked());
    // Called after the toolbar so a kind can override what was set above.
    updateOwnActions();
}
