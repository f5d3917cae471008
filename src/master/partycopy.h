#pragma once

// Copying parties: one party to a new number within the company, or the
// parties of a number range from another company into this one. Every
// column of the party row is carried over (its creation date too); the
// copy gets today's date as its last change. Contacts, addresses and talks
// stay with the source.

#include <QString>

#include "common/result.h"

namespace qdb {
class Connection;
}

namespace quelt {

enum class PartyKind;

/// Copies party `from` of the company to the number `to`. Refused when the
/// source does not exist ("來源編號不存在!"), the new number is empty
/// ("拷貝編號不可以為空!") or already taken ("客戶編號重複!").
Result copyParty(qdb::Connection &connection, const QString &comp, PartyKind kind, const QString &from,
                 const QString &to);

/// Copies the parties of `fromComp` numbered from `first` to `last` (either
/// bound empty: open) into `comp`, skipping numbers `comp` already has. All
/// of them or none are written; `copied` hears how many.
Result copyPartyRange(qdb::Connection &connection, const QString &comp, PartyKind kind, const QString &fromComp,
                      const QString &first, const QString &last, int *copied = nullptr);

} // namespace quelt
