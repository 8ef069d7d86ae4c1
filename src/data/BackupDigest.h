#pragma once
#include "DatabaseBackup.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The digest files written beside backups: reading, writing, keying and checking them.
namespace BackupDigest {

struct Digest {
    QByteArray sha256; // hex
    qint64 bytes = -1;
    qint64 pages = -1;
};

// The digest file: what the backup holds (SHA-256, size, page count), its place in the sequence of
// automatic backups, and a keyed hash (BackupKey) over all of it. While a backup replaces an older
// one it lists both contents, so that at every moment the file in place matches its digest.
struct DigestRecord {
    QList<Digest> contents;
    DatabaseBackup::Stamp stamp;
    QByteArray keyId, mac;
    bool legacy = false; // the unkeyed format of earlier versions
};

enum class Trust {
    Signed,   // keyed with this computer's key, and the key's hash matches
    Unsigned, // no keyed hash, or one of a key this computer does not have
    Forged,   // keyed with this computer's key, but changed since
};

QByteArray signedPart(const DigestRecord &r);
QByteArray digestText(DigestRecord r);
bool readDigest(const QString &file, DigestRecord *r);
Trust trustOf(const DigestRecord &r);
bool listsContent(const DigestRecord &r, const QByteArray &sha256, qint64 bytes, qint64 pages);
// Writes a digest file: under a temporary name first, synced, then renamed over `digestFile`, so
// that the digest in place is always whole.
bool writeDigestRecord(const DigestRecord &r, const QString &digestFile);
bool writeDigestText(const Digest &d, const QString &digestFile, const DatabaseBackup::Stamp &stamp = {});
bool writeDigestFile(const QString &backupFile, const QString &digestFile, QString *why,
                     const DatabaseBackup::Cancelled &cancelled = {}, bool *wasCancelled = nullptr);
// The digest of `file` against its digest file: the contents listed, keyed with this computer's
// key or (an earlier version's, another computer's) without it; a changed digest never matches.
bool digestMatches(const QString &file, const QString &digestFile);

} // namespace BackupDigest
