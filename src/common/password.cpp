#include "common/password.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <sodium.h>

#include "platform/sys/sharedlibrary.h"

namespace quelt {

namespace {

Q_LOGGING_CATEGORY(lcPassword, "quelt.password")

// libsodium is opened at the first password checked or set, not at start.
constexpr char kSodiumFile[] = "libsodium.so.23";

struct SodiumLibrary {
    decltype(&::sodium_init) init = nullptr;
    decltype(&::sodium_memcmp) memcmp = nullptr;
    decltype(&::crypto_pwhash_str) hash = nullptr;
    decltype(&::crypto_pwhash_str_verify) verify = nullptr;
    decltype(&::crypto_pwhash_str_needs_rehash) needsRehash = nullptr;
};

bool resolveSodium(void *library, SodiumLibrary &s)
{
    return qsys::resolveFunction(library, "sodium_init", &s.init)
           && qsys::resolveFunction(library, "sodium_memcmp", &s.memcmp)
           && qsys::resolveFunction(library, "crypto_pwhash_str", &s.hash)
           && qsys::resolveFunction(library, "crypto_pwhash_str_verify", &s.verify)
           && qsys::resolveFunction(library, "crypto_pwhash_str_needs_rehash", &s.needsRehash);
}

/// The initialised library, or null: then no password can be checked or set.
const SodiumLibrary *sodium()
{
    static const SodiumLibrary *const ready = [] {
        const SodiumLibrary *s = qsys::loadLibrary(kSodiumFile, resolveSodium);
        if (!s)
            qCWarning(lcPassword) << qsys::missingLibraryText(kSodiumFile);
        return s && s->init() >= 0 ? s : nullptr;
    }();
    return ready;
}

} // namespace

QString hashPassword(const QString &password)
{
    const SodiumLibrary *s = sodium();
    if (!s)
        return {};
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (s->hash(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

PasswordMatch matchPassword(const QString &typed, const QString &stored)
{
    const SodiumLibrary *s = sodium();
    if (!s)
        return PasswordMatch::Wrong;
    if (!isPasswordHash(stored)) {
        const QByteArray a = typed.toUtf8();
        const QByteArray b = stored.toUtf8();
        const bool same =
            a.size() == b.size() && (a.isEmpty() || s->memcmp(a.constData(), b.constData(), size_t(a.size())) == 0);
        return same ? PasswordMatch::RightRewrite : PasswordMatch::Wrong;
    }
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    if (s->verify(hash.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) != 0)
        return PasswordMatch::Wrong;
    const int weaker =
        s->needsRehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    return weaker == 0 ? PasswordMatch::Right : PasswordMatch::RightRewrite;
}

bool checkAccountPassword(qdb::Connection &connection, const QString &comp, const QString &userNo, const QString &typed,
                          const QString &stored)
{
    const PasswordMatch match = matchPassword(typed, stored);
    if (match == PasswordMatch::Wrong)
        return false;
    if (match == PasswordMatch::RightRewrite) {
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
    if (connection.affectedRows() == 0)
        return Result::refused(QStringLiteral("找不到使用者資料!"));
    return Result();
}

} // namespace quelt
