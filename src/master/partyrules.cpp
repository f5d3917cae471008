/*
 * Rules for parties: the kind code, the characters allowed in a party number, the stock_type
 * conditions of each document group, the map link for an address, and a check that a party's talk
 * rows have not grown since they were read.
 */
#include "master/partyrules.h"

#include <QUrl>

#include "common/dbread.h"
#include "platform/sys/settings.h"

namespace quelt {

QString partyKindCode(PartyKind kind)
{
    // Every kind other than Supplier maps to "C".
    return kind == PartyKind::Supplier ? QStringLiteral("S") : QStringLiteral("C");
}

bool isPartyNumberCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII digits and letters pass; full-width and other Unicode letters are dropped.
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    switch (u) {
    case '#':
    case '+':
    case '-':
    case '.':
    case '/':
    case '@':
    case '_':
        return true;
    default:
        return false;
    }
}

QString partyNumberText(const QString &typed)
{
    // Disallowed characters are dropped, not rejected: "C-01 a/b" gives "C-01a/b".
    QString kept;
    for (QChar c : typed) {
        if (isPartyNumberCharacter(c))
            kept += c;
    }
    return kept;
}

QStringList documentGroups(PartyKind kind)
{
    // The group names must match the strings documentGroupCondition compares against; the first
    // entry of each list is the all group.
    if (kind == PartyKind::Supplier)
        return {QStringLiteral("全部"), QStringLiteral("詢價採購"), QStringLiteral("進/退貨"),
                QStringLiteral("託售歸還")};
    return {QStringLiteral("全部"), QStringLiteral("報價訂單"), QStringLiteral("銷/退貨"), QStringLiteral("寄賣歸還")};
}

namespace {

// Prefixes become "like" terms with a trailing "%", and kinds become exact matches, all joined by
// "or" in one parenthesis after " and". kindsIn({"A"}, {"B"}) gives " and (stock_type like ? or
// stock_type = ?)" bound to "B%", "A".
SqlPiece kindsIn(const QStringList &kinds, const QStringList &prefixes = {})
{
    QStringList terms;
    QVariantList values;
    for (const QString &p : prefixes) {
        terms << QStringLiteral("stock_type like ?");
        values << QString(p + QLatin1Char('%'));
    }
    for (const QString &k : kinds) {
        terms << QStringLiteral("stock_type = ?");
        values << k;
    }
    return {QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')'), values};
}

} // namespace

SqlPiece documentGroupCondition(const QString &group)
{
    // The all group joins the exact kinds with every stock_type that starts with either prefix.
    if (group == QStringLiteral("全部"))
        return kindsIn({QStringLiteral("寄賣"), QStringLiteral("詢價"), QStringLiteral("報價"), QStringLiteral("訂購"),
                        QStringLiteral("採購"), QStringLiteral("提案"), QStringLiteral("歸還"), QStringLiteral("託售"),
                        QStringLiteral("託售歸還")},
                       {QStringLiteral("銷"), QStringLiteral("進")});
    if (group == QStringLiteral("報價訂單"))
        return kindsIn({QStringLiteral("報價"), QStringLiteral("訂購")});
    if (group == QStringLiteral("詢價採購"))
        return kindsIn({QStringLiteral("詢價"), QStringLiteral("採購")});
    if (group == QStringLiteral("銷/退貨"))
        return kindsIn({}, {QStringLiteral("銷")});
    if (group == QStringLiteral("進/退貨"))
        return kindsIn({}, {QStringLiteral("進")});
    if (group == QStringLiteral("寄賣歸還"))
        return kindsIn({QStringLiteral("寄賣"), QStringLiteral("歸還")});
    if (group == QStringLiteral("託售歸還"))
        return kindsIn({QStringLiteral("託售"), QStringLiteral("託售歸還")});
    // An unknown group gives an empty SqlPiece.
    return {};
}

QString webMapService()
{
    // A blank or whitespace-only setting falls back to the built-in service.
    const QString set = qsys::readSetting(WebMapSetting).trimmed();
    return set.isEmpty() ? QStringLiteral("https://www.google.com") : set;
}

QString webMapAddress(const QString &service, const QString &address)
{
    QString base = service;
    // Trailing slashes are stripped so that the joined path has exactly one slash before "maps".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The address is percent-encoded as UTF-8, so spaces and Chinese characters travel inside the
    // query value.
    return base + QStringLiteral("/maps?f=q&hl=zh-TW&geocode=&q=")
           + QString::fromLatin1(QUrl::toPercentEncoding(address)) + QStringLiteral("&ie=UTF");
}

Result holdTalksAbove(qdb::Connection &connection, const QString &comp, const QString &type, const QString &number,
                      int highestRead)
{
    // Every talk number of the party is read; the check compares them with the highest number seen
    // at read time.
    const auto numbers =
        readHeldRows(connection, QStringLiteral("select sn from cushis where comp = ? and cus_type = ? and cus_no = ?"),
                     {comp, type, number}, QStringLiteral("資料讀取失敗"));
    if (!numbers)
        return numbers.result();
    // sn is read as text and converted to an int, so a non-numeric value counts as 0. With
    // highestRead 12, rows 3, 12 and 13 are refused because of 13.
    for (const QVariantList &row : *numbers)
        if (row.value(0).toString().toInt() > highestRead)
            return Result::refused(kChangedMeanwhile);
    return {};
}

} // namespace quelt
