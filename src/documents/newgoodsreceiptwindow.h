#pragma once

// The new-goods receipt ("新品進貨", registered as "stock_5", caption
// "進貨單"): purchase receipts of kind "進貨" that may name products the
// company does not have yet. It is the sale and purchase editor fixed to
// "進貨", so one receipt behaves alike in either window (numbering,
// payments, cost rule, cited lines, merging, deletion, lookups and tools),
// and differs where the receipt does:
//
// - a product number the company lacks gives a "新品" line (unit "件",
//   list and unit price 1, discount 100, quantity 1, cost 0), and the save
//   adds such products to `item` in the same transaction as the receipt;
// - a known product takes this supplier's last receipt price converted by
//   the two rates, else its cost / the rate, unrounded;
// - the list price is typed with one decimal and becomes the price too; a
//   discount prices through "%.1f"; a new rate or a typed total reprices
//   the lines unrounded;
// - a supplier typed by code keeps the receipt's tax rate and tax kind;
// - Enter recomputes the totals only in 數量, 訂價, 單價 and 折數; the Down
//   arrow drops the line edit first;
// - "載入預付金額" takes the deposits of the source orders as payments,
//   one per source order.
// There is no copy or transfer-in, no barcode split, no volume columns, no
// document discount, no receiver, no size-sheet print and no imports.

#include "documents/tradedocumentwindow.h"

class NewGoodsReceiptWindow : public TradeDocumentWindow {
public:
    explicit NewGoodsReceiptWindow(QWidget *owner = nullptr);

    QPushButton *loadDepositsButton() const { return m_loadDepositsButton; }
    /// The address wizards of "連絡地址" and "送貨地址".
    QPushButton *addressButton() const { return addressWizardButton(); }
    QPushButton *deliveryAddressButton() const { return deliveryAddressWizardButton(); }

    void print() override; // "列印": the document print dialog
    void updateActions() override;
    bool lineGridKey(QKeyEvent *event) override;

    /// "載入預付金額": for every source order ("訂購" or "採購") the stored
    /// lines cite, its first deposit row in `acct_stock` becomes a payment
    /// (converted into the receipt's currency), unless one is taken already.
    void loadDeposits();

protected:
    void buildEditor() override;
    std::vector<qui::GridColumn> lineColumns() const override;
    void addPaymentTools(QWidget *page, QHBoxLayout *buttons) override;

private:
    void prepareLineFields() override;
    const quelt::LineRules &repricingRules() const override { return m_unroundedRules; }
    bool typePartyCode(const QString &code) override;
    bool enterProduct(const QString &typed) override;

    bool typeListPrice(const QString &text);

    quelt::LineRules m_unroundedRules; // repricing keeps prices as computed
    quelt::PriceRule m_receiptPrices;
    QPushButton *m_loadDepositsButton = nullptr;
};
