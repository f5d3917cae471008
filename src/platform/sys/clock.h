#pragma once

// The wall clock as the program reads it: today's date for new documents and
// the time of the login record. Tests fix it to a moment of their choice.

#include <QDate>
#include <QDateTime>

namespace qsys {

QDateTime now();
QDate today();

/// Makes now() answer `moment` until clearFixedNow().
void setFixedNow(const QDateTime &moment);
void clearFixedNow();

/// Date as stored and shown: "yyyy/MM/dd".
QString dateText(const QDate &date);
/// Time of day in the long time format: "HH:mm:ss".
QString timeText(const QTime &time);

} // namespace qsys
