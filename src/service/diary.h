#pragma once

// The appointment diary without a widget: the views of `schedule` the
// diary window and the home page's reminder read. Dates are "yyyy/mm/dd"
// texts compared in byte order; the opening view and the reminder show the
// user's own appointments, the other views every user's of the company.

#include <QDate>
#include <QString>

#include "common/result.h"
#include "platform/db/dataset.h"

namespace quelt::diary {

/// The appointments of `comp` on `date`: the user's own when `user` is
/// given (the opening view), else every user's (a day chosen in the
/// calendar); in stored order.
Result openDay(qdb::Dataset &appointments, const QString &comp, const QString &date, const QString &user = {});
/// From `today` to `today` + `days` (both included, across month and year
/// ends), every user's, by date and time.
Result openAhead(qdb::Dataset &appointments, const QString &comp, const QDate &today, int days);
/// Every user's appointments whose date, title or party holds `text` as
/// typed, by date and time.
Result search(qdb::Dataset &appointments, const QString &comp, const QString &text);
/// The user's appointments marked for reminding ("Y") from `today` on, by
/// date and time (the home page's reminder).
Result openReminders(qdb::Dataset &appointments, const QString &comp, const QString &user, const QDate &today);

/// The save check of the current appointment: "標題不可以為空!".
Result checkSave(const qdb::Dataset &appointments);

} // namespace quelt::diary
