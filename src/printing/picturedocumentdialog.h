#pragma once

// The picture-document dialog ("圖片單據", Name "picrep"): quotations, customer
// orders, purchase orders and inquiries printed through rep/orderpic.frf,
// each line with its product's picture from the picture folder. The document
// print dialog without options, paper choice or footer; every output tests
// the letterhead picture itself.

#include "printing/documentoutputdialog.h"

class PictureDocumentDialog : public DocumentOutputDialog {
public:
    explicit PictureDocumentDialog(QWidget *owner = nullptr);

    QVariant reportValue(const QString &name) const override;

    /// The values kept for the run of the program (tests start afresh).
    static RunState &runState();
    static void forgetRunState();

    /// The title of a kind ("title" for a kind without one).
    static QString titleOf(const QString &kind);

protected:
    QString chooseLayout() override;
    void showOutputs() override;
    bool partyFromFillsBoth() const override { return true; }
    bool mailTellsEmptyList() const override { return false; }
};
