#include "DatabaseBackup.h"
#include "AppFolders.h"
#include "AutoBackup.h"
#include "BackupDigest.h"
#include "BackupFiles.h"
#include "DatabaseFileCopy.h"
#include "DatabaseTransfer.h"
#include "PartialCopy.h"
#include "PrivateFile.h"
#include "Sha256.h"
#include "TDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include <sqlite3.h>

#include <thread>

using namespace BackupDigest;
using namespace BackupFiles;
using namespace DatabaseFileCopy;
using namespace PendingCopies;

namespace {

QString sqliteError(sqlite3 *db, int rc)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

} // namespace

QString DatabaseBackup::BackupFileName() { return base() + QStringLiteral(".bak"); }

QString DatabaseBackup::BackupFile(const QString &folder) { return QDir(folder).filePath(BackupFileName()); }

QString DatabaseBackup::DigestFile(const QString &backupFile) { return backupFile + QStringLiteral(".sha256"); }

bool DatabaseBackup::Backup(const QSqlDatabase &db, const QString &folder, QString *error, const Progress &progress,
                            const Cancelled &cancelled)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("پوشه پشتیبان پیدا نشد.");
        return false;
    }
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("پایگاه داده باز نیست.");
        return false;
    }
    return WriteBackup(db.databaseName(), BackupFile(folder), error, progress, cancelled);
}

bool DatabaseBackup::WriteBackup(const QString &databaseFile, const QString &target, QString *error,
                                 const Progress &progress, const Cancelled &cancelled, const Stamp &stamp)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The program's database on a server is named by the server's database. Its backup is the same
    // kind of file as a file's: the server's data copied into a new file of the program's format
    // first, then backed up, digested and checked as any database file is.
    if (const std::optional<DatabaseSettings> server = TDM::openServer();
        server && server->database == databaseFile && !QFileInfo(databaseFile).isFile()) {
        if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
            return fail(QStringLiteral("پوشه پشتیبان پیدا نشد."));
        PartialCopy snapshot(target + QStringLiteral(".server"));
        QString why;
        const auto half = [&progress](qint64 offset) {
            return [&progress, offset](qint64 done, qint64 total) {
                if (progress && total > 0)
                    progress(offset * total + done, 2 * total);
            };
        };
        if (!DatabaseTransfer::snapshotServer(*server, snapshot.path(), &why, half(0), cancelled))
            return fail(why);
        return WriteBackup(snapshot.path(), target, error, half(1), cancelled, stamp);
    }
    if (!QFileInfo(databaseFile).isFile())
        return fail(QStringLiteral("پایگاه داده پیدا نشد."));
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return fail(QStringLiteral("پوشه پشتیبان پیدا نشد."));

    PartialCopy copy(target);
    if (!PrivateFile::createEmpty(copy.path()))
        return fail(failedWrite());

    // SQLite's online backup API on connections of our own, never the shared one: the window's
    // thread keeps working meanwhile. The source holds one read transaction for the whole copy, so
    // the copy is one consistent snapshot even while the window writes (write-ahead log).
    sqlite3 *src = nullptr, *dst = nullptr;
    QString why;
    bool wasCancelled = false;
    int rc = sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &src, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(src, 5000);
        rc = sqlite3_exec(src, "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        why = sqliteError(src, rc);
    // The file itself when it holds the snapshot whole (nearly always): one pass that reads, writes
    // and hashes. Otherwise page by page through SQLite, and the copy hashed afterwards.
    FileCopy fileCopy = FileCopy::Unavailable;
    Digest copied;
    if (why.isEmpty()) {
        fileCopy = copyDatabaseFile(src, databaseFile, copy.path(), &copied, progress, cancelled);
        if (fileCopy == FileCopy::Cancelled)
            wasCancelled = true;
        else if (fileCopy == FileCopy::Failed)
            why = failedWrite();
    }
    if (why.isEmpty() && !wasCancelled && fileCopy == FileCopy::Unavailable) {
        rc = sqlite3_open_v2(QFile::encodeName(copy.path()).constData(), &dst, SQLITE_OPEN_READWRITE, nullptr);
        // A partial copy is thrown away whole if anything goes wrong: it needs no journal and no
        // syncs while it is written; the finished file is synced once before it is put in place.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(dst, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            why = sqliteError(dst, rc);
    }
    if (why.isEmpty() && dst) {
        sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
        if (!b) {
            why = sqliteError(dst, SQLITE_ERROR);
        } else {
            int pagesPerStep = 256;
            for (;;) {
                if (cancelled && cancelled()) {
                    wasCancelled = true;
                    break;
                }
                rc = sqlite3_backup_step(b, pagesPerStep);
                const int total = sqlite3_backup_pagecount(b);
                if (progress)
                    progress(total - sqlite3_backup_remaining(b), total);
                if (rc == SQLITE_DONE)
                    break;
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    QThread::msleep(20);
                    continue;
                }
                if (rc != SQLITE_OK)
                    break;
                // About a hundred steps, whatever the size: progress moves, cancel answers quickly.
                pagesPerStep = qMax(256, total / 100);
            }
            sqlite3_backup_finish(b);
            if (!wasCancelled && rc != SQLITE_DONE)
                why = sqliteError(dst, rc);
        }
    }
    if (src) {
        sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(src);
    }
    if (dst) {
        // A copy of a write-ahead-log database would be one too, and opening it would scatter
        // side files beside it; a backup is a single file.
        if (why.isEmpty() && !wasCancelled &&
            sqlite3_exec(dst, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            why = sqliteError(dst, SQLITE_ERROR);
        sqlite3_close_v2(dst);
    }
    if (wasCancelled)
        return fail(cancelledText());
    if (!why.isEmpty())
        return fail(why);
    removeLogsOf(copy.path());
    if (fileCopy != FileCopy::Done) {
        // The disk takes the copy while its digest is read back from memory: the two take about as
        // long as each other and wait on different things, so they run side by side.
        bool synced = false;
        std::thread syncer([&synced, file = copy.path()] { synced = PrivateFile::sync(file); });
        Sha256 hash;
        const bool digested = hashFile(copy.path(), hash, nullptr, &copied.bytes, {}, cancelled, &wasCancelled);
        syncer.join();
        if (wasCancelled)
            return fail(cancelledText());
        if (!synced || !digested)
            return fail(failedWrite());
        copied.sha256 = hash.hexResult();
        copied.pages = headerPages(headerOf(copy.path()), nullptr);
    }
    // Every page was copied by SQLite from the open database, so reading them all again through an
    // integrity check would double the time; a cut file or a foreign schema is still refused.
    qint64 pageSize = 0;
    const qint64 pages = headerPages(headerOf(copy.path()), &pageSize);
    if (pages <= 0 || pages * pageSize != QFileInfo(copy.path()).size())
        return fail(failedWrite());
    if (!TDM::IsProgramDatabase(copy.path(), &why, TDM::PageCheck::SchemaOnly))
        return fail(why);
    removeLogsOf(copy.path());
    if (copied.bytes != pages * pageSize)
        return fail(failedWrite());
    // Three steps, each one rename, so that a program killed at any moment leaves the older backup
    // with its digest or the new one with its: (1) the digest in place lists the older content
    // and the new one, (2) the new copy takes the name, (3) the digest lists the new content alone.
    const QString digestFile = DigestFile(target);
    const QString folder = QFileInfo(target).absolutePath();
    DigestRecord both;
    both.contents << copied;
    both.stamp = stamp;
    DigestRecord older;
    if (QFileInfo::exists(target) && QFileInfo::exists(digestFile) && readDigest(digestFile, &older) &&
        trustOf(older) == Trust::Signed) {
        const qint64 olderSize = QFileInfo(target).size();
        for (const Digest &d : older.contents)
            if (d.bytes == olderSize && both.contents.size() < 3)
                both.contents << d;
    }
    if (!writeDigestRecord(both, digestFile))
        return fail(failedWrite());
    PrivateFile::syncFolder(folder);
    // The older backup's blocks are given back by a worker, not inside the rename.
    const int olderFd = holdOpen(target);
    const bool replaced = replaceFile(copy.path(), target, &why);
    releaseLater(olderFd);
    if (!replaced)
        return fail(why);
    copy.keep();
    PrivateFile::syncFolder(folder);
    if (both.contents.size() > 1) {
        DigestRecord alone;
        alone.contents << copied;
        alone.stamp = stamp;
        if (!writeDigestRecord(alone, digestFile))
            return fail(failedWrite());
        PrivateFile::syncFolder(folder);
    }
    return true;
}

bool DatabaseBackup::ReadStamp(const QString &backupFile, Stamp *stamp)
{
    DigestRecord r;
    const QString digestFile = DigestFile(backupFile);
    if (!QFileInfo::exists(digestFile) || !QFileInfo::exists(backupFile) || !readDigest(digestFile, &r) ||
        trustOf(r) == Trust::Forged)
        return false;
    const qint64 size = QFileInfo(backupFile).size();
    bool sized = false;
    for (const Digest &d : r.contents)
        sized = sized || d.bytes == size;
    if (!sized)
        return false;
    if (stamp)
        *stamp = r.stamp;
    return true;
}

bool DatabaseBackup::WriteDigest(const QString &backupFile, QString *error)
{
    QString why;
    if (writeDigestFile(backupFile, DigestFile(backupFile), &why))
        return true;
    if (error)
        *error = why;
    return false;
}

bool DatabaseBackup::VerifyBackup(const QString &backupFile, QString *error)
{
    if (!digestMatches(backupFile, DigestFile(backupFile))) {
        if (error)
            *error = damagedBackup();
        return false;
    }
    const bool sound = TDM::IsProgramDatabase(backupFile, error);
    removeLogsOf(backupFile);
    return sound;
}

void DatabaseBackup::RemoveLeftovers(const QStringList &folders)
{
    {
        QMutexLocker lock(&listLock());
        QFile list(pendingList());
        if (list.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : list.readAll().split('\n')) {
                const QString path = QFile::decodeName(line);
                // Only our own partial copies, whatever the list says.
                if (!line.isEmpty() && isPartialCopy(QFileInfo(path).fileName()))
                    removeWithSideFiles(path);
            }
            list.close();
            list.remove();
        }
    }
    QStringList scan = folders;
    scan << AppFolders::DataBaseFolder();
    for (const QString &folder : scan) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (isPartialCopy(name))
                QFile::remove(dir.filePath(name));
            // A digest whose backup is gone (a backup killed before its copy took the name).
            else if (name.startsWith(base()) && name.endsWith(QLatin1String(".bak.sha256")) &&
                     !QFileInfo::exists(dir.filePath(name.chopped(7))))
                QFile::remove(dir.filePath(name));
        }
    }
    AutoBackup::RemoveLeftovers();
}
