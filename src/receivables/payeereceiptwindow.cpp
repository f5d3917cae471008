/*
 * Registers "clist5F" as a report window. Its action row carries an editable company note stored
 * under "check_meno". The note's save button follows the save right, both when the window is built
 * and on each action update. The note's current text is what the layout reads for "cb_meno".
 */
#include "receivables/payeereceiptwindow.h"

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(PayeeReceiptWindow, "clist5F");

PayeeReceiptWindow::PayeeReceiptWindow(QWidget *owner)
    : ReportWindow(quelt::payeeReceiptDefinition(), owner),
      m_note(new CompanyNoteField(QStringLiteral("check_meno"), client()))
{
    // Inserted before the row's last widget, with stretch 1, so the note takes up the free width.
    actionRow()->insertWidget(actionRow()->count() - 1, m_note, 1);
    m_note->setSaveAllowed(rights().save);
}

void PayeeReceiptWindow::updateActions()
{
    ReportWindow::updateActions();
    m_note->setSaveAllowed(rights().save);
}

QVariant PayeeReceiptWindow::reportValue(const QString &name) const
{
    // The name is matched without regard to case; every other name is left to the base report.
    if (name.compare(QLatin1String("cb_meno"), Qt::CaseInsensitive) == 0)
        return m_note->text(); // what the box holds, saved or not
    return ReportWindow::reportValue(name);
}
