/*
 * Keeps a list file in the database folder that names each copy being written, by absolute path,
 * and recognises the partial-copy files those copies pass through. partName gives a copy a random
 * temporary name. addPending appends a path before the copy is made, and dropPending takes it out
 * afterwards, deleting the list once it is empty. Both hold listLock across the whole read or
 * write, so two workers never interleave an append with a rewrite.
 */
#include "PendingCopies.h"
#include "AppFolders.h"
#include "BackupFiles.h"
#include "PrivateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace BackupFiles;

namespace PendingCopies {

bool isPartialCopy(const QString &fileName)
{
    // The check is contains rather than endsWith, so a side file such as
    // "<base>….part-1a2b3c4d-journal" still counts as partial.
    return fileName.startsWith(base()) &&
           (fileName.contains(QLatin1String(".part-")) || fileName.contains(QLatin1String(".creating")));
}

QString partName(const QString &path)
{
    // Eight hex characters of a random UUID, for example "data.db" becomes
    // "data.db.part-1a2b3c4d".
    return path + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

QMutex &listLock()
{
    static QMutex lock;
    return lock;
}

QString pendingList() { return AppFolders::DataBaseFolder() + base() + QStringLiteral(".pending"); }

void addPending(const QString &path)
{
    QMutexLocker lock(&listLock());
    QFile f(pendingList());
    // The list is created owner-only before the first append, so the paths it holds are never
    // readable by others.
    if (!f.exists())
        PrivateFile::createEmpty(f.fileName());
    if (f.open(QIODevice::Append)) {
        f.write(QFile::encodeName(QFileInfo(path).absoluteFilePath()) + '\n');
        f.flush();
    }
}

void dropPending(const QString &path)
{
    QMutexLocker lock(&listLock());
    QFile f(pendingList());
    if (!f.open(QIODevice::ReadOnly))
        return;
    // The path is encoded the same way addPending wrote it, so a relative and an absolute path to
    // one file match.
    const QByteArray me = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QByteArrayList rest;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty() && line != me)
            rest << line;
    f.close();
    // Once no line is left, the file is removed rather than kept empty.
    if (rest.isEmpty()) {
        QFile::remove(f.fileName());
        return;
    }
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(rest.join('\n') + '\n');
}

} // namespace PendingCopies
