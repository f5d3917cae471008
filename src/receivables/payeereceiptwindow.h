#pragma once

// "應付票據簽收聯" ("clist5F"): the report of payeeReceiptDefinition() with
// the company's note `check_meno`.

#include "receivables/accountreportwindow.h"
#include "receivables/chequereports.h"

class PayeeReceiptWindow final : public ReportWindow {
public:
    explicit PayeeReceiptWindow(QWidget *owner = nullptr);

    CompanyNoteField *noteField() const { return m_note; }
    /// The note's "存檔" follows the save right.
    void updateActions() override;
    QVariant reportValue(const QString &name) const override;

private:
    CompanyNoteField *m_note;
};
