#pragma once

// What the backup test programs share: invoices written and read back as the data a backup must
// carry, and the files a backup folder holds.

#include <QByteArray>
#include <QSqlDatabase>
#include <QStringList>

namespace BackupFixture {
void addInvoice(const QSqlDatabase &db, int no, const QString &date);
// "number|date" of every invoice, by number.
QStringList invoices(const QSqlDatabase &db);
QByteArray fileHash(const QString &path);
// Everything in a folder except the backup file itself.
QStringList strayFiles(const QString &folder);
} // namespace BackupFixture
