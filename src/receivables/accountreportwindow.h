#pragma once

// The account reports' window: the frame with the side's report variables,
// and the company's note with its "存檔".

#include <QLineEdit>
#include <QPushButton>

#include "receivables/accountreport.h"
#include "reports/reportwindow.h"

/// A report window of the account reports: the frame with the report
/// variables "ar" and "ar1" (應收 chosen), "ap1" (應付 chosen) and "cusno"
/// (the lower party) besides the filters'.
class AccountReportWindow : public ReportWindow {
public:
    explicit AccountReportWindow(quelt::ReportDefinition definition, QWidget *owner = nullptr);

    bool payable() const;
    QVariant reportValue(const QString &name) const override;
};

/// The company's note ("注意事項") with its "存檔": shown as stored, saved
/// into the company row only on "存檔" and only under the save right; the
/// box takes a note for the next print whatever the right.
class CompanyNoteField : public QWidget {
public:
    CompanyNoteField(const QString &column, QWidget *parent);
    QLineEdit *edit() const { return m_edit; }
    QPushButton *saveButton() const { return m_saveButton; }
    QString text() const { return m_edit->text(); }
    /// The window's save right; without it "存檔" is off and save() writes nothing.
    void setSaveAllowed(bool allowed);
    void save();

private:
    QString m_column;
    QLineEdit *m_edit;
    QPushButton *m_saveButton;
    bool m_saveAllowed = false;
};
