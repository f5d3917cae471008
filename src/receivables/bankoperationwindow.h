#pragma once

// Bank operations ("銀行作業", program code CH06): deposits, withdrawals and
// transfers between the company's bank accounts, listed by bank and date
// range with the rows cheque processing and the voucher transfer wrote
// (those are only shown). The current row is the operation; a transfer's
// other row sits in a second dataset. Amounts are rounded by the bank
// currency's pattern; the save and delete go through quelt::cashbook, so
// the operation, its mirror row in the petty cash or both transfer rows
// are written in one transaction under a claimed number.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "master/datefield.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "receivables/cashbook.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class BankOperationWindow final : public RecordWindow {
public:
    explicit BankOperationWindow(QWidget *owner = nullptr);

    /// The controls of one bank box.
    struct BankBox {
        QGroupBox *box = nullptr;
        QLabel *bankLabel = nullptr, *amountLabel = nullptr;
        qui::DBEdit *bankEdit = nullptr, *amountEdit = nullptr;
        QPushButton *browseButton = nullptr;
    };

    qdb::Dataset &operations() { return m_operations; }
    qdb::Dataset &otherRow() { return m_other; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QComboBox *bankFilter() const { return m_bankFilter; }
    QLabel *bankFilterName() const { return m_bankFilterName; }
    DateField *fromDate() const { return m_from; }
    DateField *toDate() const { return m_to; }
    qui::DBComboBox *kindBox() const { return m_kindBox; }
    DateField *operationDate() const { return m_dateField; }
    const BankBox &firstBox() const { return m_first; }
    const BankBox &secondBox() const { return m_second; }
    qui::DBEdit *memoEdit() const { return m_memoEdit; }

    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void cancelEdits() override;
    void approve() override;
    void withdrawApproval() override;
    void reload() override;
    void updateActions() override;
    bool hasUnsavedChanges() const override;

    /// "查詢" with the filter bar's bank and dates.
    void runQuery();
    /// A bank number chosen or typed in the filter: its name, then "查詢".
    void filterByBank(const QString &number);
    /// "瀏覽" of the first (0) or second (1) box.
    void pickBank(int side);

private:
    void prepareFields(qdb::Dataset &rows);
    void openOther();
    void showRow();
    void setCaptions();
    void renumber();
    bool stored() const;
    bool locked() const;
    quelt::cashbook::BankSide side(qdb::Dataset &rows) const;
    /// The operation shown, a stored one's rows as read for the write to hold.
    quelt::cashbook::BankOperation shownOperation();
    /// 審核 (a user) or 解瑣 (none) of the operation shown.
    void setApproval(const QString &user, const QString &day);
    /// The operations as stored, the row `row` current, the typing dropped.
    void showStored(qint64 row);
    QString displayFormat(const QString &currency) const;

    qdb::Dataset m_operations;
    qdb::Dataset m_other;
    StripedGrid *m_list;
    QComboBox *m_bankFilter;
    QLabel *m_bankFilterName;
    DateField *m_from, *m_to;
    QPushButton *m_queryButton;
    qui::DBComboBox *m_kindBox;
    qui::DBEdit *m_memoEdit = nullptr;
    DateField *m_dateField;
    BankBox m_first, m_second;
    QString m_lastFilterBank;
};
