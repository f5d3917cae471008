#pragma once

// A short name cut from a full name by its Big5 width: a Latin letter or
// digit is one byte, any other character two, and no character is cut in two.

#include <QString>

namespace quelt {

/// The first `bytes` bytes of `fullName` in the Big5 code page (eight for a
/// party's short name): "和平文具有限公司" gives "和平文具", "ABCDEFGH五金"
/// gives "ABCDEFGH", "ABC公司貨運" gives "ABC公司"; with four bytes "和平".
QString partyShortName(const QString &fullName, int bytes = 8);

} // namespace quelt
