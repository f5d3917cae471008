#pragma once

// User passwords (`account.user_pas`): stored as a salted Argon2id hash
// string made by libsodium, never as typed. The login and the user-accounts
// window check and set passwords only through these calls; no stored value
// is ever shown or written to the log.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>

namespace quelt {

/// The hash string of `password` ("$argon2id$v=19$m=65536,t=2,p=1$..."),
/// with a fresh salt and libsodium's interactive limits; empty when it
/// cannot be made (out of memory).
QString hashPassword(const QString &password);

/// True when `stored` is a hash string of ours (else it is a plain value
/// left by an earlier build).
bool isPasswordHash(const QString &stored);

enum class PasswordMatch {
    Wrong,
    Right,
    RightRewrite, ///< right, but stored plain or with weaker limits: store anew
};

/// Checks `typed` against a stored value: a hash by verifying it, a plain
/// value (earlier builds) by exact comparison, where an empty password
/// matches an empty or missing value.
PasswordMatch matchPassword(const QString &typed, const QString &stored);

/// The login's check of one account: true when `typed` is its password.
/// A right password stored plain (or hashed with weaker limits) is
/// rewritten as a hash at once, only while the row still holds that value;
/// a failed rewrite is logged (without any value) and does not refuse the
/// login.
bool checkAccountPassword(qdb::Connection &connection, const QString &comp, const QString &userNo, const QString &typed,
                          const QString &stored);

/// Stores the hash of `password` as the account's password; refused (in
/// the user's words) when it cannot be stored.
Result setAccountPassword(qdb::Connection &connection, const QString &comp, const QString &userNo,
                          const QString &password);

} // namespace quelt
