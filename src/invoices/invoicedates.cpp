/*
 * Converts between "yyyy/mm/dd" dates, Taiwanese years (the Gregorian year minus 1911) and the
 * two-month invoice periods. Two private parsers accept only their exact formats, and every public
 * function builds on them.
 */
#include "invoices/invoicedates.h"

#include <QDate>

namespace quelt {
namespace {

constexpr int TaiwanYearOffset = 1911;

QDate parseIsoDate(const QString &date)
{
    // Only the fixed shape is accepted: ten characters with slashes at positions 4 and 7. QDate
    // then rejects days that do not exist, such as 2008/02/30.
    const QString text = date.trimmed();
    if (text.size() != 10 || text.at(4) != QLatin1Char('/') || text.at(7) != QLatin1Char('/'))
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
}

QDate parseRegisterDate(const QString &text)
{
    if (text.size() != 9 || text.at(3) != QLatin1Char('/') || text.at(6) != QLatin1Char('/'))
        return {};
    QString yearText = text.left(3);
    // Blanks in the year become zeros where they stand, so " 97" reads as "097", which is 97.
    yearText.replace(QLatin1Char(' '), QLatin1Char('0'));
    bool yearOk = false, monthOk = false, dayOk = false;
    const int year = yearText.toInt(&yearOk);
    const int month = text.mid(4, 2).toInt(&monthOk);
    const int day = text.mid(7, 2).toInt(&dayOk);
    if (!yearOk || !monthOk || !dayOk || year < 1)
        return {};
    const QString digits = yearText + text.mid(4, 2) + text.mid(7, 2);
    // toInt accepts signs and blanks, as in " 7" for a month. This check lets through digits only.
    for (const QChar c : digits)
        if (!c.isDigit())
            return {};
    // An impossible month or day gives an invalid QDate, which callers treat as no date. For
    // example, 097/07/15 gives 2008-07-15.
    return QDate(year + TaiwanYearOffset, month, day);
}

} // namespace

QStringList invoicePeriodNames()
{
    return {QStringLiteral("01-02"), QStringLiteral("03-04"), QStringLiteral("05-06"),
            QStringLiteral("07-08"), QStringLiteral("09-10"), QStringLiteral("11-12")};
}

QString invoicePeriod(int month)
{
    if (month < 1 || month > 12)
        return {};
    // Worked example: month 4 is even, so the period starts at 3 and this returns "03"; month 11
    // stays "11".
    const int first = month % 2 == 1 ? month : month - 1;
    return QStringLiteral("%1").arg(first, 2, 10, QLatin1Char('0'));
}

QString invoicePeriodName(int month)
{
    if (month < 1 || month > 12)
        return {};
    // (month - 1) / 2 maps the months two by two onto the six names: month 4 gives index 1, which
    // is "03-04".
    return invoicePeriodNames().at((month - 1) / 2);
}

bool invoiceYearMonth(const QString &date, QString *year, QString *month)
{
    const QDate d = parseIsoDate(date);
    // Both outputs are cleared on failure so that no stale period survives, and null pointers are
    // allowed for outputs the caller does not need.
    if (!d.isValid()) {
        if (year)
            year->clear();
        if (month)
            month->clear();
        return false;
    }
    if (year)
        *year = QString::number(d.year() - TaiwanYearOffset);
    if (month)
        *month = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
    return true;
}

QString registerDate(const QString &date)
{
    const QDate d = parseIsoDate(date);
    // Years up to 1911 have no positive Taiwanese year, so they give empty text. 2008 gives 97,
    // zero-filled to "097".
    if (!d.isValid() || d.year() <= TaiwanYearOffset)
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(d.year() - TaiwanYearOffset, 3, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString dateFromRegister(const QString &registerText)
{
    const QDate d = parseRegisterDate(registerText);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

bool isRegisterDate(const QString &registerText)
{
    return parseRegisterDate(registerText).isValid();
}

} // namespace quelt
