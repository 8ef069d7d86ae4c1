/*
 * Builds a digest's text as signedPart() plus a key id and a mac over exactly that text.
 * readDigest() parses the lines back in any order, and trustOf() recomputes the mac over
 * signedPart() of the parsed record. A digest is therefore Signed only when the parsed fields
 * reproduce the keyed bytes. writeDigestFile() hashes a backup and keeps the stamp of a signed
 * digest already in place; digestMatches() also needs the file's size to equal its header's page
 * count times its page size.
 */
#include "BackupDigest.h"
#include "BackupFiles.h"
#include "BackupKey.h"
#include "PartialCopy.h"
#include "PrivateFile.h"
#include "Sha256.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using namespace BackupFiles;

namespace BackupDigest {

QByteArray signedPart(const DigestRecord &r)
{
    QByteArray t = "VantorInstallment backup 2\n";
    for (const Digest &d : r.contents)
        t += "content " + d.sha256 + ' ' + QByteArray::number(d.bytes) + ' ' + QByteArray::number(d.pages) + '\n';
    t += "sequence " + QByteArray::number(r.stamp.sequence) + '\n';
    if (r.stamp.made.isValid())
        t += "made " + r.stamp.made.toString(Qt::ISODate).toLatin1() + '\n';
    if (!r.stamp.session.isEmpty())
        t += "session " + r.stamp.session.toLatin1() + ' ' + QByteArray::number(r.stamp.runningMs) + '\n';
    return t;
}

QByteArray digestText(DigestRecord r)
{
    QByteArray t = signedPart(r);
    // key(true) makes the key if there is none yet, whereas trustOf() asks with false.
    const QByteArray key = BackupKey::key(true);
    // With no key the digest is written unkeyed, and trustOf() later reads it as Unsigned.
    if (!key.isEmpty())
        t += "key " + BackupKey::keyId(key) + "\nmac " + BackupKey::mac(key, t) + '\n';
    return t;
}

bool readDigest(const QString &file, DigestRecord *r)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Only the first 8192 bytes are parsed; any lines beyond them are ignored.
    const QByteArray text = f.read(8192);
    Digest legacy;
    for (const QByteArray &line : text.split('\n')) {
        const int space = line.indexOf(' ');
        if (space < 0)
            continue;
        // trimmed() drops a trailing carriage return and surrounding spaces from the value.
        const QByteArray key = line.left(space), value = line.mid(space + 1).trimmed();
        const QList<QByteArray> parts = value.split(' ');
        // A content line counts only with exactly three fields: hash, bytes, pages.
        if (key == "content" && parts.size() == 3)
            r->contents << Digest{parts[0].toLower(), parts[1].toLongLong(), parts[2].toLongLong()};
        else if (key == "sequence")
            r->stamp.sequence = value.toLongLong();
        else if (key == "made")
            r->stamp.made = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
        else if (key == "session" && parts.size() == 2) {
            r->stamp.session = QString::fromLatin1(parts[0]);
            r->stamp.runningMs = parts[1].toLongLong();
        } else if (key == "key")
            r->keyId = value;
        else if (key == "mac")
            r->mac = value.toLower();
        else if (key == "sha256")
            legacy.sha256 = value.toLower();
        else if (key == "bytes")
            legacy.bytes = value.toLongLong();
        else if (key == "pages")
            legacy.pages = value.toLongLong();
    }
    // The single-content lines (sha256, bytes, pages) are used only when no content line was
    // found.
    if (r->contents.isEmpty() && !legacy.sha256.isEmpty()) {
        r->contents << legacy;
        r->legacy = true;
    }
    // A digest file that cannot be read is as bad as a wrong digest: no check is skipped.
    return true;
}

Trust trustOf(const DigestRecord &r)
{
    if (r.legacy || r.mac.isEmpty() || r.keyId.isEmpty())
        return Trust::Unsigned;
    const QByteArray key = BackupKey::key(false);
    // key(false) never creates a key; a digest keyed elsewhere is Unsigned, not Forged.
    if (key.isEmpty() || BackupKey::keyId(key) != r.keyId)
        return Trust::Unsigned;
    // readDigest() lowers the stored mac, so this matches mac()'s lower-case hex.
    return BackupKey::mac(key, signedPart(r)) == r.mac ? Trust::Signed : Trust::Forged;
}

bool listsContent(const DigestRecord &r, const QByteArray &sha256, qint64 bytes, qint64 pages)
{
    // All three must match; a -1 page count from a header that is not SQLite must be listed as -1
    // too.
    for (const Digest &d : r.contents)
        if (d.sha256 == sha256 && d.bytes == bytes && d.pages == pages)
            return true;
    return false;
}

bool writeDigestRecord(const DigestRecord &r, const QString &digestFile)
{
    PartialCopy part(digestFile);
    if (!PrivateFile::createEmpty(part.path()))
        return false;
    QFile f(part.path());
    const QByteArray text = digestText(r);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    QString why;
    // Synced before the rename, so the name never points at content still unwritten; every failure
    // returns before keep().
    if (!PrivateFile::sync(part.path()) || !replaceFile(part.path(), digestFile, &why))
        return false;
    part.keep();
    return true;
}

bool writeDigestText(const Digest &d, const QString &digestFile, const DatabaseBackup::Stamp &stamp)
{
    DigestRecord r;
    r.contents << d;
    r.stamp = stamp;
    return writeDigestRecord(r, digestFile);
}

bool writeDigestFile(const QString &backupFile, const QString &digestFile, QString *why,
                     const DatabaseBackup::Cancelled &cancelled, bool *wasCancelled)
{
    Sha256 hash;
    Digest d;
    if (!hashFile(backupFile, hash, nullptr, &d.bytes, {}, cancelled, wasCancelled)) {
        *why = failedWrite();
        return false;
    }
    d.sha256 = hash.hexResult();
    // -1 when the backup's header is not an SQLite header.
    d.pages = headerPages(headerOf(backupFile), nullptr);
    // A digest written for a backup in place keeps the backup's stamp (its place in the sequence).
    DigestRecord old;
    DatabaseBackup::Stamp stamp;
    // Only a Signed digest passes its stamp on; an unsigned or forged one leaves the default
    // stamp.
    if (QFileInfo::exists(digestFile) && readDigest(digestFile, &old) && trustOf(old) == Trust::Signed)
        stamp = old.stamp;
    if (!writeDigestText(d, digestFile, stamp)) {
        *why = failedWrite();
        return false;
    }
    return true;
}

bool digestMatches(const QString &file, const QString &digestFile)
{
    DigestRecord expected;
    // Unsigned digests are still checked; only a Forged one fails at once.
    if (!QFileInfo::exists(digestFile) || !readDigest(digestFile, &expected) || trustOf(expected) == Trust::Forged)
        return false;
    Sha256 hash;
    qint64 bytes = 0, pageSize = 0;
    if (!hashFile(file, hash, nullptr, &bytes, {}, {}, nullptr))
        return false;
    const qint64 pages = headerPages(headerOf(file), &pageSize);
    // For example, 10 pages of 4096 bytes need exactly 40960 bytes, so a cut or extended file
    // fails even when its hash is listed.
    return listsContent(expected, hash.hexResult(), bytes, pages) && bytes == pages * pageSize;
}

} // namespace BackupDigest
