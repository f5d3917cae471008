#pragma once

// The document print dialog ("單據列印", Name "stockrep"): documents of every
// trade and stock kind printed through the kind's layout, with print options,
// the paper choice and the company's one footer text.
//
//   main_stock_type = "銷貨"; main_stock_no = number;   // an editor's call
//   quelt::showModalWindow(quelt::createWindowOrPlaceholder("stockrep", this, true));

#include <QComboBox>
#include <QPlainTextEdit>

#include "printing/documentoutputdialog.h"
#include "printing/printkinds.h"

class DocumentPrintDialog : public DocumentOutputDialog {
public:
    explicit DocumentPrintDialog(QWidget *owner = nullptr);

    QCheckBox *colourSizeBox() const { return m_options.colourSize; }
    QCheckBox *componentsBox() const { return m_options.components; }
    QCheckBox *descriptionsBox() const { return m_options.descriptions; }
    QCheckBox *amountsBox() const { return m_options.amounts; }
    QCheckBox *preprintedBox() const { return m_preprintedBox; }
    QComboBox *paperBox() const { return m_paperBox; }
    QLabel *paperLabel() const { return m_paperLabel; }
    QLabel *footerLabel() const { return m_footerLabel; }
    QPlainTextEdit *footerEdit() const { return m_footerEdit; }
    QPushButton *saveFooterButton() const { return m_saveFooterButton; }

    /// "儲存": the footer text into the company's `report` row of "銷貨".
    void saveFooter();

    QVariant reportValue(const QString &name) const override;

    /// The values kept for the run of the program (tests start afresh).
    static RunState &runState();
    static void forgetRunState();

protected:
    QString chooseLayout() override;

private:
    void applyKind();
    void readFooter();
    void colourSizeToggled(bool ticked);

    const quelt::PrintKind *m_printKind;
    OptionBoxes m_options;
    QCheckBox *m_preprintedBox;
    QLabel *m_paperLabel;
    QComboBox *m_paperBox;
    QLabel *m_footerLabel;
    QPlainTextEdit *m_footerEdit;
    QPushButton *m_saveFooterButton;
    QVariant m_footerRow; // qrowid of the company's footer row, if any
};
