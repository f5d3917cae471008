/*
 * Hashes passwords as libsodium argon2id strings, checks a typed password against a stored value,
 * and writes account passwords. The stored value may be a hash or plain text. matchPassword
 * decides between wrong, right, and right-but-rewrite. checkAccountPassword then replaces plain or
 * weaker-hashed stored values with a fresh hash. Every libsodium call first passes sodiumReady.
 */
#include "common/password.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <sodium.h>

namespace quelt {

namespace {

Q_LOGGING_CATEGORY(lcPassword, "quelt.password")

bool sodiumReady()
{
    // sodium_init runs once per process; a failure is remembered, and hashing and verifying then
    // refuse.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString hashPassword(const QString &password)
{
    if (!sodiumReady())
        return {};
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // On any failure, such as memory not granted, an empty text is returned, and callers treat
    // that as "no hash".
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    // Only argon2id strings count as hashes; any other value, empty included, is compared as plain
    // text.
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

PasswordMatch matchPassword(const QString &typed, const QString &stored)
{
    if (!isPasswordHash(stored)) {
        const QByteArray a = typed.toUtf8();
        const QByteArray b = stored.toUtf8();
        // Sizes are compared first because sodium_memcmp needs equal lengths. Two empty values
        // match, so an empty stored password accepts an empty typed one, and a rewrite is asked
        // for.
        const bool same =
            a.size() == b.size() && (a.isEmpty() || sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0);
        return same ? PasswordMatch::RightRewrite : PasswordMatch::Wrong;
    }
    if (!sodiumReady())
        return PasswordMatch::Wrong;
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    if (crypto_pwhash_str_verify(hash.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size()))
        != 0)
        return PasswordMatch::Wrong;
    // A result of 0 means the stored parameters still match the interactive limits; 1 or -1 asks
    // for a rewrite.
    const int weaker = crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                      crypto_pwhash_MEMLIMIT_INTERACTIVE);
    return weaker == 0 ? PasswordMatch::Right : PasswordMatch::RightRewrite;
}

bool checkAccountPassword(qdb::Connection &connection, const QString &comp, const QString &userNo, const QString &typed,
                          const QString &stored)
{
    const PasswordMatch match = matchPassword(typed, stored);
    if (match == PasswordMatch::Wrong)
        return false;
    if (match == PasswordMatch::RightRewrite) {
        // The update compares the old value, with null read as empty, so a password changed
        // meanwhile is not overwritten. A failure is only logged, and the login still succeeds.
        const QString hash = hashPassword(typed);
        // only while the row still holds what was checked
        if (hash.isEmpty()
            || !connection.exec(QStringLiteral("update account set user_pas = ? where comp = ? "
                                               "and user_no = ? and coalesce(user_pas, '') = ?"),
                                {hash, comp, userNo, stored.isNull() ? QStringLiteral("") : stored}))
            qCWarning(lcPassword) << "password of a user could not be stored as a hash:"
                                  << (hash.isEmpty() ? QStringLiteral("hash failed") : connection.lastError());
    }
    return true;
}

Result setAccountPassword(qdb::Connection &connection, const QString &comp, const QString &userNo,
                          const QString &password)
{
    const QString hash = hashPassword(password);
    if (hash.isEmpty())
        return Result::refused(QStringLiteral("密碼無法加密儲存!"));
    if (!connection.exec(QStringLiteral("update account set user_pas = ? where comp = ? and user_no = ?"),
                         {hash, comp, userNo}))
        return Result::refused(QStringLiteral("密碼儲存失敗: ") + connection.lastError());
    // No row changed means no user of that company and number.
    if (connection.affectedRows() == 0)
        return Result::refused(QStringLiteral("找不到使用者資料!"));
    return Result();
}

} // namespace quelt
