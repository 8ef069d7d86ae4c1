#pragma once
#include <QSqlDatabase>
#include <QString>

// A connection of its own to the program's database file, for work on another thread (an
// export, a search): a QSqlDatabase may only be used on the thread that made it. Opened with the
// program's connection settings; removed when the object goes. Given the name of the server
// database the main connection is open on (TDM::db().databaseName()), it connects to that server.
class WorkerConnection
{
public:
    explicit WorkerConnection(const QString &file);
    ~WorkerConnection();
    WorkerConnection(const WorkerConnection &) = delete;
    WorkerConnection &operator=(const WorkerConnection &) = delete;

    bool isOpen() const;
    QSqlDatabase db() const;

private:
    QString m_name;
};
