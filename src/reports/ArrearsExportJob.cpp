/*
 * Runs the arrears spreadsheet export on a BackgroundTask and passes its progress and finish
 * signals on to the job's own signals. `start` installs the work and then starts the task, and it
 * refuses while a run is still going.
 */
#include "ArrearsExportJob.h"
#include "data/BackgroundTask.h"
#include "data/WorkerConnection.h"

ArrearsExportJob::ArrearsExportJob(QObject *parent) : QObject(parent), m_task(new BackgroundTask({}, this))
{
    connect(m_task, &BackgroundTask::progressChanged, this, &ArrearsExportJob::progressChanged);
    connect(m_task, &BackgroundTask::finished, this,
            [this](int result, const QString &error) { emit finished(ArrearsSpreadsheet::Result(result), error); });
}

ArrearsExportJob::~ArrearsExportJob() = default;

bool ArrearsExportJob::start(const QString &databaseFile, const ArrearsFilter &filter, const QString &path)
{
    if (isRunning())
        return false;
    // The lambda captures copies and not `this`, so the worker never touches the job's members.
    m_task->setWork([databaseFile, filter, path](const DatabaseBackup::Progress &progress,
                                                 const DatabaseBackup::Cancelled &cancelled, QString *error) {
        // The connection is opened inside the work, so it belongs to the thread that runs it.
        WorkerConnection connection(databaseFile);
        if (!connection.isOpen()) {
            *error = QStringLiteral("پایگاه داده باز نیست.");
            return int(ArrearsSpreadsheet::Result::Failed);
        }
        return int(ArrearsSpreadsheet::write(connection.db(), filter, path, progress, cancelled, error));
    });
    // The path is set only when a run actually starts, so a refused `start` leaves the previous
    // path in place.
    m_path = path;
    m_task->start();
    return true;
}

void ArrearsExportJob::cancel()
{
    m_task->cancel();
}

bool ArrearsExportJob::isRunning() const
{
    return m_task->isRunning();
}
