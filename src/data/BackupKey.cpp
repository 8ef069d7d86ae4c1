#include "BackupKey.h"
#include "AppFolders.h"
#include "SecretKeyStore.h"

#include <QHash>
#include <QMutex>

#include <sodium.h>

namespace {
bool sodiumReady()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QByteArray generichash(const QByteArray &key, const QByteArray &text, size_t bytes)
{
    QByteArray out(int(bytes), Qt::Uninitialized);
    if (!sodiumReady() || key.size() < int(crypto_generichash_KEYBYTES_MIN) ||
        crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), bytes,
                           reinterpret_cast<const unsigned char *>(text.constData()), quint64(text.size()),
                           reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size())) != 0)
        return QByteArray();
    return out;
}
} // namespace

namespace BackupKey {

QByteArray key(bool create)
{
    // Backups run on workers: the key is fetched once per program folder, under a lock (warm() on
    // the window's thread fetches it before a worker needs it, so no worker asks the keyring).
    static QMutex lock;
    static QHash<QString, QByteArray> keys;
    QMutexLocker locked(&lock);
    const QString where = AppFolders::AppFolder();
    if (const auto found = keys.constFind(where); found != keys.cend())
        return *found;
    const QByteArray secret = SecretKeyStore::key(create);
    if (secret.isEmpty())
        return QByteArray();
    // A key of its own for the digests: the sealing key is never used for anything else.
    const QByteArray derived =
        generichash(secret, QByteArrayLiteral("VantorInstallment backup digest key 1"), crypto_generichash_BYTES);
    if (!derived.isEmpty())
        keys.insert(where, derived);
    return derived;
}

void warm() { key(true); }

QByteArray keyId(const QByteArray &key)
{
    return generichash(key, QByteArrayLiteral("key id"), 16).toHex().left(16);
}

QByteArray mac(const QByteArray &key, const QByteArray &text)
{
    return generichash(key, text, crypto_generichash_BYTES).toHex();
}

} // namespace BackupKey
