#pragma once

// The window of "帳款查詢" ("acctlist1") on the account reports' window; the report
// itself, without a widget, is in statementreport.h.

#include <QMenu>

#include "receivables/accountreportwindow.h"
#include "receivables/statementreport.h"

class StatementWindow : public AccountReportWindow {
public:
    explicit StatementWindow(QWidget *owner = nullptr);

    CompanyNoteField *noteField() const { return m_note; }
    /// "全張" and "半張", shown below "列印".
    QMenu *printMenu() const { return m_printMenu; }
    void print() override;
    /// The note's "存檔" follows the save right.
    void updateActions() override;
    QVariant reportValue(const QString &name) const override;

private:
    CompanyNoteField *m_note;
    QMenu *m_printMenu;
};
