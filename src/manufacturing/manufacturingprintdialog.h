#pragma once

// The print dialog of the manufacturing orders ("單據列印", Name "indusrep"):
// processing orders ("代工", 客戶代工單), subcontract orders ("託工", 廠商託工單)
// and production orders ("製令", 生產製令單) of `indus_m` listed by date,
// number and party ranges and printed through rep/indus1.frf (processing
// and subcontract) or rep/indus2.frf (production), one order a page. The
// document print dialogs' skeleton with its outputs; no direct print, no
// paper choice and no footer. A production order has no party range.
//
//   main_stock_type = "代工"; main_stock_no = number;   // an editor's call
//   quelt::showModalWindow(quelt::createWindowOrPlaceholder("indusrep", this, true));

#include "printing/documentoutputdialog.h"

class ManufacturingPrintDialog : public DocumentOutputDialog {
public:
    explicit ManufacturingPrintDialog(QWidget *owner = nullptr);

    QCheckBox *colourSizeBox() const { return m_options.colourSize; }
    QCheckBox *componentsBox() const { return m_options.components; }
    QCheckBox *descriptionsBox() const { return m_options.descriptions; }
    QCheckBox *amountsBox() const { return m_options.amounts; }

    /// "title", "speck_prt", the four option flags of the boxes, the number
    /// masks, "stock_option" and the picture folder "dbimage"; nothing else.
    QVariant reportValue(const QString &name) const override;

    /// The values kept for the run of the program (tests start afresh).
    static RunState &runState();
    static void forgetRunState();

    /// The title of a kind ("title" for another word).
    static QString titleOf(const QString &kind);

protected:
    QString chooseLayout() override;
    bool outputsTestLetterhead() const override { return false; }
    void showOutputs() override;

private:
    void applyKind();

    OptionBoxes m_options;
};
