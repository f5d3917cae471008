#include "master/partyrules.h"

#include <QUrl>

#include "platform/sys/settings.h"

namespace quelt {

QString partyKindCode(PartyKind kind)
{
    return kind == PartyKind::Supplier ? QStringLiteral("S") : QStringLiteral("C");
}

QString partyShortName(const QString &fullName)
{
    // Big5 holds the ASCII range in one byte and every other character it
    // has in two; a character it lacks is counted as two as well.
    constexpr int Bytes = 8;
    int used = 0;
    qsizetype end = 0;
    while (end < fullName.size()) {
        const char32_t c = fullName.at(end).isHighSurrogate() && end + 1 < fullName.size()
                               ? QChar::surrogateToUcs4(fullName.at(end), fullName.at(end + 1))
                               : fullName.at(end).unicode();
        const int width = c < 0x80 ? 1 : 2;
        if (used + width > Bytes)
            break;
        used += width;
        end += c > 0xFFFF ? 2 : 1;
    }
    return fullName.left(end);
}

bool isPartyNumberCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    switch (u) {
    case '#': case '+': case '-': case '.': case '/': case '@': case '_':
        return true;
    default:
        return false;
    }
}

QString partyNumberText(const QString &typed)
{
    QString kept;
    for (QChar c : typed) {
        if (isPartyNumberCharacter(c))
            kept += c;
    }
    return kept;
}

QStringList documentGroups(PartyKind kind)
{
    if (kind == PartyKind::Supplier)
        return {QStringLiteral("全部"), QStringLiteral("詢價採購"), QStringLiteral("進/退貨"),
                QStringLiteral("託售歸還")};
    return {QStringLiteral("全部"), QStringLiteral("報價訂單"), QStringLiteral("銷/退貨"),
            QStringLiteral("寄賣歸還")};
}

namespace {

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
    if (group == QStringLiteral("全部"))
        return kindsIn({QStringLiteral("寄賣"), QStringLiteral("詢價"), QStringLiteral("報價"),
                        QStringLiteral("訂購"), QStringLiteral("採購"), QStringLiteral("提案"),
                        QStringLiteral("歸還"), QStringLiteral("託售"), QStringLiteral("託售歸還")},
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
    return {};
}

const DocumentEditor *documentEditorFor(const QString &stockType)
{
    static const DocumentEditor editors[] = {
        {QStringLiteral("提案"), QStringLiteral("order_5"), QStringLiteral("R08"), false},
        {QStringLiteral("報價"), QStringLiteral("order"), QStringLiteral("R01"), false},
        {QStringLiteral("訂購"), QStringLiteral("order_2"), QStringLiteral("R02"), false},
        {QStringLiteral("採購"), QStringLiteral("order_3"), QStringLiteral("R03"), false},
        {QStringLiteral("詢價"), QStringLiteral("order_4"), QStringLiteral("R04"), false},
        {QStringLiteral("寄賣"), QStringLiteral("bstock"), QStringLiteral("D05"), false},
        {QStringLiteral("歸還"), QStringLiteral("bstock_2"), QStringLiteral("D06"), false},
        {QStringLiteral("託售"), QStringLiteral("bstock_1"), QStringLiteral("D09"), true},
        {QStringLiteral("託售歸還"), QStringLiteral("bstock_2_1"), QStringLiteral("D10"), true},
        {QStringLiteral("銷貨"), QStringLiteral("stock"), QStringLiteral("D01"), false},
        {QStringLiteral("銷貨退回"), QStringLiteral("stock_2"), QStringLiteral("D02"), false},
        {QStringLiteral("進貨"), QStringLiteral("stock_3"), QStringLiteral("D03"), false},
        {QStringLiteral("進貨退回"), QStringLiteral("stock_4"), QStringLiteral("D04"), false},
    };
    for (const DocumentEditor &e : editors) {
        if (e.stockType == stockType)
            return &e;
    }
    return nullptr;
}

QString webMapService()
{
    const QString set = qsys::readSetting(WebMapSetting).trimmed();
    return set.isEmpty() ? QStringLiteral("https://www.google.com") : set;
}

QString webMapAddress(const QString &service, const QString &address)
{
    QString base = service;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/maps?f=q&hl=zh-TW&geocode=&q=")
           + QString::fromLatin1(QUrl::toPercentEncoding(address)) + QStringLiteral("&ie=UTF");
}

} // namespace quelt
