#include "master/rowlistdialog.h"

#include <QVBoxLayout>

#include "common/dbread.h"
#include "master/namedbutton.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

RowListDialog::RowListDialog(QWidget *owner, const QString &rowsName, const QString &frameName)
    : SearchDialog(owner), m_rows(&Connections::instance()->main)
{
    keywordEdit()->hide();
    searchButton()->hide();
    m_rows.setName(rowsName);
    m_rows.setCachedUpdates(true);

    m_addButton =
        quelt::namedButton(client(), QStringLiteral("新增"), QStringLiteral("addButton"), QStringLiteral("ALT+A "));
    m_deleteButton =
        quelt::namedButton(client(), QStringLiteral("刪除"), QStringLiteral("deleteButton"), QStringLiteral("ALT+D"));
    m_saveButton =
        quelt::namedButton(client(), QStringLiteral("存檔"), QStringLiteral("saveButton"), QStringLiteral("ALT+S"));
    m_frame = new StripedGrid(client());
    m_frame->setObjectName(frameName);
    m_buttons = new QHBoxLayout;
    for (QPushButton *b : {m_addButton, m_deleteButton, m_saveButton})
        m_buttons->addWidget(b);
    m_buttons->addStretch(1);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(m_buttons);
    layout->addWidget(m_frame, 1);
    connect(m_addButton, &QPushButton::clicked, this, [this] { addRow(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteRow(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });

    m_frame->grid()->setReadOnly(false);
}

void RowListDialog::addOwnButton(QPushButton *button)
{
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    // The buttons come before the grid when tabbing.
    QWidget::setTabOrder(button, m_frame->grid());
}

void RowListDialog::addRow()
{
    if (!m_rows.isActive())
        return;
    if (m_rows.isEditing() && !m_rows.post())
        return;
    m_rows.append();
}

void RowListDialog::deleteRow()
{
    if (m_rows.isActive() && !m_rows.isEmpty())
        m_rows.remove();
}

bool RowListDialog::save()
{
    if (!m_rows.isActive())
        return false;
    if (m_rows.isEditing() && !m_rows.post())
        return false;
    prepareRows();
    if (!mayWrite())
        return false;
    const QStringList key = heldKey();
    if (key.isEmpty()) {
        if (!m_rows.updateBatch()) {
            qui::showDataError(m_rows.lastError()); // the rows stay as typed
            return false;
        }
        return true;
    }
    // The list is renumbered and written row by row: only over the rows the
    // dialog read, so another clerk's list saved meanwhile is never replaced.
    // It has no stored row of its own to be gone (a line's rows may be kept
    // before its document is stored and stay after it is deleted): the
    // record's statement answers always, the lock and the list decide.
    qdb::Connection &db = *m_rows.connection();
    quelt::Result written = quelt::writeDecided(
        db,
        [&] {
            return quelt::holdAsShown(db, quelt::listLock(key), {{&m_rows, m_rows.sql(), m_rows.params()}});
        },
        {&m_rows});
    if (written)
        return true;
    if (quelt::refusedAsShownNoMore(written)) {
        // Nothing written: the list as stored now, the typing dropped.
        m_rows.cancelBatch();
        if (!m_rows.refreshRows())
            written = quelt::Result::refused(written.message() + QStringLiteral("\n") + m_rows.lastError());
    }
    qui::showDataError(written.message()); // otherwise the rows stay as typed
    return false;
}

void RowListDialog::leave()
{
    if (m_rows.isActive() && m_rows.isEditing()
        && qui::messageBox(QStringLiteral("尚未存檔確定要離開嗎?"), QStringLiteral("離開確認"), QMessageBox::Warning,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    closeUnasked();
}

void RowListDialog::reject()
{
    leave();
}
