#pragma once

// "約會行程" (Name "schudle", C04): the users' appointments. It opens on the
// user's own appointments of today; a day double-clicked in the calendar,
// the look-ahead buttons and the toolbar's search show every user's of the
// company. "新增" dates a new appointment by the calendar, "存檔" writes
// the list (a title required), "刪除" deletes at once without a question,
// "取消" drops every unsaved change. The views are in diary.h.

#include <QCalendarWidget>
#include <QPushButton>

#include "common/result.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class DiaryWindow final : public RecordWindow {
public:
    explicit DiaryWindow(QWidget *owner = nullptr);

    qdb::Dataset &appointments() { return m_appointments; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QCalendarWidget *calendar() const { return m_calendar; }
    /// "最近七日內", "最近15日內", "最近30日內".
    QPushButton *aheadButton(int days) const;
    QPushButton *newButton() const { return m_newButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *partyButton() const { return m_partyButton; }
    QPushButton *addressButton() const { return m_addressButton; }
    qui::DBEdit *edit(const QString &field) const { return m_edits.value(field); }

    /// A day double-clicked in the calendar: every user's appointments of it.
    void showDay(const QDate &date);
    /// From today to today + `days`.
    void showAhead(int days);
    /// "從客戶資料載入": party, telephone, contact and place of a customer.
    void takeParty();
    /// The address wizard's address as the place.
    void takeAddress();

    void deleteRecord() override;
    void save() override;
    void search(const QString &text) override;

private:
    void showOpened(const quelt::Result &opened);
    void setField(const char *name, const QString &value);

    qdb::Dataset m_appointments;
    StripedGrid *m_list;
    QCalendarWidget *m_calendar;
    QHash<int, QPushButton *> m_aheadButtons;
    QHash<QString, qui::DBEdit *> m_edits;
    qui::DBComboBox *m_remindBox;
    qui::DBMemo *m_memoEdit;
    QPushButton *m_newButton, *m_saveButton, *m_deleteButton, *m_cancelButton, *m_partyButton, *m_addressButton;
};
