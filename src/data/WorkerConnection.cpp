#include "WorkerConnection.h"
#include "TDM.h"

#include <QUuid>

WorkerConnection::WorkerConnection(const QString &file)
    : m_name(QStringLiteral("vxWorker-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The program's database on a server is named by the server's database, not by a file: the
    // worker then talks to the same server as the main connection, with its settings.
    const QString main = QLatin1String(TDM::ConnectionName);
    if (QSqlDatabase::contains(main)) {
        const QSqlDatabase of = QSqlDatabase::database(main, false);
        if (of.driverName() == QLatin1String("QPSQL") && of.databaseName() == file) {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(main, m_name);
            db.open();
            return;
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    if (db.open() && !TDM::configureConnection(db))
        db.close();
}

WorkerConnection::~WorkerConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool WorkerConnection::isOpen() const
{
    return QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase WorkerConnection::db() const
{
    return QSqlDatabase::database(m_name, false);
}
