#pragma once

// The company's bank accounts ("往來銀行資料", program code CH02): the list
// above, the current account's data on the first page and its movements
// (`cash_op`) over a date range on the second. The number and the currency
// are chosen only while an account is new; amounts are rounded to the
// currency's decimals; the ledger account is a detail account of the chart,
// typed or picked, shown with its hyphen. An account with movements or named
// on a cheque is never deleted.

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "master/datefield.h"
#include "master/listrules.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class BankAccountWindow final : public RecordWindow {
public:
    explicit BankAccountWindow(QWidget *owner = nullptr);

    qdb::Dataset &banks() { return m_banks; }
    qdb::Dataset &movements() { return m_movements; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QTabWidget *pages() const { return m_pages; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    qui::DBComboBox *depositTypeBox() const { return m_depositTypeBox; }
    qui::DBComboBox *currencyBox() const { return m_currencyBox; }
    qui::DBEdit *ledgerAccountEdit() const { return m_ledgerAccountEdit; }
    QPushButton *ledgerAccountButton() const { return m_ledgerAccountButton; }
    QPushButton *addressButton() const { return m_addressButton; }
    DateField *historyFrom() const { return m_historyFrom; }
    DateField *historyTo() const { return m_historyTo; }
    QPushButton *historyButton() const { return m_historyButton; }

    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void search(const QString &text) override;
    void reload() override;
    void updateActions() override;

    /// "查詢": the current account's movements in the date range.
    void showHistory();
    /// "瀏覽": a detail account from the account picker.
    void pickLedgerAccount();
    /// The address wizard's address into bank_add.
    void pickAddress();

private:
    void openList(const QString &sql, const QVariantList &params);
    void prepareFields();
    /// bank_cur's rounding pattern; empty while no currency is chosen.
    QString currencyPattern() const;
    bool isNew() const;

    qdb::Dataset m_banks;
    qdb::Dataset m_movements;
    StripedGrid *m_list;
    QTabWidget *m_pages;
    qui::DBEdit *m_numberEdit;
    qui::DBComboBox *m_depositTypeBox;
    qui::DBComboBox *m_currencyBox;
    qui::DBEdit *m_ledgerAccountEdit;
    QPushButton *m_ledgerAccountButton;
    QPushButton *m_addressButton;
    DateField *m_historyFrom, *m_historyTo;
    QPushButton *m_historyButton;
    StripedGrid *m_history;
    quelt::StoredKeys m_stored{m_banks, QStringLiteral("bank_no")};
    QString m_lastSql;
    QVariantList m_lastParams;
};
