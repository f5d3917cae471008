#pragma once

#include <QString>
#include <QVariant>

namespace qdb {

/// Orders texts by code point, which is the byte order of their UTF-8 form
/// and so the order both engines sort in (C collation, SQLite BINARY).
int compareText(const QString &a, const QString &b);

/// True for a value held as a number (not a text that looks like one).
bool isNumeric(const QVariant &v);

/// A number from any value: numbers as they are, texts read without
/// thousands separators; `ok` false (and 0) when it is no number, NaN and
/// infinity included.
double toNumber(const QVariant &v, bool *ok = nullptr);

/// Orders two values as the client-side sort does: nulls first (an empty
/// text counts as null unless `numeric`), numbers numerically (always when
/// `numeric`), texts by code point.
int compareValues(const QVariant &a, const QVariant &b, bool numeric);

/// LIKE matching without regard to case: '%' and '*' any run, '_' one
/// character. Both sides must already be case-folded.
bool likeMatch(const QString &text, const QString &pattern);

} // namespace qdb
