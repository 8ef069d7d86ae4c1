#pragma once
#include "DatabaseBackup.h"

#include <QByteArray>
#include <QString>

class QFile;
class Sha256;

// File work shared by the backup's jobs: the messages they fail with, replacing and removing files
// with SQLite's side files, and reading a database file's header and contents.
namespace BackupFiles {

QString failedWrite();
QString damagedBackup();
QString cancelledText();
// The database file's base name, which every backup, digest and partial copy starts with.
QString base();

// Replaces `to` by `from` in one step (also over an existing file).
bool replaceFile(const QString &from, const QString &to, QString *why);
// SQLite's side files of a database that is closed: none may outlive the file they belong to.
void removeLogsOf(const QString &file);
void removeWithSideFiles(const QString &file);
// A descriptor on `file` (or -1), so that replacing or removing its name does not free its blocks
// there and then; releaseLater() lets them go on a worker.
int holdOpen(const QString &file);
void releaseLater(int fd);
// Removes the name at once; the blocks are given back by a worker.
void removeLargeFile(const QString &file);

// Page size and page count from an SQLite file's header; -1 when the header is not one.
qint64 headerPages(const QByteArray &header, qint64 *pageSize);
// Reads `file` in steps, feeding the hash (and `out` when given); false on a read or write error
// or a cancellation (then *wasCancelled is set).
bool hashFile(const QString &file, Sha256 &hash, QFile *out, qint64 *bytes, const DatabaseBackup::Progress &progress,
              const DatabaseBackup::Cancelled &cancelled, bool *wasCancelled);
QByteArray headerOf(const QString &file);

} // namespace BackupFiles
