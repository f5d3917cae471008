#pragma once

// The return of consignment: goods a customer gives back ("歸還",
// "bstock_2") or goods given back to a supplier ("託售歸還", "bstock_2_1").
// It is the consignment editor (consignmentwindow.h) for a kind of its own
// row - signs, captions, no copy, merge or sold quantities - plus what truly
// differs: "寄賣轉入" / "託售轉入" takes lines from the party's consignment
// documents with the quantity still out (TransferInPicker), and after it a
// typed product offers no colour and size until the product picker is used
// again. Returns change nothing in the consignment documents they cite.

#include "stock/consignmentwindow.h"

class ConsignmentReturnWindow : public ConsignmentWindow {
public:
    ConsignmentReturnWindow(QWidget *owner, const QString &formName);

    /// "寄賣轉入" / "託售轉入": one new line per ticked consignment line with
    /// something still out, that quantity proposed, its price and allowance
    /// through both rates, citing the consignment; the totals follow.
    void transferIn();

    QPushButton *transferInButton() const { return m_transferInButton; }

protected:
    void addHeaderTools(QGridLayout *grid) override;
    void updateLineActions(bool saveOpen) override;

private:
    QPushButton *m_transferInButton = nullptr;
};
