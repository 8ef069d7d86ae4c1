#pragma once
#include "settings/SettingsRecord.h"

#include <QScrollArea>
#include <functional>

class BackgroundTask;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class TvxButton;

// The settings tab of the data's safety: a backup to a chosen folder, a restore from one or from
// an automatic backup (a copy of today's data kept first), run on a worker with progress and cancel.
class SettingsStorageTab : public QScrollArea
{
    Q_OBJECT
public:
    // `lastFolder`: where the settings screen's file choosers start, shared by its tabs.
    explicit SettingsStorageTab(QString *lastFolder, QWidget *parent = nullptr);

    void load(const SettingsRecord &r);
    // Writes this tab's part into `r`.
    void store(SettingsRecord &r) const;

    QLineEdit *edtBackupDir, *edtRestoreDir;
    TvxButton *btnBackup, *btnRestore;
    // The running backup or restore check: its progress and its cancel button.
    QProgressBar *pbBackup;
    TvxButton *btnCancelBackup;
    // The automatic backups: the last good one's time, the list, and restoring the chosen one.
    QLabel *lblLastBackup;
    QComboBox *cbbAutoBackups;
    TvxButton *btnRestoreAuto;
    QWidget *pnlFileSavePath;
    QLineEdit *edtSET_File_Save_Path;

    // Asked before a backup without digest (made by the earlier version) is restored.
    static QString unsignedBackupQuestion();
    // Asked before any restore: `from` names the backup.
    static QString restoreQuestion(const QString &from);
    // The folder chooser as the backup and the restore show it (the caller owns it).
    QFileDialog *makeFolderDialog(const QString &start);
    static constexpr int kFolderPathMinWidth = 280;
    static constexpr int kFolderQuestionWidth = 230;

public slots:
    void backupClick();
    void restoreClick();
    void restoreAutoClick();
    void cancelBackupClick();
    void showAutoBackups();

private:
    QString chooseFolder(const QString &start);
    // Asks for a folder and shows it in `shownIn`; empty when cancelled or when the folder does not exist.
    QString chooseExistingFolder(QLineEdit *shownIn);
    void tellOutcome(bool done, const QString &doneText, const QString &failedText);
    void runInBackground(const std::function<int(const std::function<void(qint64, qint64)> &,
                                                 const std::function<bool()> &, QString *)> &work,
                         const std::function<void(int, const QString &)> &done);
    // `safetyCopy`: the folder of the copy of today's data already made for this restore, if any.
    void startRestore(const QString &backupFile, bool acceptUnsigned, const QString &safetyCopy = QString());
    void setBackupBusy(bool busy);

    static constexpr int kSafetyCopyFailed = 100; // a worker result beside DatabaseBackup::Check
    static constexpr int kServerReplaced = 101, kServerReplaceFailed = 102; // the server's data, replaced on the worker
    QString *m_lastFolder;
    // Backup and restore run on a worker thread; the panel shows their progress meanwhile.
    BackgroundTask *m_backupTask = nullptr;
};
