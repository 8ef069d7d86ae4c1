#pragma once
#include <QString>

// Files that hold the customers' data: the database, its backups and every temporary copy
// are readable and writable by their owner only.
class PrivateFile
{
public:
    // Creates `path` empty with owner-only permissions; an existing file is emptied and made private.
    static bool createEmpty(const QString &path);
    // Takes every right away from group and others.
    static bool restrict(const QString &path);
    // Forces a file's bytes to the disk.
    static bool sync(const QString &path);
    // Makes a rename or a new name inside the folder durable.
    static void syncFolder(const QString &folder);
};
