#pragma once

// The asset labels ("財產標籤列印", Name "Tplabel_item"): a list of assets with
// the number of labels each, printed on A4 sheets of 3 x 7 labels with a
// Code 39 barcode of the asset number, without barcode, or with the
// department. The list is this login's rows of `ptemp`, emptied when the
// dialog opens; the printed labels are this login's rows of `ptemp1`.

#include <QLineEdit>

#include "assets/assetpicker.h"
#include "printing/labellistdialog.h"

class AssetLabelDialog : public LabelListDialog {
public:
    explicit AssetLabelDialog(QWidget *owner = nullptr);
    ~AssetLabelDialog() override;

    /// The sheet formats in the order offered, and the layout each prints.
    static QStringList formats();
    static QString layoutOf(const QString &format); // "rep/flabel4.frf"; empty when unknown

    QLineEdit *blankCountEdit() const { return m_blankEdit; }

    /// Appends one row per asset, its count the asset's quantity.
    void addAssets(const QList<PickedAsset> &assets);
    /// Fills this login's `ptemp1` with the labels; false after a message,
    /// with nothing written, when a count is not a whole number.
    bool buildLabels();
    /// Builds the labels and hands them to the chosen format's layout.
    bool prepareReport();

    void pickAssets();
    void printLabels();
    void openDesigner() override;

private:
    void updateButtons();

    QLineEdit *m_blankEdit = nullptr;
};
