#pragma once

// The size-sheet dialog ("單據列印", Name "stocksrep"): one document of the
// kind in `main_stock_type` (number in `main_stock_no`) printed with one row
// per product and colour and the quantities of up to seven sizes side by
// side. The headings are the document's first seven sizes in text order and
// may be overwritten before printing. Rows go to this login's `ptemp1`.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "platform/report/report.h"

class SizeSheetDialog : public QDialog {
public:
    explicit SizeSheetDialog(QWidget *owner = nullptr);
    ~SizeSheetDialog() override;

    static constexpr int SizeColumns = 7;

    QLabel *titleLabel() const { return m_titleLabel; }
    QLineEdit *sizeEdit(int index) const { return m_sizeEdits.at(index); } // 0-based
    QComboBox *paperBox() const { return m_paperBox; }
    QLabel *paperLabel() const { return m_paperLabel; }
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *printButton() const { return m_printButton; }
    qrep::Report &report() { return m_report; }
    QString title() const { return m_title; }
    qint64 totalQuantity() const { return m_total; }
    /// The layout for the kind and paper ("rep/stock-D1.frf"); empty when none fits.
    QString chooseLayout() const;

    /// Fills this login's `ptemp1` with the rows; false after a message.
    bool buildRows();
    QVariant reportValue(const QString &name) const;

    void preview();
    void print();
    void openDesigner();

protected:
    void done(int result) override;

private:
    bool prepareReport();
    bool isOrderKind() const;

    QString m_kind, m_number, m_title;
    qint64 m_total = 0;
    int m_noSizeField = -1; // the field filled with the no-size group's empty name
    QString m_letterhead;
    qdb::Dataset m_document, m_company;
    qrep::Report m_report;
    QLabel *m_titleLabel = nullptr;
    QList<QLineEdit *> m_sizeEdits;
    QLabel *m_paperLabel = nullptr;
    QComboBox *m_paperBox = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
