#pragma once

#include "receivables/chequereports.h"
#include "reports/reportwindow.h"

/// A cheque report with a kind: choosing another kind words the bank's
/// label after it and runs the report at once.
class ChequeKindReportWindow : public ReportWindow {
public:
    ChequeKindReportWindow(quelt::ReportDefinition definition, const QString &bankVariable, QWidget *owner = nullptr);

    QString kind() const { return filterText(QStringLiteral("kind")); }
    /// What choosing `kind` does.
    void chooseKind(const QString &kind);

protected:
    /// The kind chosen, before the run.
    virtual void kindChosen() {}

private:
    QString m_bankVariable;
};
