#pragma once
#include <QSqlDatabase>
#include <QString>

// Backup copies of the database: "VantorInstallment.bak" in a folder the user chooses.
class DatabaseBackup
{
public:
    // "VantorInstallment.bak"
    static QString BackupFileName();
    // The backup file of a folder.
    static QString BackupFile(const QString &folder);

    // Writes a consistent copy of the live database on `db` (the connection stays open) to the
    // folder's backup file, replacing an older one only once the new copy is complete on disk.
    // On failure the folder keeps what it had and *error holds the reason.
    static bool Backup(const QSqlDatabase &db, const QString &folder, QString *error = nullptr);

    // Replaces the program's database with the folder's backup file and reopens the shared
    // connection (TDM). A file that is not a sound database of this program is refused and nothing
    // changes. The swap is a rename, so that an interruption leaves either the old or the new file
    // whole; the old file is put back when the program cannot open the new one (a file of a later
    // version, say). On success HandOver::databaseReplaced() is emitted.
    static bool Restore(const QString &folder, QString *error = nullptr);
};
