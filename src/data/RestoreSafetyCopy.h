#pragma once
#include "DatabaseBackup.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Before a restore replaces the data, the data as it stands is kept: a backup in a folder of its
// own under AppFolder + "BeforeRestore/", one folder per restore named by its Jalali date and time,
// holding the usual backup file and its digest, so "بازیابی" from that folder brings it back.
// The newest few are kept.
class RestoreSafetyCopy
{
public:
    static constexpr int kKept = 3;

    static QString root();
    // The folder of a copy made at `moment` ("1405-09-22-1430"; a second copy in the same minute
    // gets "-2", "-3" ...). Not made yet.
    static QString folderFor(const QDateTime &moment);
    // Copies the database into a new folder and checks the copy; the folder on success, empty with
    // *error otherwise (nothing half-written is left). Safe on a worker thread.
    static QString make(const QString &databaseFile, const QDateTime &moment, QString *error = nullptr,
                        const DatabaseBackup::Progress &progress = {}, const DatabaseBackup::Cancelled &cancelled = {});
    // The copies' folders, newest first.
    static QStringList folders();
    // Deletes all but the newest kKept copies.
    static void prune();
};
