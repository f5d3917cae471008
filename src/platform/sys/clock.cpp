/*
 * A function-local static QDateTime holds the fixed moment. now() returns it while it is valid and
 * the system clock otherwise, so an invalid QDateTime means the clock is not fixed.
 */
#include "platform/sys/clock.h"

namespace qsys {
namespace {

QDateTime &fixedNow()
{
    static QDateTime moment;
    return moment;
}

} // namespace

QDateTime now()
{
    return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setFixedNow(const QDateTime &moment)
{
    fixedNow() = moment;
}

void clearFixedNow()
{
    fixedNow() = QDateTime();
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

QString timeText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace qsys
