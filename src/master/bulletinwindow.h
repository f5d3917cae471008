#pragma once

// Bulletins ("公告設定", program code B05): notices to a department, valid
// until a date and approved by a flag. A new bulletin is numbered Taiwanese
// year + month of its date + a six-digit sequence per prefix.

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

#include "platform/db/dataset.h"
#include "platform/ui/calendar.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

namespace quelt {

/// The numbering prefix of a bulletin date "yyyy/mm/dd": Taiwanese year
/// (year - 1911) + two-digit month, "11305" for 2024/05/17; empty when the
/// text is no such date.
QString bulletinPrefix(const QString &date);

/// The next bulletin number for a date: the prefix + one more than the
/// highest six-digit sequence among the company's numbers that start with
/// that prefix (and among `pending`, numbers given but not yet saved).
QString nextBulletinNumber(qdb::Connection &connection, const QString &comp, const QString &date,
                           const QStringList &pending = {});
/// The same from a numbering prefix ("11305").
QString nextBulletinNumberFor(qdb::Connection &connection, const QString &comp, const QString &prefix,
                              const QStringList &pending = {});

} // namespace quelt

class BulletinWindow : public RecordWindow {
public:
    explicit BulletinWindow(QWidget *owner = nullptr);

    /// The company's bulletins, newest first, edited in memory until "存檔".
    qdb::Dataset &bulletins() { return m_bulletins; }
    QComboBox *recipientFilter() const { return m_recipientFilter; }
    QPushButton *filterButton() const { return m_filterButton; }         // "查詢"
    QPushButton *showAllButton() const { return m_showAllButton; }       // "重新載入全部"
    QPushButton *validUntilButton() const { return m_validUntilButton; } // "日期" of bo_date1
    qui::DBComboBox *recipientBox() const { return m_recipientBox; }
    qui::MonthCalendar *calendar() const { return m_calendar; }

    /// The date a new bulletin takes: today, or the last day picked.
    QDate calendarDate() const { return m_calendarDate; }

    /// Gives the current bulletin the next number for its date.
    void assignNextNumber();
    /// "查詢": the approved bulletins of the chosen recipient.
    void filterByRecipient();
    /// "重新載入全部": every bulletin of the company.
    void showAll();
    /// "日期": shows the calendar for `bo_date` or `bo_date1`.
    void showCalendarFor(const QString &field);
    /// A day chosen in the calendar goes into the field it was opened for.
    void applyPickedDate(const QDate &date);

    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;
    void search(const QString &text) override;

private:
    void openBulletins(const QString &sql, const QVariantList &params);
    QStringList listNumbers(int except = 0) const;

    qdb::Dataset m_bulletins;
    qdb::Dataset m_departments;

    QLabel *m_title;
    QComboBox *m_recipientFilter;
    QPushButton *m_filterButton;
    QPushButton *m_showAllButton;
    StripedGrid *m_list;
    QTabWidget *m_pages;
    qui::DBEdit *m_numberEdit; // read-only
    qui::DBEdit *m_dateEdit;
    QPushButton *m_dateButton;
    qui::DBEdit *m_validUntilEdit;
    QPushButton *m_validUntilButton;
    qui::DBComboBox *m_recipientBox;
    qui::DBComboBox *m_approvedBox;
    qui::DBEdit *m_subjectEdit;
    qui::DBMemo *m_contentEdit;
    qui::MonthCalendar *m_calendar;

    QSet<QString> m_given; // numbers this window gave to new bulletins
    QDate m_calendarDate;
    QString m_calendarField;
};
