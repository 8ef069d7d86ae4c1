#pragma once
#include "BackgroundTask.h"
#include "DbError.h"
#include "TDM.h"
#include "WorkerConnection.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

// Reads something that grows with the data on a worker with a connection of its own to `file`, and
// hands the result to `done` on the window's thread (not at all when `owner` went meanwhile).
// `read` may throw DbError; its Persian message then arrives as the error.
namespace WorkerRead {
template <typename T>
void start(QObject *owner, const QString &file, std::function<T(const QSqlDatabase &db)> read,
           std::function<void(const T &result, const QString &error)> done)
{
    auto result = std::make_shared<T>();
    auto *task = new BackgroundTask(
        [file, read, result](const DatabaseBackup::Progress &, const DatabaseBackup::Cancelled &, QString *error) {
            WorkerConnection connection(file);
            if (!connection.isOpen()) {
                *error = QStringLiteral("پایگاه داده باز نیست.");
                return 0;
            }
            try {
                *result = read(connection.db());
            } catch (const DbError &e) {
                *error = e.userMessage();
            }
            return 0;
        },
        owner);
    QPointer<QObject> guard(owner);
    QObject::connect(task, &BackgroundTask::finished, owner, [task, result, done, guard](int, const QString &error) {
        if (guard)
            done(*result, error);
        task->deleteLater();
    });
    task->start();
}

// The same on the program's database.
template <typename T>
void start(QObject *owner, std::function<T(const QSqlDatabase &db)> read,
           std::function<void(const T &result, const QString &error)> done)
{
    start<T>(owner, TDM::instance().db().databaseName(), std::move(read), std::move(done));
}
} // namespace WorkerRead
