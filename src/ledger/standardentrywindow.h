#pragma once

// "常用分錄設定" ("finc_samF", AC09) and "調整分錄設定" ("finc_samF1", AC10):
// one entry of its kind at a time, the header over `finsam_m` and its lines
// over `finsam_d`, edited in memory. The adjusting kind adds a currency, an
// instalment amount, a start date, a number of periods and the instalment
// schedule over `finsam_p` ("分攤明細", "產生分期"). A save writes schedule,
// lines and header in one transaction; a delete removes lines and header in
// one (an entry with a schedule is refused). An approved entry ("審核") is
// neither saved nor deleted until it is withdrawn ("解瑣").

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "ledger/standardentries.h"
#include "ledger/vouchereditorwindow.h"

class StandardEntryWindow final : public VoucherEditorWindow {
public:
    StandardEntryWindow(const quelt::EntryKind &kind, QWidget *owner = nullptr);

    const quelt::EntryKind &kind() const { return m_kind; }
    qdb::Dataset &schedule() { return m_schedule; }
    qui::DBGrid *scheduleGrid() const { return m_scheduleGrid ? m_scheduleGrid->grid() : nullptr; }
    QTabWidget *pages() const { return m_pages; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    qui::DBEdit *memoEdit() const { return m_memoEdit; }
    QPushButton *browseButton() const { return m_browseButton; }
    QLabel *savedByLabel() const { return m_savedBy; }
    QLabel *approvedByLabel() const { return m_approvedBy; }
    // The adjusting kind's controls (null for standard entries).
    DateField *startField() const { return m_startField; }
    qui::DBEdit *periodsEdit() const { return m_periodsEdit; }
    qui::DBEdit *amountEdit() const { return m_amountEdit; }
    qui::DBComboBox *currencyBox() const { return m_currencyBox; }
    QPushButton *addScheduleButton() const { return m_addScheduleButton; }
    QPushButton *removeScheduleButton() const { return m_removeScheduleButton; }
    QPushButton *generateButton() const { return m_generateButton; }

    /// The number shown; empty for none or a new entry not yet numbered.
    QString shownNumber() const override;

    /// "新增": a new entry (adjusting: today, amount 0, one period).
    void addRecord() override;

    /// "瀏覽": the entry chosen in the standard-entry picker.
    void browse();
    /// The schedule's "新增", "刪除" and "產生分期".
    void addScheduleRow();
    void removeScheduleRow();
    void generateSchedule();
    /// Shows the entry `number` of the kind; false (nothing shown) when there is none.
    bool showEntry(const QString &number);

protected:
    Offers offers() const override;
    bool isNewRecord() const override;
    bool isApproved() const override;
    bool untouchedNew() const override;
    bool showNumber(const QString &number) override { return showEntry(number); }
    /// The first entry of the kind, or a new one.
    void showDefault() override;
    bool showNeighbour(bool forward) override;
    quelt::Result storeApproval(const QString &by, const QString &on) override;
    /// The checks, then schedule, lines and header in one transaction.
    std::optional<QString> writeRecord() override;
    quelt::Result checkRemovable() const override;
    /// Lines and header in one transaction.
    quelt::Result removeRecord() override;
    /// The entry after the removed one, else the one before, else a new one.
    void showAfterRemoval(const QString &number) override;
    void putPickedAccount(const QString &code) override;
    void updateOwnActions() override;

private:
    void buildControls();
    QWidget *buildSchedulePage(QWidget *parent);
    bool openHeader(const QString &where, const QVariantList &values, const QString &order);
    void readDetails();
    void setUpLineRules();
    void setUpScheduleRules();
    void showStamps();
    void applyAmountMask();
    bool postDetails();
    QString headerText(const char *name) const;

    quelt::EntryKind m_kind;
    qdb::Dataset m_header;
    qdb::Dataset m_lines;
    qdb::Dataset m_schedule;
    qdb::Dataset m_currencies;
    QStringList m_departments;
    int m_lineCounter = 0;
    QVariantList m_newEntryValues;
    quelt::ShownEntry m_shown; // the stored rows as read, decided again by save and approval

    qui::DBEdit *m_numberEdit = nullptr;
    QPushButton *m_browseButton = nullptr;
    qui::DBEdit *m_memoEdit = nullptr;
    QLabel *m_savedBy = nullptr;
    QLabel *m_approvedBy = nullptr;
    DateField *m_startField = nullptr;
    qui::DBEdit *m_periodsEdit = nullptr;
    qui::DBEdit *m_amountEdit = nullptr;
    qui::DBComboBox *m_currencyBox = nullptr;
    QTabWidget *m_pages = nullptr;
    QPushButton *m_addScheduleButton = nullptr;
    QPushButton *m_removeScheduleButton = nullptr;
    QPushButton *m_generateButton = nullptr;
    StripedGrid *m_scheduleGrid = nullptr;
};
