/*
 * Hashes and checks passwords in libsodium's crypto_pwhash string format. Each call first makes
 * sure sodium_init has succeeded. A failure gives an empty hash, or false from verify.
 */
#include "PasswordHasher.h"

#include <sodium.h>

namespace {
bool ready()
{
    // As a function-local static, sodium_init runs once, on first use, and every later call reuses
    // its result.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

QString PasswordHasher::hash(const QString &password)
{
    if (!ready())
        return QString();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

// Only Argon2id strings count as hashes. verify rejects any other stored form without calling
// libsodium.
bool PasswordHasher::isHash(const QString &stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

bool PasswordHasher::verify(const QString &password, const QString &stored)
{
    if (!ready() || !isHash(stored))
        return false;
    const QByteArray encoded = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(encoded.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}
