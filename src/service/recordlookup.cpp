/*
 * Provides the base lookup dialog, whose grid runs over its own dataset. A pick stores the current
 * row's number field in m_choice and accepts; leaving or rejecting clears the choice, so choose()
 * returns nothing.
 */
#include "service/recordlookup.h"

#include <QLabel>
#include <QVBoxLayout>

#include "master/searchlist.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

RecordLookup::RecordLookup(QWidget *owner, const QString &name, const QString &numberField,
                           const std::vector<qui::GridColumn> &columns)
    : SearchDialog(owner), m_records(&mainDb()), m_numberField(numberField)
{
    m_records.setName(name);
    auto *hint = new QLabel(QStringLiteral("請輸入鍵字查詢,然後在單據上按滑鼠兩下便可選取"), client());
    hint->setStyleSheet(QStringLiteral("color: red"));
    m_list = new StripedGrid(client());
    grid()->setColumns(columns);
    grid()->setDataset(&m_records);
    // A pick gesture in the grid goes to pickCurrent.
    quelt::pickFrom(grid(), [this] { pickCurrent(); });
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(hint);
    layout->addWidget(m_list, 1);
}

void RecordLookup::pickCurrent()
{
    // An inactive or empty dataset leaves no choice, but the dialog still closes as accepted.
    if (m_records.isActive() && !m_records.isEmpty())
        m_choice = m_records.fieldByName(m_numberField).asString();
    else
        m_choice.reset();
    QDialog::accept();
}

void RecordLookup::leave()
{
    m_choice.reset();
    QDialog::reject();
}

void RecordLookup::reject()
{
    // Escape and the close box go through leave as well, so a cancelled lookup never returns a
    // stale choice.
    leave();
}

std::optional<QString> RecordLookup::choose(RecordLookup &dialog)
{
    qui::execModal(dialog);
    return dialog.choice();
}
