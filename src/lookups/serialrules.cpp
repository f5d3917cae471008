/*
 * Keeps the rules for serials by document kind, plus two reads of stock_itemsn. Each kind test
 * compares the kind with a fixed list of words. A transfer's kind must go through serialStoredKind
 * before serialMovement, which knows only "轉貨出倉".
 */
#include "lookups/serialrules.h"

#include <QVariant>

#include "platform/db/connection.h"

namespace quelt {

namespace {

// The match is exact and checks each listed word in turn.
bool isOneOf(const QString &kind, std::initializer_list<const char16_t *> kinds)
{
    for (const char16_t *k : kinds) {
        if (kind == QString::fromUtf16(k))
            return true;
    }
    return false;
}

} // namespace

QString serialStoredKind(const QString &kind)
{
    return kind == QStringLiteral("轉貨調撥") ? QStringLiteral("轉貨出倉") : kind;
}

int serialMovement(const QString &storedKind, double lineQuantity)
{
    // Example: a "銷貨" line gives -1 whatever its quantity.
    if (isOneOf(storedKind, {u"銷貨", u"進貨退回", u"維修", u"轉貨出倉"}))
        return -1;
    if (storedKind == QStringLiteral("庫存調整"))
        return lineQuantity > 0 ? 1 : -1;
    return 1;
}

bool serialKindOffersPicker(const QString &kind)
{
    return isOneOf(kind, {u"維修", u"銷貨", u"進貨退回", u"庫存調整", u"轉貨調撥", u"轉貨出倉"});
}

bool serialKindChecksStock(const QString &kind)
{
    return isOneOf(kind, {u"維修", u"銷貨", u"進貨退回"});
}

bool serialKindTakesInDate(const QString &kind)
{
    return isOneOf(kind, {u"維修", u"銷貨", u"進貨退回", u"轉貨出倉"});
}

std::optional<double> serialLineQuantity(const QString &text)
{
    bool ok = false;
    // Spaces around the number are trimmed, so " 3 " gives 3. Empty text or "3件" gives nothing.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> serialBalance(qdb::Connection &db, const QString &comp, const QString &itemNo,
                                    const QString &serial, const QString &store, bool *ok)
{
    bool read = false;
    const std::vector<QVariantList> rows =
        db.rows(QStringLiteral("select count(*), sum(stock_num) from stock_itemsn"
                               " where comp = ? and item_no = ? and stock_store = ? and item_sn = ?"),
                {comp, itemNo, store, serial}, &read);
    // `ok` reports whether the read worked, even when the result is nothing.
    if (ok)
        *ok = read;
    // count(*) tells "no rows" apart from a sum of 0. A serial with rows +1 and -1 has count 2 and
    // returns 0.0, not nothing.
    if (!read || rows.empty() || rows.front().value(0).toLongLong() == 0)
        return std::nullopt;
    return rows.front().value(1).toDouble();
}

QString serialInDate(qdb::Connection &db, const QString &comp, const QString &itemNo, const QString &serial,
                     const QString &store)
{
    // Rows with an empty date are skipped. With no rows left, min gives null, which becomes an
    // empty string.
    return db
        .scalar(QStringLiteral("select min(stock_date) from stock_itemsn"
                               " where comp = ? and item_no = ? and stock_store = ? and item_sn = ?"
                               " and stock_date <> ''"),
                {comp, itemNo, store, serial})
        .toString();
}

} // namespace quelt
