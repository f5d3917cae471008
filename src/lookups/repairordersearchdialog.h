#pragma once

// The repair-order search ("單據查詢", Name "shrec3"): lists the company's
// repair orders (`service_m`) of a date range, highest number first, whose
// customer number or name, product number, serial number, order number,
// telephone, invoice number or contact holds the keyword (anywhere, without
// regard to case, "%", "_" and quotes taken literally). A double click or
// a key pressed in the list picks the current order.
//
//   const RepairOrderSearch found = RepairOrderSearchDialog::run(this);
//   if (found.picked) showOrder(found.number);

#include <QLabel>
#include <QPushButton>

#include "master/daterangefield.h"
#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

/// The number of the repair order last saved; the repair-order editor
/// writes it and finds that order again by it. The search never writes it.
extern QString shrec3_ser_no;

struct RepairOrderSearch {
    bool picked = false; ///< a row of a non-empty list was picked ("OK")
    QString number;      ///< the picked order's ser_no
};

class RepairOrderSearchDialog final : public SearchDialog {
public:
    explicit RepairOrderSearchDialog(QWidget *owner = nullptr);

    /// Shows a search modally and hands back its outcome.
    static RepairOrderSearch run(QWidget *owner);

    qdb::Dataset &orders() { return m_orders; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    DateRangeField *dates() const { return m_dates; }
    qui::MaskEdit *dateFromEdit() const { return m_dates->from()->edit(); }
    qui::MaskEdit *dateToEdit() const { return m_dates->to()->edit(); }
    QPushButton *dateFromButton() const { return m_dates->from()->calendarButton(); }
    QPushButton *dateToButton() const { return m_dates->to()->calendarButton(); }
    QLabel *hint() const { return m_hint; }
    qui::MonthCalendar *calendar() const { return m_dates->calendar(); }

    /// "搜尋": the date range and the keyword in the eight columns.
    void search(const QString &keyword) override;
    /// A double click or a key in the list: picks the current row when the
    /// list holds one, and closes.
    void pickCurrent();
    /// "離開": closes without a pick.
    void leave() override;
    /// "日曆": the calendar for the date-from (true) or date-to box.
    void showCalendar(bool forDateFrom);

    const RepairOrderSearch &outcome() const { return m_outcome; }

protected:
    void reject() override;

private:
    qdb::Dataset m_orders;
    DateRangeField *m_dates;
    QLabel *m_hint;
    StripedGrid *m_list;
    RepairOrderSearch m_outcome;
};
