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
#include "master/datefield.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class StandardEntryWindow final : public RecordWindow {
public:
    StandardEntryWindow(const quelt::EntryKind &kind, QWidget *owner = nullptr);

    const quelt::EntryKind &kind() const { return m_kind; }
    qdb::Dataset &header() { return m_header; }
    qdb::Dataset &lines() { return m_lines; }
    qdb::Dataset &schedule() { return m_schedule; }
    qui::DBGrid *lineGrid() const { return m_lineGrid->grid(); }
    qui::DBGrid *scheduleGrid() const { return m_scheduleGrid ? m_scheduleGrid->grid() : nullptr; }
    QTabWidget *pages() const { return m_pages; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    qui::DBEdit *memoEdit() const { return m_memoEdit; }
    QPushButton *browseButton() const { return m_browseButton; }
    QPushButton *addLineButton() const { return m_addLineButton; }
    QPushButton *removeLineButton() const { return m_removeLineButton; }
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
    QString shownNumber() const;

    /// "新增": a new entry (adjusting: today, amount 0, one period).
    void addRecord() override;
    /// "存檔": the checks, then schedule, lines and header in one transaction.
    void save() override;
    /// "刪除": asked first; lines and header in one transaction.
    void deleteRecord() override;
    /// "取消": the shown entry read again; a new one never saved goes.
    void cancelEdits() override;
    void reload() override { cancelEdits(); }
    void previousRecord() override;
    void nextRecord() override;
    void approve() override;
    void withdrawApproval() override;
    void updateActions() override;
    bool hasUnsavedChanges() const override;
    /// Header, lines or schedule being edited or changed.
    bool isEdited() const;

    /// "瀏覽": the entry chosen in the standard-entry picker.
    void browse();
    /// The lines' "新增": a new line with a picked account.
    void addLineWithAccount();
    /// The pick button of "會計科目": a picked account on the current line.
    void pickAccountForLine();
    /// The lines' "刪除".
    void removeLine();
    /// The schedule's "新增", "刪除" and "產生分期".
    void addScheduleRow();
    void removeScheduleRow();
    void generateSchedule();
    /// Shows the entry `number` of the kind; false (nothing shown) when there is none.
    bool showEntry(const QString &number);

private:
    void buildControls();
    QWidget *buildSchedulePage(QWidget *parent);
    bool openHeader(const QString &where, const QVariantList &values, const QString &order);
    void showFirst();
    void readDetails();
    void setUpLineRules();
    void setUpScheduleRules();
    void putAccountOnLine(const QString &code);
    void showStamps();
    void applyAmountMask();
    void writeApproval(const QString &by, const QString &on);
    bool isNewEntry() const;
    bool isApproved() const;
    bool postDetails();
    bool untouchedNewEntry() const;
    QString headerText(const char *name) const;

    quelt::EntryKind m_kind;
    qdb::Dataset m_header;
    qdb::Dataset m_lines;
    qdb::Dataset m_schedule;
    qdb::Dataset m_currencies;
    QStringList m_departments;
    int m_lineCounter = 0;
    QString m_numberBeforeNew;
    QVariantList m_newEntryValues;

    QLabel *m_title = nullptr;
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
    QPushButton *m_addLineButton = nullptr;
    QPushButton *m_removeLineButton = nullptr;
    StripedGrid *m_lineGrid = nullptr;
    QPushButton *m_addScheduleButton = nullptr;
    QPushButton *m_removeScheduleButton = nullptr;
    QPushButton *m_generateButton = nullptr;
    StripedGrid *m_scheduleGrid = nullptr;
};
