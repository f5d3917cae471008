#pragma once

// The spreadsheet-template dialog ("EXCEL 套印", Name "excelrep"): one
// quotation, customer order or purchase order filled into a copy of the
// company's own .xlsx template (cells chosen on the dialog, the 50-row page
// block repeated for further pages, totals on every page), saved in `temp`
// under the document number and opened.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>

class TemplatePrintDialog : public QDialog {
public:
    explicit TemplatePrintDialog(QWidget *owner = nullptr);
    ~TemplatePrintDialog() override;

    /// The cell positions by caption ("訂單編號", ...): row and column edits.
    QLineEdit *rowEdit(const QString &caption) const { return m_rowEdits.value(caption); }
    QLineEdit *columnEdit(const QString &caption) const { return m_columnEdits.value(caption); }
    QLineEdit *linesPerPageEdit() const { return m_linesEdit; }
    QComboBox *kindBox() const { return m_kindBox; }
    QLineEdit *numberEdit() const { return m_numberEdit; }
    QLineEdit *templateEdit() const { return m_templateEdit; }
    QPushButton *fillButton() const { return m_fillButton; }

    /// Fills the template; the output file, or empty after "檔案開啟失敗".
    QString fillTemplate();

    void browseTemplate();
    void browseNumber();

private:
    QMap<QString, QLineEdit *> m_rowEdits, m_columnEdits;
    QLineEdit *m_linesEdit = nullptr;
    QComboBox *m_kindBox = nullptr;
    QLineEdit *m_numberEdit = nullptr;
    QString m_numberTo; // the upper bound set by the document search
    QLineEdit *m_templateEdit = nullptr;
    QPushButton *m_fillButton = nullptr;
};
