#pragma once
#include "BackupDigest.h"
#include "DatabaseBackup.h"

#include <QString>

struct sqlite3;

// The fast way of a backup: the database file itself copied (inside the kernel where it can be)
// and hashed as it is written.
namespace DatabaseFileCopy {

// Why a copy of the database file itself could not be made: Unavailable sends the backup through
// SQLite's backup API instead.
enum class FileCopy { Done, Unavailable, Failed, Cancelled };

// Copies the database file itself into `copyPath` and hashes the copy as it is written, on a second
// thread. `src` holds a read transaction on the snapshot to copy. That is valid only while the file
// holds the whole snapshot: a checkpoint through a connection of its own must find the write-ahead
// log copied into the file up to its end. From then on no checkpoint may write into the file while
// the read transaction lasts (SQLite keeps the pages of open snapshots), so the bytes copied are the
// snapshot's. Anything else (a log a reader keeps from being copied, a transaction committed after
// the snapshot began) answers Unavailable. The header fields SQLite keeps for a file in write-ahead-
// log mode are set as for a single-file database, as SQLite's backup does.
FileCopy copyDatabaseFile(sqlite3 *src, const QString &databaseFile, const QString &copyPath, BackupDigest::Digest *digest,
                          const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled);

} // namespace DatabaseFileCopy
