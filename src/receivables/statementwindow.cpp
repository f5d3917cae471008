/*
 * Puts the 帳款查詢 report on the account report window, adding the company note box to the action row
 * and a print menu that picks the full-page or half-page layout.
 */
#include "receivables/statementwindow.h"

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(StatementWindow, "acctlist1");

StatementWindow::StatementWindow(QWidget *owner)
    : AccountReportWindow(quelt::statementDefinition(), owner),
      m_note(new CompanyNoteField(QStringLiteral("acct_mono1"), client())), m_printMenu(new QMenu(this))
{
    // Inserted before the row's last widget with stretch 1, so the note takes the spare width.
    actionRow()->insertWidget(actionRow()->count() - 1, m_note, 1);
    m_printMenu->setObjectName(QStringLiteral("printMenu"));
    connect(m_printMenu->addAction(QStringLiteral("&全張")), &QAction::triggered, this,
            [this] { printLayout(QStringLiteral("acct1")); });
    connect(m_printMenu->addAction(QStringLiteral("&半張")), &QAction::triggered, this,
            [this] { printLayout(QStringLiteral("acct1-1")); });
    m_note->setSaveAllowed(rights().save);
}

void StatementWindow::updateActions()
{
    AccountReportWindow::updateActions();
    m_note->setSaveAllowed(rights().save);
}

void StatementWindow::print()
{
    // With no rows nothing pops up; otherwise the menu opens just under the print button's
    // bottom-left corner.
    if (!rows())
        return;
    QAbstractButton *button = toolbar()->printButton();
    m_printMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

QVariant StatementWindow::reportValue(const QString &name) const
{
    if (name.compare(QLatin1String("memo1"), Qt::CaseInsensitive) == 0)
        return m_note->text(); // what the box holds, saved or not
    return AccountReportWindow::reportValue(name);
}
