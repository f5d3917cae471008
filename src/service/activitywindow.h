#pragma once

// "活動管理" (Name "active_F", C08): the company's marketing activities,
// each with its period, customer and contact, the tasks assigned to users
// ("任務分配") and attached files ("相關文檔"). A new activity is numbered
// by its creation date and claims its number at "存檔", which needs an end
// date not before the start date; "刪除" deletes at once without a
// question and leaves the tasks and files. Tasks and files have their own
// "存檔": a task without a responsible person goes when it is posted. Files
// or tasks are saved only while stored as this window read them; else
// nothing is written and the stored list is shown.

#include <QComboBox>
#include <QHash>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

#include "common/result.h"
#include "platform/db/dataset.h"
#include "platform/ui/calendar.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

namespace quelt::activity {

/// "選取檔案": copies a chosen file into the documents folder (made when
/// missing); done with the bare name to store, refused with
/// "檔案複製失敗!" when the copy fails.
Expected<QString> copyAttachment(const QString &source);
/// "開啟檔案": opens a file of the documents folder with the desktop's
/// handler; a missing one gives "檔案不存在!" (caption "開啟失敗").
void openAttachment(const QString &name);

} // namespace quelt::activity

class ActivityWindow final : public RecordWindow {
public:
    explicit ActivityWindow(QWidget *owner = nullptr);

    qdb::Dataset &activities() { return m_activities; }
    qdb::Dataset &files() { return m_files; }
    qdb::Dataset &tasks() { return m_tasks; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    qui::DBGrid *fileGrid() const { return m_fileList->grid(); }
    qui::DBGrid *taskGrid() const { return m_taskList->grid(); }
    qui::DBEdit *edit(const QString &field) const { return m_edits.value(field); }
    QTabWidget *pages() const { return m_pages; }
    qui::MonthCalendar *calendar() const { return m_calendar; }
    /// "日期" beside "啟始日期" (act_from) or "截止日期" (act_to).
    QPushButton *dateButton(const QString &field) const { return m_dateButtons.value(field); }
    QPushButton *partyButton() const { return m_partyButton; }
    QPushButton *addressButton() const { return m_addressButton; }
    QPushButton *fileAddButton() const { return m_fileAdd; }
    QPushButton *fileDeleteButton() const { return m_fileDelete; }
    QPushButton *fileSaveButton() const { return m_fileSave; }
    QPushButton *selectFileButton() const { return m_selectFile; }
    QPushButton *openFileButton() const { return m_openFile; }
    QPushButton *taskAddButton() const { return m_taskAdd; }
    QPushButton *taskDeleteButton() const { return m_taskDelete; }
    QPushButton *taskSaveButton() const { return m_taskSave; }

    /// "選取": the customer's number, name, telephone, place and contact.
    void takeParty();
    /// The address wizard's address as the place.
    void takeAddress();
    /// A day chosen in the calendar goes into the field it was shown for.
    void applyPickedDate(const QDate &date);
    void selectFile();
    void openFile();
    void addTask();
    void saveTasks();
    void saveFiles();

    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;
    void search(const QString &text) override;

private:
    void showActivity();
    void setField(const QString &name, const QString &value);
    void fillTaskColumns();
    QStringList givenNumbers() const;
    /// Writes the pending changes of the files or tasks in one transaction,
    /// only while stored as read (a stored activity's while it is stored);
    /// else refused, and the list is read again by `read`. False when refused.
    bool writeList(qdb::Dataset &list, quelt::Result (*read)(qdb::Dataset &, const QString &, const QString &));

    qdb::Dataset m_activities, m_files, m_tasks;
    StripedGrid *m_list, *m_fileList, *m_taskList;
    QTabWidget *m_pages;
    QHash<QString, qui::DBEdit *> m_edits;
    QHash<QString, QPushButton *> m_dateButtons;
    qui::DBMemo *m_memoEdit;
    qui::DBComboBox *m_stateBox;
    qui::MonthCalendar *m_calendar;
    QPushButton *m_partyButton, *m_addressButton;
    QPushButton *m_fileAdd, *m_fileDelete, *m_fileSave, *m_selectFile, *m_openFile;
    QPushButton *m_taskAdd, *m_taskDelete, *m_taskSave;
    QStringList m_userNames, m_taskKinds;
    QSet<QString> m_given; // numbers given to activities not yet saved
    QDate m_calendarDate;
    QString m_calendarField;
};
