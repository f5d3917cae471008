/*
 * One dialog edits and picks either the company's departments or its custodians, driven by the
 * KeeperList it is given: its name, caption, table, code and name fields, grid columns and
 * empty-code message. Added and corrected rows stay cached in m_rows until save writes them
 * together, while a delete reaches the database at once. Every dataset change except a field edit
 * refreshes the buttons through updateActions. A choice waits in m_choice, and pick reads it after
 * the modal run ends.
 */
#include "assets/departmentcustodianpicker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "master/namedbutton.h"
#include "master/titlesort.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

using quelt::dataError;

namespace {

// Registers the picker under "shdep" for the department list and "shcare" for the custodian list,
// so the window registry can open either one by that name with the given owner.
const quelt::WindowRegistrar departmentPicker("shdep", [](QWidget *owner) -> QWidget * {
    return new DepartmentCustodianPicker(quelt::assets::departments(), owner);
});
const quelt::WindowRegistrar custodianPicker("shcare", [](QWidget *owner) -> QWidget * {
    return new DepartmentCustodianPicker(quelt::assets::custodians(), owner);
});

} // namespace

// The dialog keeps a reference to `list`, so the list passed in must live at least as long as the
// dialog.
DepartmentCustodianPicker::DepartmentCustodianPicker(const quelt::assets::KeeperList &list, QWidget *owner)
    : SearchDialog(owner), m_list(list), m_rows(&Connections::instance()->main)
{
    setObjectName(list.name);
    setWindowTitle(list.caption);
    m_rows.setName(list.table + QStringLiteral("Query"));
    // With cached updates, added and corrected rows stay in memory until save calls updateBatch;
    // search and cancelEdits drop them with cancelBatch.
    m_rows.setCachedUpdates(true);
    const quelt::Rights rights = quelt::Rights::current();
    // The dataset is given the rights once, here; updateActions reads them again on every call to
    // set the buttons.
    m_rows.setWriteRights({rights.add, rights.save, rights.remove});

    m_addButton =
        quelt::namedButton(client(), QStringLiteral("新增"), QStringLiteral("addButton"), QStringLiteral("ALT+A"));
    m_deleteButton =
        quelt::namedButton(client(), QStringLiteral("刪除"), QStringLiteral("deleteButton"), QStringLiteral("ALT+D"));
    m_saveButton =
        quelt::namedButton(client(), QStringLiteral("存檔"), QStringLiteral("saveButton"), QStringLiteral("ALT+S"));
    m_cancelButton =
        quelt::namedButton(client(), QStringLiteral("取消"), QStringLiteral("cancelButton"), QStringLiteral("ALT+C"));
    m_chooseButton = quelt::namedButton(client(), QStringLiteral("選取"), QStringLiteral("chooseButton"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_addButton, m_deleteButton, m_saveButton, m_cancelButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_chooseButton);

    m_frame = new StripedGrid(client());
    m_frame->setObjectName(QStringLiteral("list"));
    qui::DBGrid *g = m_frame->grid();
    std::vector<qui::GridColumn> columns;
    for (const auto &[field, title] : list.columns)
        columns.emplace_back(field, title, field == list.codeField ? 100 : 160);
    g->setColumns(std::move(columns));
    g->setReadOnly(false);
    g->setDataset(&m_rows);
    quelt::addRowKeys(g);
    g->onTitleClick = [g](int column) { quelt::sortByTitle(*g, column); };
    // A double click picks the row the same way the 選取 button does, so it is refused in the same
    // cases.
    g->onDoubleClicked = [this] { choose(); };

    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(buttons);
    layout->addWidget(m_frame, 1);

    connect(m_addButton, &QPushButton::clicked, this, [this] { addRow(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteRow(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelEdits(); });
    connect(m_chooseButton, &QPushButton::clicked, this, [this] { choose(); });
    // Every new row is stamped with the current company, the same company that search passes to
    // openKeepers.
    m_rows.onNewRecord = [](qdb::Dataset &ds) { ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp); };
    // Only FieldChanged is skipped; every other change to the rows refreshes the buttons.
    m_rows.addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged)
            updateActions();
    });

    // An empty keyword opens the company's rows without any narrowing.
    search(QString());
    // A company without rows starts typing its first one at once.
    if (m_rows.isActive() && m_rows.isEmpty() && rights.add)
        addRow();
    updateActions();
}

std::optional<QString> DepartmentCustodianPicker::pick(QWidget *owner, const quelt::assets::KeeperList &list)
{
    DepartmentCustodianPicker dialog(list, owner);
    qui::execModal(dialog);
    return dialog.choice();
}

void DepartmentCustodianPicker::search(const QString &keyword)
{
    // Unsaved cached rows are dropped before the dataset is reopened with the new keyword, so a
    // search throws away typing that was not saved.
    if (m_rows.isActive())
        m_rows.cancelBatch();
    // A failed open is reported through dataError. updateActions then enables the buttons
    // according to whether the dataset is active.
    dataError(quelt::assets::openKeepers(m_rows, m_list, main_comp, keyword));
    updateActions();
}

void DepartmentCustodianPicker::addRow()
{
    if (!m_rows.isActive())
        return;
    // A row still being typed is posted into the cache first. If that post fails, no new row is
    // appended and the cursor stays on the failing row.
    if (m_rows.isEditing() && !m_rows.post())
        return;
    if (m_rows.append())
        grid()->setFocus();
    updateActions();
}

void DepartmentCustodianPicker::save()
{
    if (!m_rows.isActive())
        return;
    // Every row needs its code: the one being typed first, then any other.
    if (m_rows.isEditing() && m_rows.fieldByName(m_list.codeField).asString().trimmed().isEmpty()) {
        dataError(m_list.emptyCodeMessage);
        return;
    }
    if (m_rows.isEditing() && !m_rows.post())
        return;
    // Rows are numbered from 1. The first cached row without a code becomes current and is put
    // into edit, so the user lands on it, and nothing is written to the database.
    for (int r = 1; r <= m_rows.recordCount(); ++r) {
        if (m_rows.valueAt(r, m_list.codeField).toString().trimmed().isEmpty()) {
            m_rows.setRecNo(r);
            m_rows.edit();
            dataError(m_list.emptyCodeMessage);
            updateActions();
            return;
        }
    }
    if (!m_rows.updateBatch())
        dataError(m_rows.lastError()); // the rows stay as typed
    updateActions();
}

void DepartmentCustodianPicker::deleteRow()
{
    if (!m_rows.isActive() || m_rows.isEmpty())
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    // A row still being inserted exists only in memory, so cancelling it is its delete. A stored
    // row goes through removeAtOnce and leaves the database without waiting for save.
    if (m_rows.state() == qdb::DatasetState::Insert)
        m_rows.cancel();
    else
        dataError(quelt::removeAtOnce(m_rows));
    updateActions();
}

void DepartmentCustodianPicker::cancelEdits()
{
    if (!m_rows.isActive())
        return;
    // The code is taken as it stands now, typed or stored, before the edits go. After cancelBatch
    // the cursor returns to a row with that code if one remains; an empty code leaves the cursor
    // wherever cancelBatch put it.
    const QString code = m_rows.fieldByName(m_list.codeField).asString();
    if (m_rows.isEditing())
        m_rows.cancel();
    m_rows.cancelBatch();
    if (!code.isEmpty())
        m_rows.locate(m_list.codeField, {code});
    grid()->setEnabled(true);
    updateActions();
}

void DepartmentCustodianPicker::choose()
{
    // An inactive or empty list, or a current row without a code, gives no choice and leaves the
    // dialog open.
    if (!m_rows.isActive() || m_rows.isEmpty() || m_rows.fieldByName(m_list.codeField).asString().isEmpty())
        return;
    // The name field, not the code, is what pick hands back.
    m_choice = m_rows.fieldByName(m_list.nameField).asString();
    QDialog::accept();
}

void DepartmentCustodianPicker::leave()
{
    // The choice is cleared so that pick returns nothing when the dialog closes this way.
    m_choice.reset();
    QDialog::reject();
}

void DepartmentCustodianPicker::reject()
{
    // Sends the close box and Escape through leave, so they too hand back no choice.
    leave();
}

void DepartmentCustodianPicker::updateActions()
{
    const quelt::Rights rights = quelt::Rights::current();
    const bool active = m_rows.isActive();
    // While a row is being inserted, adding and deleting are switched off, so the new row has to
    // be saved or cancelled first.
    const bool inserting = active && m_rows.state() == qdb::DatasetState::Insert;
    // hasUnsaved decides whether save and cancel are offered. Cancel needs no rights, since it
    // only drops changes.
    const bool unsaved = active && quelt::hasUnsaved(m_rows);
    m_addButton->setEnabled(active && !inserting && rights.add);
    m_deleteButton->setEnabled(active && !inserting && !m_rows.isEmpty() && rights.remove);
    m_saveButton->setEnabled(unsaved && rights.save);
    m_cancelButton->setEnabled(unsaved);
}
