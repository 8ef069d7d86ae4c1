#pragma once
#include <QDialog>

class BackgroundTask;
class QLabel;
class QProgressBar;

// The window of a start on a file of an older schema: shown at once, while the file is upgraded on a
// worker, with the upgrade's progress; says so when another start of the program is upgrading the
// same file and this one waits for it.
class TfrmSchemaUpgrade : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSchemaUpgrade(const QString &file, QWidget *parent = nullptr);
    ~TfrmSchemaUpgrade() override;

    // Upgrades the program's database file when it is older, in this window; true when the file is
    // ready (or needed nothing). A failure is told to the user.
    static bool upgradeIfNeeded(QWidget *parent = nullptr);

    QLabel *lblTitle, *lblWaiting;
    QProgressBar *pbUpgrade;
    QString error() const { return m_error; }

    static QString waitingText();
    // Starts the upgrade on the worker; the window closes itself when it ends.
    void start();

protected:
    void reject() override {} // not closed half-way: the upgrade is one transaction and ends by itself

private:
    void finished(int result, const QString &error);

    QString m_file;
    BackgroundTask *m_task = nullptr;
    QString m_error;
};
