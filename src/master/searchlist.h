#pragma once

// What the lists of the search dialogs share: a row picked by a double
// click or by any character key typed in the list (Enter included; moving
// keys move), and the bounds of a date range as conditions.
//
//   quelt::pickFrom(grid, [this] { pickCurrent(); });
//   quelt::addDateConditions(sql, values, *m_dates, QStringLiteral("acct_date"));
//   quelt::addKeywordConditions(sql, values, keyword, {"acct_ip", "acct_name", "acct_no"});

#include <QString>
#include <QVariantList>

#include <functional>
#include <initializer_list>

class DateRangeField;
namespace qui {
class DBGrid;
}

namespace quelt {

void pickFrom(qui::DBGrid *grid, const std::function<void()> &pick);

/// addRange() (common/documentfilter.h) over the dates of `dates`.
void addDateConditions(QString &sql, QVariantList &values, const DateRangeField &dates, const QString &column);

/// " and (<c1> like ? escape '!' or ...)": `keyword` found as typed in any
/// of `columns` (an empty keyword matches every row).
void addKeywordConditions(QString &sql, QVariantList &values, const QString &keyword,
                          std::initializer_list<const char *> columns);

} // namespace quelt
