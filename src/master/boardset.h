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
#include "shell/base.h"
#include "shell/frmcolordbgrid.h"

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

class Tboardset : public Tbase {
public:
    explicit Tboardset(QWidget *owner = nullptr);

    qdb::Dataset boardQuery;    // the company's bulletins, newest first, cached updates
    qdb::Dataset boardQuery1;   // numbering
    qdb::Dataset partQuery;     // departments

    QLabel *Label1;                      // title
    QComboBox *ComboBox1;                // "受文者" of the department query
    QPushButton *Button3;                // "查詢"
    QPushButton *Button4;                // "重新載入全部"
    TfrmColorDBGrid *TfrmColorDBGrid1;   // the list
    QTabWidget *PageControl1;            // "內容"
    qui::DBEdit *DBEdit6;                // bo_no, read-only
    qui::DBEdit *DBEdit1;                // bo_date
    QPushButton *Button6;                // "日期" of bo_date
    qui::DBEdit *DBEdit2;                // bo_date1
    QPushButton *Button1;                // "日期" of bo_date1
    qui::DBComboBox *DBComboBox2;        // bo_att
    qui::DBComboBox *DBComboBox1;        // bo_check
    qui::DBEdit *DBEdit4;                // bo_title
    qui::DBMemo *DBRichEdit;             // bo_memo
    qui::MonthCalendar *MonthCalendar1;

    /// The date a new bulletin takes: today, or the last day picked.
    QDate calendarDate() const { return m_calendarDate; }

    void FormCreate();
    void CheckBtnState();
    void calnonum();
    void Button3Click();
    void Button4Click();
    /// "日期": shows the calendar for `bo_date` or `bo_date1`.
    void showCalendarFor(const QString &field);
    /// A day chosen in the calendar (its double click).
    void MonthCalendar1DblClick(const QDate &date);

    void toolbarsbinsertClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbpriorClick() override;
    void toolbarsbnextClick() override;
    void toolbarSpeedButton10Click() override;

private:
    void openBoard(const QString &sql, const QVariantList &params);
    /// Gives the next free number to new bulletins whose number was taken
    /// meanwhile (by another user's save).
    void renumberTaken();
    QStringList listNumbers(int except = 0) const;

    QSet<QString> m_given;   // numbers this window gave to new bulletins

    QDate m_calendarDate;
    QString m_calendarField;
};
