#pragma once
#include "KeysetList.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class QThread;

// Runs the searches of a list on a thread of its own, over its own connection to the program's
// database (the file, or the server's database the window's connection names), so that the window
// never waits on a search. Only the latest search counts: starting another or cancelling
// interrupts the running statement on SQLite (a server's runs to its end), and a stale result is
// never delivered.
class ListSearchWorker : public QObject
{
    Q_OBJECT
public:
    // Sends an answer ahead of the job's own (e.g. the first hit before the count); emitted as
    // finished() at once, unless the job is stale by then.
    using Early = std::function<void(const ListSearchResult &result)>;
    using Job = std::function<ListSearchResult(const QSqlDatabase &db, const Early &early)>;

    explicit ListSearchWorker(const QString &databaseFile, QObject *parent = nullptr);
    ~ListSearchWorker() override;

    // Queues the job; earlier jobs become stale.
    void run(quint64 ticket, Job job);
    void cancel();
    quint64 latest() const { return m_latest.load(); }

signals:
    // Emitted on the worker's thread (for an early answer, then for the job's own); connect with a
    // queued connection and check the ticket again.
    void finished(quint64 ticket, const ListSearchResult &result);

private:
    QThread *m_thread;
    QObject *m_runner;
    std::atomic<quint64> m_latest{0};
};
