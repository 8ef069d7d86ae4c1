#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// What a digest records beside the contents: the place of an automatic backup in the sequence of
// them, when it was made by the clock of that moment, and the program run that made it with its
// running time then (the sequence, not the clock, tells which backup is newer).
struct BackupStamp {
    qint64 sequence = 0;
    QDateTime made;
    QString session;
    qint64 runningMs = -1;
};

// Backup copies of the database: "VantorInstallment.bak" in a folder the user chooses, each with
// its digest beside it ("VantorInstallment.bak.sha256": SHA-256 of the file, its size and page
// count, with a keyed hash over them made with this computer's backup key, BackupKey). Every step can run off the window's thread: the work takes file names, never the
// shared connection, and reports progress and asks for cancellation through callbacks.
class DatabaseBackup
{
public:
    // done and total in the same unit (pages or bytes); called from the working thread.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // Answers true when the user cancelled; asked between steps.
    using Cancelled = std::function<bool()>;

    using Stamp = BackupStamp;

    // "VantorInstallment.bak"
    static QString BackupFileName();
    // The backup file of a folder.
    static QString BackupFile(const QString &folder);
    // The digest file written beside a backup file.
    static QString DigestFile(const QString &backupFile);

    // Writes a consistent copy of the live database on `db` (the connection stays open) to the
    // folder's backup file, replacing an older one only once the new copy and its digest are
    // complete on disk. On failure the folder keeps what it had and *error holds the reason.
    static bool Backup(const QSqlDatabase &db, const QString &folder, QString *error = nullptr,
                       const Progress &progress = {}, const Cancelled &cancelled = {});
    // The same from the database file at `databaseFile` into the file `target` (any name).
    // Safe on a worker thread: it uses SQLite's online backup API on connections of its own.
    // The copy is put in place only once it is whole on disk, its size matches its page count and
    // it holds this program's schema; cancellation is asked while copying and while hashing.
    // An existing backup at `target` is replaced so that at every moment the file in place
    // matches the digest in place: the digest first lists both contents, then the new file takes
    // the name, then the digest lists the new one alone. `stamp` goes into the digest.
    static bool WriteBackup(const QString &databaseFile, const QString &target, QString *error = nullptr,
                            const Progress &progress = {}, const Cancelled &cancelled = {}, const Stamp &stamp = {});

    // The stamp of a backup from its digest, without reading the backup: false when the digest is
    // missing, changed since it was keyed, or lists no content of the backup's size.
    static bool ReadStamp(const QString &backupFile, Stamp *stamp);

    // Checks a backup where it lies: its digest, SQLite's integrity check and the exact schema.
    // Only for backups in the program's own folders: opening a file may leave side files beside it.
    static bool VerifyBackup(const QString &backupFile, QString *error = nullptr);

    // Writes the digest file of `backupFile`.
    static bool WriteDigest(const QString &backupFile, QString *error = nullptr);

    enum class Check {
        Sound,     // the copy is ready to be put in place
        Unsigned,  // the backup has no digest (made by an earlier version) or one keyed on another
                   // computer: ask the user first
        Refused,   // damaged, cut, changed or not a database of this program: *error tells
        Cancelled, // the user cancelled
    };

    // First half of a restore, safe on a worker thread: copies `backupFile` beside the database
    // (private to the user), and checks the copy: its digest, SQLite's integrity check and the
    // exact schema of a version this program knows. A backup without a digest is answered
    // Unsigned unless `acceptUnsigned`. On Sound, *staging names the checked copy for FinishRestore;
    // otherwise nothing is left behind.
    static Check PrepareRestore(const QString &backupFile, bool acceptUnsigned, QString *staging,
                                QString *error = nullptr, const Progress &progress = {},
                                const Cancelled &cancelled = {});
    // Second half, on the thread of the shared connection: puts the checked copy in place and
    // reopens the connection (TDM), upgrading an older schema. The swap is a rename, so that an
    // interruption leaves either the old or the new file whole; the old file is put back when the
    // program cannot open the new one. On success HandOver::databaseReplaced() is emitted. The
    // old file's name is gone on return; its disk space is given back by a worker.
    static bool FinishRestore(const QString &staging, QString *error = nullptr);
    // Drops a checked copy that will not be put in place.
    static void DiscardStaging(const QString &staging);

    // Both halves at once, for a backup with a digest (or, with acceptUnsigned, without one).
    static bool RestoreFile(const QString &backupFile, bool acceptUnsigned, QString *error = nullptr);
    // The folder's backup file, which must carry its digest.
    static bool Restore(const QString &folder, QString *error = nullptr);

    // Removes what an interrupted backup or restore left behind: the copies it was writing (listed
    // in the database folder's pending list, or named as our partial copies in `folders` and the
    // database folder) and their SQLite side files. Called at every start.
    static void RemoveLeftovers(const QStringList &folders = {});
};
