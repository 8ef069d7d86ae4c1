#pragma once
#include "ArrearsFilter.h"
#include "ArrearsSpreadsheet.h"

#include <QObject>
#include <QString>

class BackgroundTask;

// The reports screen's export of the arrears list to a spreadsheet, as a job: it reads through a
// connection of its own on a worker thread (years of arrears take seconds), reports its progress
// and may be cancelled; the file appears under its final name only when complete. Its signals
// arrive on the thread that owns the job.
class ArrearsExportJob : public QObject
{
    Q_OBJECT
public:
    explicit ArrearsExportJob(QObject *parent = nullptr);
    ~ArrearsExportJob() override; // cancels unfinished work and waits for it

    // Writes the list as `filter` chooses it from the database file `databaseFile` to `path`;
    // false (nothing started) while an earlier export still runs.
    bool start(const QString &databaseFile, const ArrearsFilter &filter, const QString &path);
    void cancel();
    bool isRunning() const;
    // Where the running or last export writes.
    QString path() const { return m_path; }

signals:
    void progressChanged(int percent); // 0..100
    void finished(ArrearsSpreadsheet::Result result, const QString &error);

private:
    BackgroundTask *m_task;
    QString m_path;
};
