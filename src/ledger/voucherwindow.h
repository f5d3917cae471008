#pragma once

// "fincF", "會計傳票登錄" (AC04): one voucher at a time, a header over
// `fincm` and its lines over `fincd`, edited in memory and written through
// VoucherWriter (header and lines in one transaction, a new voucher numbered
// under the numbering lock). Opened with a number in main_stock_no it shows
// that voucher; otherwise the latest, or a new one when the company has none.
// Stepping follows the numbers as text, so the opening voucher "0000000000"
// comes first.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "ledger/vouchertotalsbar.h"
#include "ledger/voucherwriter.h"
#include "master/datefield.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class VoucherWindow final : public RecordWindow {
public:
    explicit VoucherWindow(QWidget *owner = nullptr);

    qdb::Dataset &header() { return m_header; }
    qdb::Dataset &lines() { return m_lines; }
    qui::DBGrid *lineGrid() const { return m_lineGrid->grid(); }
    DateField *dateField() const { return m_dateField; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    qui::DBComboBox *currencyBox() const { return m_currencyBox; }
    qui::DBComboBox *kindBox() const { return m_kindBox; }
    qui::DBEdit *summaryEdit() const { return m_summaryEdit; }
    QPushButton *browseButton() const { return m_browseButton; }
    QPushButton *pickAccountButton() const { return m_pickAccountButton; }
    QPushButton *addLineButton() const { return m_addLineButton; }
    QPushButton *removeLineButton() const { return m_removeLineButton; }
    QPushButton *standardEntryButton() const { return m_standardEntryButton; }
    QLabel *debitTotalLabel() const { return m_totals->debitLabel(); }
    QLabel *creditTotalLabel() const { return m_totals->creditLabel(); }
    /// The number shown; empty when no voucher is.
    QString shownNumber() const;

    /// "新增": a new voucher of today in the first currency, numbered by its date.
    void addRecord() override;
    /// "存檔": the checks, then lines and header in one transaction.
    void save() override;
    /// "刪除": asked first; lines and header in one transaction.
    void deleteRecord() override;
    /// "取消" and "重讀": the shown voucher read again; a new one never
    /// saved goes and the voucher shown before it returns.
    void cancelEdits() override;
    void reload() override { cancelEdits(); }
    void previousRecord() override;
    void nextRecord() override;
    void approve() override;
    void withdrawApproval() override;
    /// "列印": the printing dialog with the shown voucher.
    void print() override;
    void updateActions() override;
    /// Edits waiting in header or lines; a new voucher nobody typed into is no unsaved work.
    bool hasUnsavedChanges() const override;
    /// Header or lines being edited (the button rule).
    bool isEdited() const;

    /// "瀏覽": the voucher chosen in the browser.
    void browse();
    /// "選擇科目": a picked account on the current line.
    void pickAccountForLine();
    /// The lines' "新增": a new line with a picked account.
    void addLineWithAccount();
    /// The lines' "刪除".
    void removeLine();
    /// "載入常用分錄": an entry loaded with an amount as lines.
    void loadStandardEntry();
    /// The ellipsis of "對象編號": the customer or supplier picker.
    void pickParty();
    /// Shows the voucher `number`; false (nothing shown) when it does not exist.
    bool showVoucher(const QString &number);

private:
    void buildControls();
    void setUpRules();
    void readCurrencies();
    /// Shows the voucher that `where` and `order` select first; false when none.
    bool openHeader(const QString &where, const QVariantList &values, const QString &order);
    /// Shows the highest voucher but the opening one; a new voucher when there is none.
    void showLatest();
    void startNewVoucher();
    /// Approval ("審核") or its withdrawal (empty values), written at once.
    void writeApproval(const QString &by, const QString &on);
    void readLines();
    void applyCurrency(const QString &code);
    void showTotals();
    /// A new line with the header's values; false when the edited line was refused.
    bool appendLine();
    void putAccountOnLine(const QString &code);
    bool typeAmount(qdb::Field &field, const QString &text, const char *otherSide);
    void setLocalAmount(const char *amountField, const char *localField);
    void numberNewVoucher();
    quelt::Voucher voucherFromScreen() const;
    bool isNewVoucher() const;
    bool untouchedNewVoucher() const;

    qdb::Dataset m_header;
    qdb::Dataset m_lines;
    qdb::Dataset m_currencies;
    QStringList m_departments;
    int m_lineCounter = 0;
    QString m_numberBeforeNew;
    QVariantList m_newVoucherValues; // a new voucher's values as started
    QString m_amountMask;

    QLabel *m_title;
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
    QPushButton *m_addLineButton;
    QPushButton *m_removeLineButton;
    StripedGrid *m_lineGrid = nullptr;
    VoucherTotalsBar *m_totals;
};
