#include "shell/recordwindow.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/mdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/mainwindow.h"

RecordWindow::RecordWindow(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("recordWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    qui::setBackground(this, 0xF0CAA6);
    resize(1024, 680);

    m_toolbar = new RecordToolbar(this);
    // The toolbar stays put above a client area that scrolls when the window
    // is smaller than what it holds.
    m_clientScroll = new QScrollArea(this);
    m_clientScroll->setObjectName(QStringLiteral("clientScroll"));
    m_clientScroll->setFrameShape(QFrame::NoFrame);
    m_clientScroll->setWidgetResizable(true);
    m_clientScroll->viewport()->setAutoFillBackground(false);
    m_client = new QWidget;
    m_client->setObjectName(QStringLiteral("client"));
    m_clientScroll->setWidget(m_client);
    m_client->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_clientScroll, 1);

    // The rights of the rights check that opened this window, kept.
    m_rights = quelt::Rights::current();
    toolbar()->printButton()->setEnabled(false);
    toolbar()->nextButton()->setEnabled(false);
    toolbar()->previousButton()->setEnabled(false);

    // Virtual handlers: a window's override is what the button runs. The
    // buttons take no focus, so the control typed into keeps it: an action
    // that keeps the record or goes on from it first takes what is still
    // typed, as leaving the control would, and a refused text stops it.
    // Cancel, delete, reread, home and exit leave it to the edit they drop
    // or keep.
    enum Typed { Takes, Leaves };
    auto bind = [this](QToolButton *b, void (RecordWindow::*handler)(), Typed typed) {
        connect(b, &QToolButton::clicked, this, [this, handler, typed] {
            if (typed == Takes && !qui::takeTypedInput(this))
                return;
            (this->*handler)();
        });
    };
    connect(toolbar()->searchButton(), &QToolButton::clicked, this, [this] {
        if (qui::takeTypedInput(this))
            search(toolbar()->searchEdit()->text());
    });
    bind(toolbar()->addButton(), &RecordWindow::addRecord, Takes);
    bind(toolbar()->deleteButton(), &RecordWindow::deleteRecord, Leaves);
    bind(toolbar()->saveButton(), &RecordWindow::save, Takes);
    bind(toolbar()->cancelButton(), &RecordWindow::cancelEdits, Leaves);
    // "列印" runs only under the print right, whoever enabled the button.
    connect(toolbar()->printButton(), &QToolButton::clicked, this, [this] {
        if (m_rights.print && qui::takeTypedInput(this))
            print();
    });
    bind(toolbar()->previousButton(), &RecordWindow::previousRecord, Takes);
    bind(toolbar()->nextButton(), &RecordWindow::nextRecord, Takes);
    bind(toolbar()->approveButton(), &RecordWindow::approve, Takes);
    bind(toolbar()->withdrawButton(), &RecordWindow::withdrawApproval, Takes);
    bind(toolbar()->reloadButton(), &RecordWindow::reload, Leaves);
    bind(toolbar()->homeButton(), &RecordWindow::goHome, Leaves);
    bind(toolbar()->exitButton(), &RecordWindow::leave, Leaves);

    // Keys are previewed by the window: the filter sees every key of its
    // controls first, and the print button's changes of state.
    qApp->installEventFilter(this);
}

RecordWindow::~RecordWindow()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void RecordWindow::goHome()
{
    if (MainWindow *main = MainWindow::instance())
        main->showHomePage();
}

namespace {

qdb::WriteRights writeRightsFor(const quelt::Rights &rights, RecordWindow::RightsRole role)
{
    switch (role) {
    case RecordWindow::RightsRole::Records:
        return {rights.add, rights.save, rights.remove};
    case RecordWindow::RightsRole::Details: {
        const bool either = rights.add || rights.save;
        return {either, either, either};
    }
    case RecordWindow::RightsRole::Exempt:
        break;
    }
    return {};
}

// The label beside a control in its grid or form layout.
QLabel *labelBeside(QWidget *control)
{
    QWidget *parent = control->parentWidget();
    if (!parent || !parent->layout())
        return nullptr;
    QList<QLayout *> layouts = parent->findChildren<QLayout *>();
    layouts << parent->layout();
    for (QLayout *layout : layouts) {
        if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            if (auto *label = qobject_cast<QLabel *>(form->labelForField(control)))
                return label;
        } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            const int index = grid->indexOf(control);
            if (index < 0)
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            if (column == 0)
                return nullptr;
            QLayoutItem *item = grid->itemAtPosition(row, column - 1);
            return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        }
    }
    return nullptr;
}

} // namespace

void RecordWindow::setRights(const quelt::Rights &rights)
{
    m_rights = rights;
    for (const auto &[dataset, role] : m_rightsRoles)
        dataset->setWriteRights(writeRightsFor(m_rights, role));
    applyRights();
    updateActions();
    holdPrintToRight();
}

void RecordWindow::holdPrintToRight()
{
    QToolButton *print = toolbar()->printButton();
    if (!m_rights.print && print->isEnabled())
        print->setEnabled(false);
}

void RecordWindow::handRightsTo(qdb::Dataset &dataset, RightsRole role)
{
    auto it = std::find_if(m_rightsRoles.begin(), m_rightsRoles.end(),
                           [&dataset](const auto &entry) { return entry.first == &dataset; });
    if (it == m_rightsRoles.end())
        m_rightsRoles.emplace_back(&dataset, role);
    else
        it->second = role;
    dataset.setWriteRights(writeRightsFor(m_rights, role));
}

void RecordWindow::applyRights()
{
    auto ownControl = [this](QWidget *w) {
        // Not a control of another record window this one holds.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *window = dynamic_cast<RecordWindow *>(p))
                return window == this;
        return false;
    };
    auto roleOf = [this](const qdb::Dataset *dataset) -> const RightsRole * {
        for (const auto &entry : m_rightsRoles)
            if (entry.first == dataset)
                return &entry.second;
        return nullptr;
    };
    auto handDetails = [&](qdb::Dataset *dataset) {
        if (dataset && !roleOf(dataset))
            dataset->setWriteRights(writeRightsFor(m_rights, RightsRole::Details));
    };
    const quelt::Rights rights = m_rights;
    // The grids have no meta-object of their own: found as tables, told by type.
    for (QTableView *table : findChildren<QTableView *>()) {
        auto *grid = dynamic_cast<qui::DBGrid *>(table);
        if (!grid || !ownControl(grid))
            continue;
        handDetails(grid->dataset());
        if (!rights.cost)
            grid->hideColumnsOf([rights](const QString &field) { return rights.hidesField(field); });
    }
    for (QWidget *control : findChildren<QWidget *>()) {
        qui::FieldLink *link = qui::fieldLinkOf(control);
        if (!link || !ownControl(control))
            continue;
        handDetails(link->dataset());
        if (rights.hidesField(link->fieldName()) && !control->isHidden()) {
            control->hide();
            if (QLabel *label = labelBeside(control))
                label->hide();
        }
    }
}

void RecordWindow::showEvent(QShowEvent *event)
{
    applyRights();
    QWidget::showEvent(event);
}

void RecordWindow::watchForLeave(qdb::Dataset *dataset)
{
    m_leaveDatasets.push_back(dataset);
}

void RecordWindow::setPrimaryDataset(qdb::Dataset *dataset, qui::DBGrid *grid, CancelScope cancel)
{
    const bool same = dataset == m_primary;
    m_primary = dataset;
    m_primaryGrid = grid;
    m_cancelScope = cancel;
    if (!dataset || same) {
        updateActions();
        return;
    }
    handRightsTo(*dataset, RightsRole::Records);
    watchForLeave(dataset);
    dataset->addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged)
            updateActions();
    });
    updateActions();
}

void RecordWindow::updateActions()
{
    RecordToolbar *t = toolbar();
    for (QToolButton *b : {t->printButton(), t->approveButton(), t->withdrawButton()})
        b->setEnabled(false);
    if (!m_primary || !m_primary->isActive()) {
        for (QToolButton *b : {t->addButton(), t->deleteButton(), t->saveButton(), t->cancelButton(),
                               t->previousButton(), t->nextButton()})
            b->setEnabled(false);
        return;
    }
    const qdb::Dataset &ds = *m_primary;
    const bool editing = ds.isEditing();
    const bool inserting = ds.state() == qdb::DatasetState::Insert;
    const bool pending = !editing && ds.hasPendingChanges();
    const bool browsing = ds.state() == qdb::DatasetState::Browse;
    const int n = ds.recordCount();
    t->previousButton()->setEnabled(browsing && ds.recNo() > 1);
    t->nextButton()->setEnabled(browsing && ds.recNo() < n);
    // Adding waits while a row is edited; deleting waits while changes of
    // the list wait to be saved or taken back: the four are never offered
    // at once.
    t->addButton()->setEnabled(browsing && m_rights.add);
    t->deleteButton()->setEnabled(!pending && n > 0 && m_rights.remove);
    t->saveButton()->setEnabled(offersSave(inserting, editing || pending));
    t->cancelButton()->setEnabled(editing || (pending && m_cancelScope == CancelScope::AllPending));
}

void RecordWindow::focusFirstEditableCell()
{
    qui::DBGrid *grid = m_primaryGrid;
    if (!grid || grid->isReadOnly())
        return;
    for (int c = 0; c < grid->gridColumnCount(); ++c) {
        const qui::GridColumn column = grid->gridColumn(c);
        qdb::Field *f = grid->columnField(c);
        if (column.readOnly || !f || f->isReadOnly() || f->kind() != qdb::FieldKind::Data)
            continue;
        grid->setSelectedColumn(c);
        grid->setFocus();
        return;
    }
}

void RecordWindow::addRecord()
{
    if (!m_primary || !m_primary->isActive())
        return;
    if (m_primary->append())
        focusFirstEditableCell();
    updateActions();
}

void RecordWindow::deleteRecord()
{
    if (!m_primary || !m_primary->isActive() || m_primary->isEmpty())
        return;
    if (m_primary->state() == qdb::DatasetState::Insert)
        m_primary->cancel(); // a row never stored: nothing to delete
    else
        m_primary->remove();
    updateActions();
}

void RecordWindow::save()
{
    if (!m_primary || !m_primary->isActive())
        return;
    if (m_primary->isEditing() && !m_primary->post()) {
        updateActions();
        return;
    }
    if (!m_primary->updateBatch())
        saveFailed(m_primary->lastError());
    updateActions();
}

void RecordWindow::saveFailed(const QString &error)
{
    qui::messageBox(error, QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

void RecordWindow::cancelEdits()
{
    if (!m_primary)
        return;
    if (m_cancelScope == CancelScope::AllPending)
        m_primary->cancelBatch();
    else
        m_primary->cancel();
    updateActions();
}

void RecordWindow::previousRecord()
{
    if (m_primary)
        m_primary->prior();
    updateActions();
}

void RecordWindow::nextRecord()
{
    if (m_primary)
        m_primary->next();
    updateActions();
}

bool RecordWindow::dropUnsavedWork()
{
    if (!hasUnsavedChanges())
        return true;
    if (!confirmLeave())
        return false;
    cancelEdits();
    return true;
}

void RecordWindow::leave()
{
    closeWindow();
}

bool RecordWindow::closeWindow()
{
    if (!confirmLeave())
        return false;
    m_leaveConfirmed = true; // the close that follows does not ask again
    if (QMdiSubWindow *sub = qui::subWindowOf(this))
        sub->close();
    else
        close();
    return true;
}

void RecordWindow::addRowReadyForInput()
{
    addRecord();
    m_readyRow.clear();
    if (!m_primary || m_primary->state() != qdb::DatasetState::Insert)
        return;
    for (int i = 0; i < m_primary->fieldCount(); ++i)
        m_readyRow << m_primary->field(i).value();
}

bool RecordWindow::untouchedReadyRow() const
{
    if (m_readyRow.isEmpty() || !m_primary || m_primary->state() != qdb::DatasetState::Insert
        || m_primary->recordCount() != 1 || m_primary->fieldCount() != m_readyRow.size())
        return false;
    for (int i = 0; i < m_primary->fieldCount(); ++i)
        if (m_primary->field(i).value() != m_readyRow.at(i))
            return false;
    return true;
}

bool RecordWindow::hasUnsavedChanges() const
{
    for (const qdb::Dataset *d : m_leaveDatasets) {
        if (d == m_primary && untouchedReadyRow())
            continue;
        if (d->isActive() && (d->isEditing() || d->hasPendingChanges()))
            return true;
    }
    return false;
}

bool RecordWindow::confirmLeave()
{
    if (m_leaveConfirmed || !hasUnsavedChanges())
        return true;
    return qui::messageDlg(QStringLiteral("尚未存檔確定要離開嗎?"), qui::MsgType::Confirmation,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool RecordWindow::handleShortcut(QKeyEvent *event)
{
    // Exactly Alt: no Shift, no Ctrl.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::AltModifier)
        return false;
    QToolButton *button = nullptr;
    bool always = false;
    switch (event->key()) {
    case Qt::Key_N:
        button = toolbar()->nextButton();
        break;
    case Qt::Key_V:
        button = toolbar()->previousButton();
        break;
    case Qt::Key_A:
        button = toolbar()->addButton();
        break;
    case Qt::Key_D:
        button = toolbar()->deleteButton();
        break;
    case Qt::Key_S:
        button = toolbar()->saveButton();
        break;
    case Qt::Key_C:
        button = toolbar()->cancelButton();
        break;
    case Qt::Key_P:
        button = toolbar()->printButton();
        break;
    case Qt::Key_X:
        button = toolbar()->exitButton();
        always = true;
        break;
    default:
        return false;
    }
    if (always)
        leave();
    else if (button->isEnabled())
        button->click();
    return true;
}

bool RecordWindow::handleEnter(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && QApplication::focusWidget() == toolbar()->searchEdit()) {
        search(toolbar()->searchEdit()->text());
        return true;
    }
    return qui::enterMovesFocus(this, event);
}

bool RecordWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::EnabledChange && watched == toolbar()->printButton()) {
        holdPrintToRight(); // a window enabled "列印" for a user who may not print
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::MouseButtonPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)) || !isVisible())
        return false;
    if (type == QEvent::MouseButtonPress) {
        applyRights(); // a control bound since the window was shown
        return false;
    }
    // Only the widget the key is meant for, not every parent it passes.
    if (w != QApplication::focusWidget() && w != this)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::KeyPress)
        applyRights(); // a control bound since the window was shown
    if (type == QEvent::ShortcutOverride) {
        // Take our Alt keys before the menu bar's mnemonics do.
        const bool ours =
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier
            && QList<int>{Qt::Key_N, Qt::Key_V, Qt::Key_A, Qt::Key_D, Qt::Key_S, Qt::Key_C, Qt::Key_P, Qt::Key_X}
                   .contains(key->key());
        if (ours)
            event->accept();
        return false;
    }
    return handleShortcut(key) || handleEnter(key);
}

void RecordWindow::closeEvent(QCloseEvent *event)
{
    // The close box of the frame closes this window first: unsaved work
    // asks, and No keeps the window open. A leave answered already (the door
    // button, Alt+X) is not asked again, whatever a window's own question.
    if (!m_leaveConfirmed && !confirmLeave()) {
        event->ignore();
        return;
    }
    m_leaveConfirmed = true;
    // Closing the window itself closes its child-window frame, which frees
    // it; a frame that is closing already ignores the nested call.
    if (QMdiSubWindow *sub = qui::subWindowOf(this))
        sub->close();
    QWidget::closeEvent(event);
}

qui::DBEdit *RecordWindow::addBoundEdit(QFormLayout *form, qdb::Dataset &rows, const char *name, const char *field,
                                        const char *label)
{
    auto *edit = new qui::DBEdit(form->parentWidget());
    edit->setObjectName(QString::fromUtf8(name));
    edit->setDataField(&rows, QString::fromUtf8(field));
    form->addRow(QString::fromUtf8(label), edit);
    return edit;
}

bool RecordWindow::postWithoutScrollHandler(qdb::Dataset &rows)
{
    auto afterScroll = std::move(rows.afterScroll);
    rows.afterScroll = nullptr;
    const bool posted = rows.post();
    rows.afterScroll = std::move(afterScroll);
    return posted;
}
