#pragma once

// Taiwanese years and the two-month invoice periods, in one place for the
// number rolls, the invoice dialog and the invoice register.
//
//   rolls and the invoice dialog: the year as a plain number ("97", "113")
//                                 and the period by its first month ("03");
//   the register:                 dates as "yyy/mm/dd" ("097/07/15").

#include <QString>
#include <QStringList>

namespace quelt {

/// The six period names of the rolls dialog, "01-02" .. "11-12".
QStringList invoicePeriodNames();

/// The first month of the period that holds `month` (1..12) as two digits:
/// odd months stand for themselves, even ones for the month before
/// ("01" for 1 and 2, "11" for 11 and 12); empty outside 1..12.
QString invoicePeriod(int month);
/// The period's name for `month` ("03-04" for 3 and 4); empty outside 1..12.
QString invoicePeriodName(int month);

/// The Taiwanese year and the month of a "yyyy/mm/dd" date: year without
/// zero fill ("97" for 2008), month as two digits ("04"). False, with both
/// left empty, when the text is no such date.
bool invoiceYearMonth(const QString &date, QString *year, QString *month);

/// A "yyyy/mm/dd" date as register text "yyy/mm/dd" with a zero-filled
/// year (2008/07/15 gives "097/07/15"); empty when it is no date.
QString registerDate(const QString &date);
/// Register text "yyy/mm/dd" back to "yyyy/mm/dd" (097/07/01 gives
/// 2008/07/01); empty when the text is no real date.
QString dateFromRegister(const QString &registerText);
/// True when the text is a real day written "yyy/mm/dd" (blanks in the
/// year count as zeros, "97 /07/01" reads as 097/07/01).
bool isRegisterDate(const QString &registerText);

} // namespace quelt
