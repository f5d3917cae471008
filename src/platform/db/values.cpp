/*
 * Gives the ordering, number reading and LIKE matching that the client side applies to values.
 * compareValues puts nulls first, then compares numbers through isNumeric and toNumber, and
 * otherwise compares texts through compareText. compareText ranks UTF-16 units by code point via
 * codePointRank. likeMatch stands on its own and expects both strings already case-folded.
 */
#include "platform/db/values.h"

#include <cmath>

namespace qdb {

namespace {

// UTF-16 units ordered as code points: surrogates (supplementary planes)
// sort after U+E000..U+FFFF.
inline ushort codePointRank(ushort u)
{
    // Units 0xE000..0xFFFF move down to 0xD800..0xF7FF and surrogates move up to 0xF800..0xFFFF.
    // For example, U+FFFF (rank 0xF7FF) sorts before the surrogate 0xD83D (rank 0xF83D), as its
    // code point is lower.
    if (u >= 0xE000)
        return u - 0x800;
    if (u >= 0xD800)
        return u + 0x2000;
    return u;
}

} // namespace

int compareText(const QString &a, const QString &b)
{
    const int n = std::min(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (int i = 0; i < n; ++i) {
        const ushort ua = pa[i].unicode();
        const ushort ub = pb[i].unicode();
        if (ua != ub)
            return codePointRank(ua) < codePointRank(ub) ? -1 : 1;
    }
    // When the texts are equal up to the shorter length, the shorter text sorts first, so "ab" <
    // "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

double toNumber(const QVariant &v, bool *ok)
{
    if (v.isNull()) {
        if (ok)
            *ok = false;
        return 0;
    }
    // NaN and infinity are no numbers: a stored or typed one reads as none.
    if (isNumeric(v)) {
        const double d = v.toDouble();
        const bool finite = std::isfinite(d);
        if (ok)
            *ok = finite;
        return finite ? d : 0;
    }
    QString text = v.toString().trimmed();
    // Every comma is dropped, so " 1,234.5 " reads as 1234.5.
    text.remove(QLatin1Char(','));
    bool good = false;
    const double d = text.toDouble(&good);
    good = good && std::isfinite(d);
    if (ok)
        *ok = good;
    return good ? d : 0;
}

int compareValues(const QVariant &a, const QVariant &b, bool numeric)
{
    // texts are compared in place: converting each to a QString copy costs
    // more than the comparison when 100,000 rows are sorted
    const QString *ta = a.typeId() == QMetaType::QString ? static_cast<const QString *>(a.constData()) : nullptr;
    const QString *tb = b.typeId() == QMetaType::QString ? static_cast<const QString *>(b.constData()) : nullptr;
    const bool an = a.isNull() || (!numeric && ta && ta->isEmpty());
    const bool bn = b.isNull() || (!numeric && tb && tb->isEmpty());
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // With `numeric`, a text that reads as no number counts as 0 through toNumber, so "abc"
    // compares equal to 0 and below 5.
    if (numeric || (isNumeric(a) && isNumeric(b))) {
        const double x = toNumber(a);
        const double y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta && tb)
        return compareText(*ta, *tb);
    // Mixed kinds compare as texts: the number 10 against the text "9" compares "10" with "9" and
    // comes first.
    return compareText(a.toString(), b.toString());
}

bool likeMatch(const QString &text, const QString &pattern)
{
    // Iterative wildcard match with back-tracking to the last run.
    int t = 0, p = 0, starP = -1, starT = 0;
    const int tn = text.size(), pn = pattern.size();
    // Example: "abc" against "a%c" matches 'a', records the star at p=1 and fails 'b' against 'c'.
    // It then retries with the star taking "b" and matches 'c'.
    while (t < tn) {
        if (p < pn && (pattern.at(p) == QLatin1Char('%') || pattern.at(p) == QLatin1Char('*'))) {
            starP = p++;
            starT = t;
        } else if (p < pn && (pattern.at(p) == QLatin1Char('_') || pattern.at(p) == text.at(t))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Stars left at the pattern's end match the empty rest, so "" matches "%" but not "_".
    while (p < pn && (pattern.at(p) == QLatin1Char('%') || pattern.at(p) == QLatin1Char('*')))
        ++p;
    return p == pn;
}

} // namespace qdb
