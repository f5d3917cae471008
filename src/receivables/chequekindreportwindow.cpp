/*
 * Ties the kind filter to a report run. A user's pick in the kind combo sets the kind text,
 * rewords the bank filter's label from whether that kind is receivable, lets a subclass react,
 * then queries.
 */
#include "receivables/chequekindreportwindow.h"

#include <QComboBox>

#include "receivables/chequerules.h"

ChequeKindReportWindow::ChequeKindReportWindow(quelt::ReportDefinition definition, const QString &bankVariable,
                                               QWidget *owner)
    : ReportWindow(std::move(definition), owner), m_bankVariable(bankVariable)
{
    // Only a choice the user makes runs the report.
    connect(static_cast<QComboBox *>(filterControl(QStringLiteral("kind"))), &QComboBox::activated, this,
            [this] { chooseKind(kind()); });
}

void ChequeKindReportWindow::chooseKind(const QString &chosen)
{
    setFilterText(QStringLiteral("kind"), chosen);
    setFilterLabel(m_bankVariable, quelt::chequeBankLabel(quelt::cheque::chequeKind(chosen).receivable));
    // kindChosen runs before query, so a subclass can reset its own filters first.
    kindChosen();
    query();
}
