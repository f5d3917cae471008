#pragma once

// The cash book "現金簿" (Name "flist4F", FR04): the voucher lines of the
// cash account 1101 and its detail accounts in a date range, read from
// `fincd` directly, with the cash balance before the range. The layout
// rep/flist4.frf prints that opening once and a running cash balance.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// The parent account of cash.
inline const QString kCashAccount = QStringLiteral("1101");

/// Filters "cda" and "cdb" (dates, today; a blank one sets no bound). The
/// run answers "tcash1", local debits less credits of every cash line
/// before the from-date ("0" before a blank one), and gives each row
/// `cash_balance`, the running balance from that opening, by date, number
/// and line.
ReportDefinition cashBookDefinition();

} // namespace quelt

class CashBookReport final : public ReportWindow {
public:
    explicit CashBookReport(QWidget *owner = nullptr);
};
