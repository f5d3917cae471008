#pragma once

// The address-label dialog ("客戶/廠商標籤列印", Name "Tclabel"): a list of
// customers and suppliers, one label each, printed on one of three sheets.
// The list is this login's rows of `ptemp`, emptied when the dialog opens;
// a caller may append its parties before showing it.

#include "master/pickedrows.h"
#include "printing/labellistdialog.h"

class CustomerLabelDialog : public LabelListDialog {
public:
    explicit CustomerLabelDialog(QWidget *owner = nullptr);
    ~CustomerLabelDialog() override;

    static QStringList formats();
    static QString layoutOf(const QString &format); // "rep/clabel_1.frf"; empty when unknown

    QComboBox *partyKindBox() const { return m_kindBox; }

    /// Appends one row per party (number, full name, contact, address, phone).
    void addParties(const QList<PickedParty> &parties);
    void pickParties();
    void printLabels();
    void openDesigner() override;

private:
    void loadLayout();
    void attachList();

    QComboBox *m_kindBox = nullptr;
};
