#pragma once

// "fincF", "會計傳票登錄" (AC04): one voucher at a time over a voucher
// session (header `fincm`, lines `fincd`, edited in memory and written in
// one transaction, a new voucher numbered under the numbering lock). Opened
// with a number in main_stock_no it shows that voucher; otherwise the
// latest, or a new one when the company has none. Stepping follows the
// numbers as text, so the opening voucher "0000000000" comes first. What it
// adds to the voucher editor base: the currency, kind and memo fields, the
// typed number, the counterpart columns, the standard entry loaded with an
// amount, the voucher browser and printing.

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "ledger/vouchereditorwindow.h"
#include "ledger/vouchersession.h"

class VoucherWindow final : public VoucherEditorWindow {
public:
    explicit VoucherWindow(QWidget *owner = nullptr);

    quelt::VoucherSession &session() { return m_session; }
    DateField *dateField() const { return m_dateField; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    qui::DBComboBox *currencyBox() const { return m_currencyBox; }
    qui::DBComboBox *kindBox() const { return m_kindBox; }
    qui::DBEdit *summaryEdit() const { return m_summaryEdit; }
    QPushButton *browseButton() const { return m_browseButton; }
    QPushButton *pickAccountButton() const { return m_pickAccountButton; }
    QPushButton *standardEntryButton() const { return m_standardEntryButton; }
    QString shownNumber() const override;

    /// "新增": a new voucher of today in the first currency, numbered by its date.
    void addRecord() override;
    /// "列印": the printing dialog with the shown voucher.
    void print() override;

    /// "瀏覽": the voucher chosen in the browser.
    void browse();
    /// "載入常用分錄": an entry loaded with an amount as lines.
    void loadStandardEntry();
    /// The ellipsis of "對象編號": the customer or supplier picker.
    void pickParty();
    /// Shows the voucher `number`; false (nothing shown) when it does not exist.
    bool showVoucher(const QString &number);

protected:
    Offers offers() const override;
    bool isNewRecord() const override { return m_session.isNew(); }
    bool isApproved() const override;
    bool untouchedNew() const override { return m_session.untouchedNew(); }
    bool showNumber(const QString &number) override { return showVoucher(number); }
    void showDefault() override;
    bool showNeighbour(bool forward) override;
    quelt::Result storeApproval(const QString &by, const QString &on) override;
    std::optional<QString> writeRecord() override;
    quelt::Result removeRecord() override { return m_session.remove(quelt::ShownVoucher::inEntry()); }
    void putPickedAccount(const QString &code) override;
    void updateOwnActions() override;

private:
    void buildControls();
    void setUpRules();
    void readCurrencies();
    /// The session's read shown: the line rules set again; false when none was found.
    bool shown(const quelt::Expected<bool> &opened);
    void setUpHeader();
    void startNewVoucher();
    void setUpLines();
    void applyCurrency(const QString &code);
    void showStamps();
    bool typeAmount(qdb::Field &field, const QString &text, const char *otherSide);
    void setLocalAmount(const char *amountField, const char *localField);
    void numberNewVoucher();

    quelt::VoucherSession m_session;
    qdb::Dataset m_currencies;
    QStringList m_departments;
    QString m_amountMask;

    DateField *m_dateField;
    qui::DBEdit *m_numberEdit;
    QPushButton *m_browseButton;
    qui::DBComboBox *m_currencyBox;
    qui::DBEdit *m_rateEdit;
    qui::DBComboBox *m_kindBox;
    qui::DBEdit *m_summaryEdit;
    QLabel *m_savedBy;
    QLabel *m_approvedBy;
    QPushButton *m_standardEntryButton;
    QTabWidget *m_pages;
    QPushButton *m_pickAccountButton;
};
