#pragma once

// "任務回報" (Name "active1_F", C09): the tasks of marketing activities,
// opening on the user's own; the filter bar's "搜尋" lists every task of
// the company that passes its filters. The responsible user writes the
// state, the reply date and the task content; the task's activity and its
// files are shown read-only, and a file can be opened. "存檔" needs the
// shown activity's period to be sound, so a task whose activity is gone
// cannot be saved.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "platform/db/dataset.h"
#include "platform/ui/calendar.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class TaskReportWindow final : public RecordWindow {
public:
    explicit TaskReportWindow(QWidget *owner = nullptr);

    qdb::Dataset &tasks() { return m_tasks; }
    qdb::Dataset &activity() { return m_activity; }
    qdb::Dataset &files() { return m_files; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QLineEdit *fromEdit() const { return m_fromEdit; }
    QLineEdit *toEdit() const { return m_toEdit; }
    QLineEdit *customerEdit() const { return m_customerEdit; }
    QComboBox *personBox() const { return m_personBox; }
    QComboBox *kindBox() const { return m_kindBox; }
    QPushButton *filterButton() const { return m_filterButton; }
    QPushButton *openFileButton() const { return m_openFile; }
    qui::DBComboBox *stateBox() const { return m_stateBox; }
    qui::DBEdit *replyDateEdit() const { return m_replyDateEdit; }
    qui::DBMemo *contentEdit() const { return m_contentEdit; }
    qui::MonthCalendar *calendar() const { return m_calendar; }

    /// The filter bar's "搜尋".
    void searchTasks();
    /// "瀏覽": a customer's number into the filter.
    void pickCustomer();
    void openFile();

    void save() override;
    void search(const QString &text) override;
    void updateActions() override;

private:
    void showTask();

    qdb::Dataset m_tasks, m_activity, m_files;
    StripedGrid *m_list, *m_fileList;
    QTabWidget *m_pages;
    QLineEdit *m_fromEdit, *m_toEdit, *m_customerEdit;
    QComboBox *m_personBox, *m_kindBox;
    QPushButton *m_filterButton, *m_browseButton, *m_openFile, *m_replyDateButton;
    qui::DBComboBox *m_stateBox;
    qui::DBEdit *m_replyDateEdit;
    qui::DBMemo *m_contentEdit;
    qui::MonthCalendar *m_calendar;
};
