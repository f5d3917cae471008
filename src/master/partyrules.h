#pragma once

// Rules of customers and suppliers that need no window: the kind codes, the
// short name cut from the full name, the characters a party number takes,
// the document groups of a party's document list, and the web-map address.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quelt {

/// Customers and suppliers share one table, told apart by `cus_type`.
enum class PartyKind { Customer, Supplier };

/// "C" or "S", as `cus_type` stores it.
QString partyKindCode(PartyKind kind);

/// Longest party number, and longest short name the window takes.
constexpr int PartyNumberLength = 10;
constexpr int PartyShortNameLength = 40;

/// The short name of a full name: its first eight bytes in the Big5 code
/// page (a Latin letter or digit one byte, any other character two), never
/// cutting a character in two: "和平文具有限公司" gives "和平文具",
/// "ABCDEFGH五金" gives "ABCDEFGH", "ABC公司貨運" gives "ABC公司".
QString partyShortName(const QString &fullName);

/// True for the characters a party number takes: "#", "+", "-", ".", "/",
/// digits, "@", Latin letters and "_".
bool isPartyNumberCharacter(QChar c);
/// The typed text with every other character (blanks too) removed.
QString partyNumberText(const QString &typed);

/// A piece of a statement with its bound values.
struct SqlPiece {
    QString text;
    QVariantList values;
};

/// The document groups of the party's document list, "全部" first.
QStringList documentGroups(PartyKind kind);
/// The condition on `stock_type` of a document group (" and (...)"); empty
/// for a text that names no group.
SqlPiece documentGroupCondition(const QString &group);

/// The setting that holds the web-map service's address, and the address
/// used while it is not set.
inline const QString WebMapSetting = QStringLiteral("webmap");
QString webMapService();
/// The web-map search page for an address; the address is percent-encoded
/// in UTF-8, so "&" or "#" in it stay part of the searched text.
QString webMapAddress(const QString &service, const QString &address);

} // namespace quelt
