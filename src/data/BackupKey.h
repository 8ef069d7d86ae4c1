#pragma once
#include <QByteArray>

// The key of the backup digests: whoever changes a backup cannot write a digest that matches it
// without this key. It is derived from the program's secret key (SecretKeyStore: the system's
// keyring or the private key folder), never kept beside the backups or in the database.
namespace BackupKey {
// 32 bytes; empty when there is no secret key (and create is false) or none could be kept.
QByteArray key(bool create);
// Fetches (or makes) the key on the calling thread, the window's, before a worker needs it.
void warm();
// A short public name of a key, written beside the digest, so that a backup signed on another
// computer is told from one whose digest was tampered with.
QByteArray keyId(const QByteArray &key);
// The keyed BLAKE2b (crypto_generichash) of `text`, lower-case hex; empty without a key.
QByteArray mac(const QByteArray &key, const QByteArray &text);
} // namespace BackupKey
