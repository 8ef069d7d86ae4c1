#pragma once
#include <QString>
#include <memory>

class QLockFile;

// Tells a send run that is still going from one whose program ended or was killed: each run holds
// a lock file beside the database, named after its run code, for as long as it runs. The system
// frees the lock of a dead process, so the rows such a run left claimed can be taken back.
class SmsRunLock
{
public:
    explicit SmsRunLock(const QString &folder);
    ~SmsRunLock();

    // Takes a fresh run code and holds its lock; false when no lock file can be made there.
    bool acquire();
    QString code() const { return m_code; }
    void release();

    // Whether the run of `code` is over: nobody holds its lock (or it never had one).
    static bool isOver(const QString &folder, const QString &code);
    // Removes the lock files of runs that are over.
    static void removeLeftovers(const QString &folder);
    static QString path(const QString &folder, const QString &code);

private:
    QString m_folder;
    QString m_code;
    std::unique_ptr<QLockFile> m_lock;
};
