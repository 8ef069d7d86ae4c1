#pragma once
#include "BackupFiles.h"
#include "PendingCopies.h"

// A partial copy: listed while it exists, removed with its side files when it is dropped.
class PartialCopy
{
public:
    explicit PartialCopy(const QString &finalName) : m_path(PendingCopies::partName(finalName)) { PendingCopies::addPending(m_path); }
    ~PartialCopy() { discard(); }
    const QString &path() const { return m_path; }
    // The copy became a real file under another name: nothing to remove any more.
    void keep()
    {
        if (!m_path.isEmpty())
            PendingCopies::dropPending(m_path);
        m_path.clear();
    }
    void discard()
    {
        if (m_path.isEmpty())
            return;
        BackupFiles::removeWithSideFiles(m_path);
        PendingCopies::dropPending(m_path);
        m_path.clear();
    }
    QString release()
    {
        QString p = m_path;
        m_path.clear();
        return p;
    }

private:
    QString m_path;
};
