#pragma once

// "財務過帳" (Name "fin_posF", AC05): a month field with "日曆", "查詢"
// showing the month's posted rows and "開始過帳" posting the month
// (quelt::postMonth) and showing what it wrote. The toolbar's editing
// buttons stay off.

#include <QPushButton>

#include "platform/db/dataset.h"
#include "platform/ui/calendar.h"
#include "platform/ui/mask.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class MonthlyPostingWindow final : public RecordWindow {
public:
    explicit MonthlyPostingWindow(QWidget *owner = nullptr);
    ~MonthlyPostingWindow() override;

    qui::MaskEdit *monthEdit() const { return m_monthEdit; }
    QPushButton *queryButton() const { return m_queryButton; }
    QPushButton *postButton() const { return m_postButton; }
    qdb::Dataset &rows() { return m_rows; }

    /// "查詢": the month's "過帳" rows in account order.
    void showMonth();
    /// "開始過帳": posts the month; a refusal is shown ("資料錯誤"). The
    /// posting rewrites the month's sums, under the save right.
    void postMonth();
    void updateActions() override;

private:
    qui::MaskEdit *m_monthEdit;
    qui::MonthCalendar *m_calendar;
    QPushButton *m_queryButton;
    QPushButton *m_postButton = nullptr;
    StripedGrid *m_list;
    qdb::Dataset m_rows;
};
