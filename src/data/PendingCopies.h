#pragma once
#include <QMutex>
#include <QString>

// The copies being written are listed in the database folder before they are made, so that a
// program killed half-way finds them at its next start wherever they were.
namespace PendingCopies {

// Our partial copies: "<base>...part-xxxxxxxx" with whatever side file SQLite added.
bool isPartialCopy(const QString &fileName);
QString partName(const QString &path);

// Guards the list file, which several workers may change at once.
QMutex &listLock();
QString pendingList();
void addPending(const QString &path);
void dropPending(const QString &path);

} // namespace PendingCopies
