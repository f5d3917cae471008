#pragma once

// Entertainment expenses without a widget: the records of `social`, their
// numbers ("S" + Taiwanese year + month + day + a daily sequence of two
// digits per company, widening past 99), the lookup's search, the party
// check of a save and the totals of a record and of a list.

#include <QString>
#include <QStringList>

#include "common/numbering.h"
#include "common/result.h"
#include "platform/db/dataset.h"

namespace quelt::expense {

/// "S" + Taiwanese year + two-digit month + two-digit day of a date
/// "yyyy/mm/dd" ("S950215" for 2006/02/15, "S1000101" for 2011/01/01);
/// empty when it is no date.
QString numberStem(const QString &date);
/// Where the numbers live: `social`.`soc_no` of one company.
NumberSource numberSource(const QString &comp);
/// The number a record dated `date` takes; numbers in `reserved` (given to
/// records not yet saved) count as taken. Refused with "日期格式錯誤" for no
/// date.
Expected<QString> nextNumber(qdb::Connection &connection, const QString &comp, const QString &date,
                             const QStringList &reserved = {});

/// The company's records, highest number first.
Result openExpenses(qdb::Dataset &expenses, const QString &comp);
/// The lookup: the company's records whose date, party name, number or
/// contact holds `text` as typed, highest number first.
Result search(qdb::Dataset &expenses, const QString &comp, const QString &text);

/// The check of a save: refused with "對象不可以為空!" when the party's
/// number or name is empty.
Result checkParty(const QString &number, const QString &name);

/// The four amounts of the current record summed, an empty one as 0, not
/// rounded.
double recordTotal(const qdb::Dataset &expenses);
/// `soc_total` of every row, each rounded to a whole number (halves to the
/// even neighbour) and summed as an integer; 0 for no row.
qint64 listTotal(const qdb::Dataset &rows);

} // namespace quelt::expense
