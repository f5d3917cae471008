#pragma once

// Rules of customers and suppliers that need no window: the kind codes, the
// short name cut from the full name, the characters a party number takes,
// the document groups of a party's document list, and the web-map address.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "common/result.h"
#include "common/shortname.h" // partyShortName
#include "platform/db/connection.h"

namespace quelt {

/// Customers and suppliers share one table, told apart by `cus_type`.
enum class PartyKind { Customer, Supplier };

/// "C" or "S", as `cus_type` stores it.
QString partyKindCode(PartyKind kind);

/// Longest party number, and longest short name the window takes.
constexpr int PartyNumberLength = 10;
constexpr int PartyShortNameLength = 40;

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

/// Inside a save's transaction, the party's talks (`cushis`) held: refused
/// as changed meanwhile when one is stored numbered above `highestRead`,
/// which the talks added on screen continue from.
Result holdTalksAbove(qdb::Connection &connection, const QString &comp, const QString &type, const QString &number,
                      int highestRead);

} // namespace quelt
