#include "ListSearchWorker.h"
#include "data/DbError.h"
#include "data/WorkerConnection.h"

#include <QDebug>
#include <QSqlDriver>
#include <QThread>
#include <memory>
#include <sqlite3.h>

namespace {
// Lives on the worker's thread: owns the worker's connection.
class SearchRunner : public QObject
{
public:
    SearchRunner(const QString &file, const std::atomic<quint64> *latest) : m_file(file), m_latest(latest) {}

    bool runJob(quint64 ticket, const ListSearchWorker::Job &job, const ListSearchWorker::Early &early,
                ListSearchResult *result)
    {
        if (ticket != m_latest->load())
            return false; // a newer search came while this one waited
        QSqlDatabase db = connection();
        if (!db.isOpen())
            return false;
        m_running = ticket;
        bool ok = true;
        try {
            *result = job(db, [&](const ListSearchResult &ahead) {
                if (ticket == m_latest->load())
                    early(ahead);
            });
        } catch (const DbError &e) {
            // An interrupted statement fails like any other; only a live search's failure is worth a line.
            if (ticket == m_latest->load())
                qWarning().noquote() << "list search failed:" << e.detail();
            ok = false;
        }
        m_running = 0;
        return ok && ticket == m_latest->load();
    }

private:
    // The file's or, with the program on a server, the server's database (WorkerConnection tells
    // them apart by the name the window's connection gave).
    QSqlDatabase connection()
    {
        if (m_connection)
            return m_connection->db();
        m_connection = std::make_unique<WorkerConnection>(m_file);
        QSqlDatabase db = m_connection->db();
        if (!db.isOpen()) {
            qWarning().noquote() << "search connection could not be opened:" << m_file;
            return db;
        }
        // Every few thousand steps SQLite asks whether to go on: a stale search stops at once. A
        // server's search runs to its end; its stale result is dropped all the same.
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            if (sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData()))
                sqlite3_progress_handler(h, 2000, &SearchRunner::stillWanted, this);
        return db;
    }

    static int stillWanted(void *self)
    {
        auto *runner = static_cast<SearchRunner *>(self);
        return runner->m_running != runner->m_latest->load() ? 1 : 0;
    }

    QString m_file;
    const std::atomic<quint64> *m_latest;
    std::unique_ptr<WorkerConnection> m_connection;
    quint64 m_running = 0;
};
} // namespace

ListSearchWorker::ListSearchWorker(const QString &databaseFile, QObject *parent)
    : QObject(parent), m_thread(new QThread)
{
    qRegisterMetaType<ListSearchResult>("ListSearchResult");
    auto *runner = new SearchRunner(databaseFile, &m_latest);
    runner->moveToThread(m_thread);
    m_runner = runner;
    connect(m_thread, &QThread::finished, runner, &QObject::deleteLater);
    m_thread->setObjectName(QStringLiteral("list search"));
    m_thread->start(QThread::LowPriority);
}

ListSearchWorker::~ListSearchWorker()
{
    m_latest = 0; // interrupts a running search
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void ListSearchWorker::run(quint64 ticket, Job job)
{
    m_latest = ticket;
    auto *runner = static_cast<SearchRunner *>(m_runner);
    QMetaObject::invokeMethod(
        runner,
        [this, runner, ticket, job = std::move(job)] {
            ListSearchResult result;
            const Early early = [this, ticket](const ListSearchResult &ahead) { emit finished(ticket, ahead); };
            if (runner->runJob(ticket, job, early, &result))
                emit finished(ticket, result);
        },
        Qt::QueuedConnection);
}

void ListSearchWorker::cancel() { m_latest = 0; }
