#include "WorkerConnection.h"
#include "ServerDatabase.h"
#include "ServerStatement.h"
#include "TDM.h"

#include <QUuid>

WorkerConnection::WorkerConnection(const QString &file)
    : m_name(QStringLiteral("vxWorker-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The program's database on a server is named by the server's database, not by a file: the
    // worker then talks to the same server as the main connection, with its settings.
    if (const std::optional<DatabaseSettings> server = TDM::openServer(); server && server->database == file) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        ServerDatabase::configure(db, *server);
        db.open();
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    if (db.open() && !TDM::configureConnection(db))
        db.close();
}

WorkerConnection::~WorkerConnection()
{
    ServerStatement::forgetConnection(m_name);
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
