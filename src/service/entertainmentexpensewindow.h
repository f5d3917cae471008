#pragma once

// "應酬支出管理" (Name "social", C05): the company's entertainment expenses,
// newest number first, each with the party entertained, its category and
// nature, four expense lines and their total, and the salesperson. A new
// record is numbered by its date; a date typed or chosen in the calendar
// renumbers the record, a saved one too (it is still written over its
// stored row). Every number given here is claimed again at "存檔", so one
// taken meanwhile becomes the next free number of its day. A stored record
// is saved or deleted only while it is stored as this window read it (its
// total is worked out from the amounts shown); else nothing is written and
// the window shows what is stored. The rules are in entertainmentexpenses.h.

#include <QDate>
#include <QHash>
#include <QPushButton>
#include <QSet>

#include <optional>
#include <set>

#include "common/result.h"
#include "master/listrules.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"

class DateField;

class EntertainmentExpenseWindow final : public RecordWindow {
public:
    explicit EntertainmentExpenseWindow(QWidget *owner = nullptr);

    qdb::Dataset &expenses() { return m_expenses; }
    qui::DBEdit *edit(const QString &field) const { return m_edits.value(field); }
    DateField *dateField() const { return m_dateField; }
    /// "日期": shows the calendar.
    QPushButton *dateButton() const;
    QPushButton *browseButton() const { return m_browseButton; }
    QPushButton *partyButton() const { return m_partyButton; }
    QPushButton *addressButton() const { return m_addressButton; }
    qui::DBComboBox *userBox() const { return m_userBox; }
    qui::DBComboBox *categoryBox() const { return m_categoryBox; }
    qui::DBComboBox *natureBox() const { return m_natureBox; }

    /// "瀏覽": the lookup ("socrec"), then the record picked there.
    void browse();
    /// Moves to a record by number; nothing moves when none has it.
    void showNumber(const QString &number);
    /// "載入客戶": the customer's number, short name, contact, address and
    /// telephone.
    void takeParty();
    /// The address wizard's address.
    void takeAddress();
    /// A date taken in the date box (typed and checked, or chosen): the
    /// record's date, and its number when the day differs from the number's.
    void applyDate(const QString &date, bool chosen);

    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;
    void updateActions() override;

private:
    QString field(const char *name) const;
    void setField(const char *name, const QString &value);
    /// Numbers given to records not yet saved, but the current one's.
    QStringList reservedNumbers() const;
    void renumber();
    void reopen(const QString &number);
    /// The rows as read: the stored number of each, none changed yet.
    void rememberShown();
    quelt::Result holdCurrentAsShown(qdb::Connection &db);
    quelt::Result holdChangedAsShown(qdb::Connection &db);

    qdb::Dataset m_expenses;
    quelt::StoredKeys m_storedNumbers{m_expenses, QStringLiteral("soc_no")};
    std::set<qdb::Bookmark> m_changedRows; // stored or new rows changed since read
    QHash<QString, qui::DBEdit *> m_edits;
    DateField *m_dateField;
    qui::DBComboBox *m_userBox;
    qui::DBComboBox *m_categoryBox;
    qui::DBComboBox *m_natureBox;
    qui::DBMemo *m_memoEdit;
    QPushButton *m_browseButton;
    QPushButton *m_partyButton;
    QPushButton *m_addressButton;
    QSet<QString> m_given; // numbers given here and not saved yet
    QDate m_calendarDate;  // the day a new record takes
};
