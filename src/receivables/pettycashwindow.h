#pragma once

// The petty cash ("零用金管理", program code CH07): the
// company's journal of cash movements in whole NT$, listed by date range
// and kind. Receipts and payments are entered here with P numbers (fixed
// when the row starts and again when its date changes, claimed at save);
// mirror rows of bank operations are neither edited nor deleted here,
// settlement rows only deleted. Save and delete go through quelt::cashbook.

#include <QComboBox>
#include <QPushButton>

#include "master/datefield.h"
#include "master/listrules.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "receivables/cashbook.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class PettyCashWindow final : public RecordWindow {
public:
    explicit PettyCashWindow(QWidget *owner = nullptr);

    qdb::Dataset &entries() { return m_entries; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    DateField *fromDate() const { return m_from; }
    DateField *toDate() const { return m_to; }
    QComboBox *kindFilter() const { return m_kindFilter; }
    qui::DBComboBox *kindBox() const { return m_kindBox; }
    DateField *entryDate() const { return m_dateField; }
    qui::DBEdit *amountEdit() const { return m_amountEdit; }

    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void approve() override;
    void withdrawApproval() override;
    void reload() override;
    void updateActions() override;

    /// "查詢" with the date range and the kind filter.
    void runQuery();
    /// Fills the kind filter with the kinds in use (done as it drops down).
    void fillKindFilter();

private:
    void prepareFields();
    void renumber();
    bool stored() const;
    bool locked() const;
    /// The row shown, a stored one as read for the write to hold.
    quelt::cashbook::PettyEntry shownEntry() const;
    /// 審核 (a user) or 解瑣 (none) of the row shown.
    void setApproval(const QString &user, const QString &day);
    /// The rows as stored, `number` current, the typing dropped.
    void showStored(const QString &number);

    qdb::Dataset m_entries;
    StripedGrid *m_list;
    DateField *m_from, *m_to;
    QComboBox *m_kindFilter;
    QPushButton *m_queryButton;
    qui::DBComboBox *m_kindBox;
    DateField *m_dateField;
    qui::DBEdit *m_amountEdit;
    quelt::StoredKeys m_stored{m_entries, QStringLiteral("cash_no")};
};
