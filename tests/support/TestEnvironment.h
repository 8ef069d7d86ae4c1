#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A temporary program folder with its own database for one test (or one test case).
// Resets the session and hand-over values; the folder is removed afterwards.
class TestEnvironment
{
public:
    // open: prepare the folders and open (creating) the database at once.
    explicit TestEnvironment(bool open = true);
    ~TestEnvironment();

    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QSqlDatabase db() const;
    bool isValid() const { return m_dir.isValid(); }

    // Logs a session in without the login dialog.
    static void setSession(const QString &userId, const QString &name, int role);
    static void resetSharedValues();

private:
    QTemporaryDir m_dir;
};
