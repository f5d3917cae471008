/*
 * ChartWindow runs one cached-update dataset of the company's rows through a form beside a tree,
 * with every table-specific step supplied by the ChartRules callbacks. Typed codes pass takeCode,
 * then a duplicate check against unsaved rows, then deriveColumns. A save writes either through
 * the base or, when holdWritten is set, inside one writeDecided transaction. After a successful
 * save, delete or copy, the window always reopens the rows, rebuilds the tree and then restores
 * the tree place, in that order, because showTree reads the current row that openRows locates.
 */
#include "ledger/chartwindow.h"

#include <QHBoxLayout>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "ledger/charttree.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/titleclick.h"

ChartWindow::ChartWindow(QWidget *owner, ChartRules rules)
    : RecordWindow(owner), m_rules(std::move(rules)), m_rows(&Connections::instance()->main)
{
    setObjectName(m_rules.name);
    setWindowTitle(m_rules.title);
    m_rows.setName(m_rules.name);
    // Posted rows stay in the dataset until a batch write, which is why takeEditedCode must
    // compare codes against rows not yet stored and why save looks at hasPendingChanges.
    m_rows.setCachedUpdates(true);
    m_rows.setSql(m_rules.sql);
    m_rows.setParams({main_comp});
    // The company is set first and the rules' defaults after it, so the defaults could still
    // change it.
    m_rows.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        m_rules.newRowDefaults(ds);
    };

    m_title = quelt::titleBand(m_rules.title, client());

    m_tree = new QTreeWidget(client());
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(280);

    auto *formHolder = new QWidget(client());
    m_form = new QFormLayout(formHolder);
    m_codeEdit = addEdit(m_rules.keyField, m_rules.codeLabel, QStringLiteral("codeEdit"), m_rules.codeLength);
    if (!m_rules.codeMask.isEmpty())
        m_codeEdit->setEditMask(m_rules.codeMask);
    m_copyButton = new QPushButton(m_rules.copyCaption, client());
    m_copyButton->setObjectName(QStringLiteral("copyButton"));

    m_copyPanel = new CompanyCopyPanel(QStringLiteral("關閉"), client());

    auto *right = new QVBoxLayout;
    right->addWidget(formHolder);
    right->addWidget(m_copyButton, 0, Qt::AlignLeft);
    right->addWidget(m_copyPanel);
    right->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addLayout(right, 2);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addLayout(body, 1);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { selectNode(node); });
    connect(m_copyButton, &QPushButton::clicked, this, [this] { showCopyPanel(); });
    connect(m_copyPanel->startButton(), &QPushButton::clicked, this, [this] { startCopy(); });

    // This must come before showTree, which reads the opened rows to pick the node to select.
    openRows(QString());
    setPrimaryDataset(&m_rows, nullptr, CancelScope::CurrentRow);
    showTree();
}

qui::DBEdit *ChartWindow::addEdit(const QString &field, const QString &label, const QString &name, int length)
{
    auto *edit = new qui::DBEdit(m_form->parentWidget());
    edit->setObjectName(name);
    edit->setMaxLength(length);
    edit->setDataField(&m_rows, field);
    m_form->addRow(label, edit);
    return edit;
}

qui::DBComboBox *ChartWindow::addChoice(const QString &field, const QString &label, const QString &name,
                                        const QStringList &items)
{
    auto *box = new qui::DBComboBox(m_form->parentWidget());
    box->setObjectName(name);
    box->addItems(items);
    box->setDropDownList(true);
    box->setDataField(&m_rows, field);
    m_form->addRow(label, box);
    return box;
}

void ChartWindow::openRows(const QString &code)
{
    m_rows.close();
    if (!m_rows.open()) {
        quelt::dataError(m_rows.lastError());
        return;
    }
    if (!code.isEmpty())
        m_rows.locate(m_rules.keyField, {code});
    // The hook is installed on the field of the dataset just opened. takeCode turns the typed text
    // into the stored code, and when takeCode returns nothing the text is refused with false and
    // focus goes back to the code box.
    m_rows.fieldByName(m_rules.keyField).onSetText = [this](qdb::Field &field, const QString &text) {
        const std::optional<QString> code = m_rules.takeCode(text);
        if (!code) {
            m_codeEdit->setFocus();
            return false;
        }
        return field.setValue(*code);
    };
}

void ChartWindow::showTree()
{
    quelt::ChartNode root;
    // A tree that cannot be read is reported and the old items stay.
    if (!quelt::dataError(m_rules.readTree(root)))
        return;
    quelt::showChartTree(*m_tree, root, m_rules.expandAll);
    // The stored position is tried first; the node is found by the row's code only when there is
    // no position field or the position lies outside the tree.
    if (m_rows.isActive() && !m_rows.isEmpty() && !selectStoredPosition())
        if (QTreeWidgetItem *node = quelt::findChartItem(*m_tree, m_rows.fieldByName(m_rules.keyField).asString()))
            m_tree->setCurrentItem(node);
}

bool ChartWindow::selectStoredPosition()
{
    if (m_rules.positionField.isEmpty() || !m_rows.isActive() || m_rows.isEmpty())
        return false;
    QTreeWidgetItem *node = quelt::chartItemAtPosition(*m_tree, m_rows.fieldByName(m_rules.positionField).asString());
    if (node)
        quelt::selectChartItem(*m_tree, node);
    return node != nullptr;
}

QString ChartWindow::treePlace() const
{
    if (!m_rules.keepsTreePlace || !m_tree->currentItem())
        return {};
    // For example, a selected "1101 庫存現金" gives "11". The first node in depth-first order that
    // begins "11" is then chosen, which is any earlier node with that prefix ahead of the account
    // itself.
    return m_tree->currentItem()->text(0).left(2);
}

void ChartWindow::returnToTreePlace(const QString &place)
{
    if (place.isEmpty())
        return;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->text(0).startsWith(place)) {
            m_tree->setCurrentItem(*it);
            return;
        }
    }
}

bool ChartWindow::takeEditedCode()
{
    if (!m_codeEdit->commit())
        return false; // the typed code was refused and told
    const QString code = m_rows.fieldByName(m_rules.keyField).asString();
    if (code.isEmpty()) {
        quelt::dataError(m_rules.emptyCodeMessage);
        m_codeEdit->setFocus();
        return false;
    }
    // A row kept by an earlier "新增" is not stored yet, so the code box's
    // check against the table cannot see its code.
    for (int row = 1; row <= m_rows.recordCount(); ++row) {
        if (row != m_rows.recNo() && m_rows.valueAt(row, m_rules.keyField).toString() == code) {
            quelt::dataError(m_rules.repeatedCodeMessage);
            m_codeEdit->setFocus();
            return false;
        }
    }
    // Derived columns are set only from a code that passed both checks.
    m_rules.deriveColumns(m_rows, code);
    return true;
}

void ChartWindow::addRecord()
{
    if (m_rows.isEditing()) {
        // The checks run left to right, so the edited row is checked and posted before the base
        // appends a row; any refusal leaves the edit open and adds nothing.
        if (!m_rules.addsWhileEditing || !takeEditedCode() || !m_rows.post())
            return;
    }
    RecordWindow::addRecord();
    m_codeEdit->setFocus();
}

void ChartWindow::save()
{
    if (!m_rows.isActive() || (!m_rows.isEditing() && !m_rows.hasPendingChanges()))
        return;
    if (m_rows.isEditing() && !takeEditedCode())
        return;
    const QString code = m_rows.fieldByName(m_rules.keyField).asString();
    const QString place = treePlace();
    // Posting happens first, outside the transaction. updateBatch and holdWritten then run inside
    // it, so a refusal from holdWritten writes none of the rows.
    if (m_rules.holdWritten) {
        if (m_rows.isEditing() && !m_rows.post())
            return;
        // The rows written, then what they name held, in one transaction.
        const quelt::Result written = quelt::writeDecided(*m_rows.connection(), [this] {
            return m_rows.updateBatch() ? m_rules.holdWritten(m_rows) : quelt::Result::refused(m_rows.lastError());
        });
        if (!written) {
            saveFailed(written.message());
            updateActions();
            return;
        }
    } else {
        RecordWindow::save();
    }
    // On both paths a refused save leaves changes pending. Reopening then would drop the user's
    // input, so the window returns here instead.
    if (m_rows.hasPendingChanges())
        return; // refused: the rows stay for correction
    // The rows are reopened on the saved code, and the place captured before the save is applied
    // last, overriding the node that showTree selected.
    openRows(code);
    showTree();
    returnToTreePlace(place);
    updateActions();
}

void ChartWindow::updateActions()
{
    RecordWindow::updateActions();
    if (!m_tree || !m_rows.isActive())
        return;
    if (m_rules.addsWhileEditing && m_rows.isEditing())
        toolbar()->addButton()->setEnabled(rights().add);
    selectStoredPosition();
}

void ChartWindow::deleteRecord()
{
    if (!m_rows.isActive() || m_rows.isEmpty() || m_rows.isEditing())
        return;
    const QString code = m_rows.fieldByName(m_rules.keyField).asString();
    // checkDeletable refuses before the question is asked, and holdDeletable decides again inside
    // removeDecided's transaction, after the question.
    if (m_rules.checkDeletable && !quelt::dataError(m_rules.checkDeletable(code)))
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    const QString place = treePlace();
    const auto decide = [&] { return m_rules.holdDeletable ? m_rules.holdDeletable(code) : quelt::Result(); };
    if (!quelt::dataError(quelt::removeDecided(*m_rows.connection(), m_rows, decide)))
        return;
    openRows(QString());
    showTree();
    returnToTreePlace(place);
    updateActions();
}

void ChartWindow::cancelEdits()
{
    RecordWindow::cancelEdits();
    // The code is read after the base cancel, so the rows reopen on whatever row that cancel left
    // current.
    openRows(m_rows.isActive() ? m_rows.fieldByName(m_rules.keyField).asString() : QString());
    updateActions();
}

void ChartWindow::selectNode(QTreeWidgetItem *node)
{
    const QString code = quelt::codeOfItem(node);
    // A code shorter than shortestSelectable is ignored; the root's code is empty. With a value of
    // 2, a class node "1" does nothing. Clicks during an edit are ignored so that locate cannot
    // move off the unsaved row.
    if (code.size() < m_rules.shortestSelectable || m_rows.isEditing())
        return;
    m_rows.locate(m_rules.keyField, {code});
    updateActions();
}

void ChartWindow::showCopyPanel()
{
    m_copyPanel->showForOtherCompanies();
}

void ChartWindow::startCopy()
{
    const QString source = m_copyPanel->companyBox()->currentText();
    // With no company chosen, nothing is copied.
    if (source.isEmpty())
        return;
    if (!quelt::dataError(m_rules.copyFrom(source)))
        return;
    // A refused copy keeps the panel open; after a copy the rows reopen without a code to locate.
    openRows(QString());
    showTree();
    m_copyPanel->hide();
    updateActions();
}
