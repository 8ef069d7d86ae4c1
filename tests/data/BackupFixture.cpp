/*
 * Helpers shared by the backup tests. addInvoice writes an invoice through Sql::run with bound
 * values. invoices reads the invoices back as number|date strings in number order, so two
 * databases compare as plain lists. fileHash gives a file's SHA-256. strayFiles lists what a
 * backup folder holds besides the backup and its digest.
 */
#include "BackupFixture.h"

#include "data/DatabaseBackup.h"
#include "data/Sql.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace BackupFixture {
void addInvoice(const QSqlDatabase &db, int no, const QString &date)
{
    Sql::run(db, "INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_Installmented) VALUES (?, ?, 'FALSE')", {no, date});
}

QStringList invoices(const QSqlDatabase &db)
{
    QStringList out;
    QSqlQuery q = Sql::run(db, "SELECT INVL_No, INVL_Date FROM InvoiceList ORDER BY INVL_No");
    while (q.next())
        out << Sql::text(q.value(0)) + "|" + Sql::text(q.value(1));
    return out;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList strayFiles(const QString &folder)
{
    // Hidden files are included, so a leftover whose name starts with a dot is still reported.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(DatabaseBackup::BackupFileName());
    // DigestFile answers with a path, while entryList gives bare names, so only the file name is
    // removed.
    names.removeAll(QFileInfo(DatabaseBackup::DigestFile(DatabaseBackup::BackupFileName())).fileName());
    return names;
}
} // namespace BackupFixture
