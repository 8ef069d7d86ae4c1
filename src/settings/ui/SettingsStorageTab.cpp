/*
 * Runs backups and restores of the program's database from the settings window and shows the
 * automatic backups. Every slow job goes through runInBackground, which reuses a single
 * BackgroundTask, drives the progress bar and cancel button through setBackupBusy, and hands the
 * job's int result to a completion callback on the window's thread. Restores go through
 * startRestore: on the worker it makes a safety copy of the current data, checks the backup, and
 * on a server replaces the server's rows; any local swap happens afterwards in the callback. The
 * folder last chosen is remembered in a string the caller owns, through m_lastFolder.
 */
#include "SettingsStorageTab.h"
#include "common/Palette.h"
#include "SettingsFields.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/AppFolders.h"
#include "data/AutoBackup.h"
#include "data/BackgroundTask.h"
#include "data/BackupKey.h"
#include "data/DatabaseBackup.h"
#include "data/DatabaseTransfer.h"
#include "data/HandOver.h"
#include "data/RestoreSafetyCopy.h"
#include "data/TDM.h"
#include "reports/ReportExport.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <memory>

using namespace SettingsFields;

namespace {
// Adds the platform's separator when it is missing, so "/home/shop/backup" is shown as
// "/home/shop/backup/".
QString folderWithSeparator(const QString &folder)
{
    QString shown = QDir::toNativeSeparators(folder);
    if (!shown.endsWith(QDir::separator()))
        shown += QDir::separator();
    return shown;
}
} // namespace

// lastFolder is dereferenced without a check by chooseExistingFolder, so it must point to a string
// that outlives the tab.
SettingsStorageTab::SettingsStorageTab(QString *lastFolder, QWidget *parent) : QScrollArea(parent), m_lastFolder(lastFolder)
{
    QWidget *panel = scrollingPanel(this, "pnlStorage");
    QGridLayout *grid = titledGrid(panel, QStringLiteral("پشتیبان گیری و بازیابی اطلاعات"), 2, 10, 4);

    grid->addWidget(fieldLabel(panel, QStringLiteral("برای پشتیبان گیری مسیر ذخیره فایل پشتیبان را مشخص نمایید.")), 1, 0, 1, 2);
    edtBackupDir = folderBox(panel, "edtBackupDir");
    grid->addWidget(edtBackupDir, 2, 0);
    btnBackup = button(panel, "btnBackup", QStringLiteral("مسیر پشتیبان Ά"), Palette::Navy, 30);
    btnBackup->setMinimumWidth(150);
    grid->addWidget(btnBackup, 2, 1);

    // A fixed 14-pixel gap separates the backup block from the restore block.
    grid->addItem(new QSpacerItem(1, 14), 3, 0);
    grid->addWidget(fieldLabel(panel, QStringLiteral("برای بازیابی اطلاعات مسیر ذخیره فایل پشتیبان را مشخص نمایید.")), 4, 0, 1, 2);
    edtRestoreDir = folderBox(panel, "edtRestoreDir");
    grid->addWidget(edtRestoreDir, 5, 0);
    btnRestore = button(panel, "btnRestore", QStringLiteral("مسیر بازیابی Ά"), Palette::Accent, 30);
    btnRestore->setMinimumWidth(150);
    grid->addWidget(btnRestore, 5, 1);

    auto *note = new QLabel(QStringLiteral("فایل پشتیبان با نام %1 در مسیر انتخاب شده ذخیره می شود. بازیابی، اطلاعات فعلی "
                                           "نرم افزار را با اطلاعات فایل پشتیبان جایگزین می کند.")
                                .arg(DatabaseBackup::BackupFileName()),
                            panel);
    note->setWordWrap(true);
    note->setStyleSheet(Palette::sheet(QStringLiteral("color: @Navy;")));
    grid->addWidget(note, 6, 0, 1, 2);

    pbBackup = new QProgressBar(panel);
    pbBackup->setObjectName(QStringLiteral("pbBackup"));
    pbBackup->setRange(0, 100);
    pbBackup->setVisible(false);
    grid->addWidget(pbBackup, 7, 0);
    btnCancelBackup = button(panel, "btnCancelBackup", QStringLiteral("انصراف"), Palette::Accent, 30);
    btnCancelBackup->setVisible(false);
    grid->addWidget(btnCancelBackup, 7, 1);

    grid->addItem(new QSpacerItem(1, 14), 8, 0);
    grid->addWidget(fieldLabel(panel, QStringLiteral("پشتیبان های خودکار (روزانه، در پوشه Backup برنامه)")), 9, 0, 1, 2);
    lblLastBackup = new QLabel(panel);
    lblLastBackup->setObjectName(QStringLiteral("lblLastBackup"));
    grid->addWidget(lblLastBackup, 10, 0, 1, 2);
    cbbAutoBackups = new QComboBox(panel);
    cbbAutoBackups->setObjectName(QStringLiteral("cbbAutoBackups"));
    grid->addWidget(cbbAutoBackups, 11, 0);
    btnRestoreAuto = button(panel, "btnRestoreAuto", QStringLiteral("بازیابی پشتیبان خودکار"), Palette::Accent, 30);
    btnRestoreAuto->setMinimumWidth(150);
    grid->addWidget(btnRestoreAuto, 11, 1);
    // The list is filled once here and again on every backupMade signal from AutoBackup, connected
    // at the end of the constructor.
    showAutoBackups();

    // Where the database, the automatic backups and the exports are, for a shop that copies them.
    grid->addWidget(fieldLabel(panel, QStringLiteral("محل اطلاعات برنامه (پایگاه داده، پشتیبان های خودکار، خروجی ها)")),
                    12, 0, 1, 2);
    // The folder is shown left to right and right-aligned, and can be selected with the mouse so
    // it can be copied.
    auto *dataFolder = new QLabel(QDir::toNativeSeparators(AppFolders::AppFolder()), panel);
    dataFolder->setObjectName(QStringLiteral("lblDataFolder"));
    dataFolder->setLayoutDirection(Qt::LeftToRight);
    dataFolder->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(dataFolder, 13, 0, 1, 2);

    // Kept and written back unchanged; nothing on this screen chooses it.
    pnlFileSavePath = new QWidget(panel);
    pnlFileSavePath->setObjectName(QStringLiteral("pnlFileSavePath"));
    auto *pathRow = new QHBoxLayout(pnlFileSavePath);
    pathRow->setContentsMargins(0, 10, 0, 0);
    pathRow->addWidget(fieldLabel(pnlFileSavePath, QStringLiteral("محل ذخیره مدارک")));
    edtSET_File_Save_Path = lineEdit(pnlFileSavePath, "edtSET_File_Save_Path", 255);
    pathRow->addWidget(edtSET_File_Save_Path, 1);
    grid->addWidget(pnlFileSavePath, 14, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(15, 1);
    pnlFileSavePath->hide();

    connect(btnBackup, &TvxButton::clicked, this, &SettingsStorageTab::backupClick);
    connect(btnRestore, &TvxButton::clicked, this, &SettingsStorageTab::restoreClick);
    connect(btnRestoreAuto, &TvxButton::clicked, this, &SettingsStorageTab::restoreAutoClick);
    connect(btnCancelBackup, &TvxButton::clicked, this, &SettingsStorageTab::cancelBackupClick);
    connect(&AutoBackup::instance(), &AutoBackup::backupMade, this, &SettingsStorageTab::showAutoBackups);
}

void SettingsStorageTab::load(const SettingsRecord &r)
{
    edtSET_File_Save_Path->setText(r.fileSavePath);
    edtSET_File_Save_Path->setCursorPosition(0);
}

void SettingsStorageTab::store(SettingsRecord &r) const
{
    r.fileSavePath = edtSET_File_Save_Path->text();
}

QFileDialog *SettingsStorageTab::makeFolderDialog(const QString &start)
{
    auto *dialog = new QFileDialog(this, QStringLiteral("مسیر ذخیره فایل ها"));
    dialog->setObjectName(QStringLiteral("FolderDialog"));
    // The non-native dialog is needed for the findChild lookups below, which look for the dialog's
    // own lookInLabel and lookInCombo widgets; when either is not found, its adjustment is
    // skipped.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("مسیری را که در آن فایل های شما ذخیره خواهد شد را انتخاب کنید:"));
    // The long question beside the path box would squeeze the path to nothing: it wraps instead,
    // and the path box keeps room for a folder's path.
    if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"))) {
        label->setWordWrap(true);
        label->setFixedWidth(kFolderQuestionWidth);
    }
    if (auto *path = dialog->findChild<QComboBox *>(QStringLiteral("lookInCombo")))
        path->setMinimumWidth(kFolderPathMinWidth);
    if (!start.isEmpty())
        dialog->setDirectory(start);
    // Falls back to a 1024×768 area when there is no primary screen.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Aims for 760×480, capped 40 pixels short of the screen each way and never below the dialog's
    // minimum size hint. For example, a 640×480 available area gives 600×440, while any area of at
    // least 800×520 keeps 760×480.
    dialog->resize(QSize(760, 480).boundedTo(screen.size() - QSize(40, 40)).expandedTo(dialog->minimumSizeHint()));
    return dialog;
}

QString SettingsStorageTab::chooseFolder(const QString &start)
{
    // The caller owns the returned dialog; the unique_ptr deletes it on every path out of this
    // function.
    std::unique_ptr<QFileDialog> dialog(makeFolderDialog(start));
    // Cancelling, or accepting with nothing selected, yields an empty string, which callers read
    // as "no folder".
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

QString SettingsStorageTab::chooseExistingFolder(QLineEdit *shownIn)
{
    const QString folder = chooseFolder(*m_lastFolder);
    if (folder.isEmpty())
        return QString();
    // The chosen path is shown even when it is not a folder, but only an existing folder is
    // returned and remembered for the next dialog.
    shownIn->setText(folderWithSeparator(folder));
    if (!QFileInfo(folder).isDir())
        return QString();
    *m_lastFolder = folder;
    return folder;
}

void SettingsStorageTab::tellOutcome(bool done, const QString &doneText, const QString &failedText)
{
    // Callers that report a failure pass an empty doneText, since only the failure text is shown.
    if (done)
        TvxMessageBox::tell(this, QStringLiteral("پیام"), maConfirm, doneText, QStringLiteral("ممنون"));
    else
        TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning, failedText, QStringLiteral("متوجه شدم"));
}

void SettingsStorageTab::backupClick()
{
    // A second backup or restore cannot start while one is running.
    if (m_backupTask && m_backupTask->isRunning())
        return;
    const QString folder = chooseExistingFolder(edtBackupDir);
    if (folder.isEmpty())
        return;
    // With no open database there is nothing to copy, so the failure is reported at once.
    if (!TDM::instance().isOpen()) {
        tellOutcome(false, QString(), QStringLiteral("متاسفانه پشتیانگیری انجام نشد. لطفاً دوباره سعی کنید."));
        return;
    }
    // The file name is read here and captured by value, so the worker never touches the shared
    // connection.
    const QString databaseFile = TDM::instance().db().databaseName();
    runInBackground(
        [databaseFile, folder](const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled,
                               QString *error) {
            // WriteBackup's success becomes the task's int result, so a nonzero result reads as
            // done in the callback.
            return int(DatabaseBackup::WriteBackup(databaseFile, DatabaseBackup::BackupFile(folder), error, progress,
                                                   cancelled));
        },
        [this](int done, const QString &) {
            // A cancelled backup ends silently, with no success or failure message.
            if (m_backupTask->isCancelled())
                return;
            tellOutcome(done, QStringLiteral("پشتیانگیری به صورت کامل انجام شد."),
                        QStringLiteral("متاسفانه پشتیانگیری انجام نشد. لطفاً دوباره سعی کنید."));
        });
}

void SettingsStorageTab::restoreClick()
{
    if (m_backupTask && m_backupTask->isRunning())
        return;
    const QString folder = chooseExistingFolder(edtRestoreDir);
    if (folder.isEmpty())
        return;
    const QString file = DatabaseBackup::BackupFile(folder);
    if (!QFileInfo::exists(file)) {
        // Only a folder that holds a file with the expected backup name can be restored from.
        tellOutcome(false, QString(), QStringLiteral("در پوشه انتخاب شده فایل پشتیبان «%1» وجود ندارد.")
                                          .arg(DatabaseBackup::BackupFileName()));
        return;
    }
    if (!TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning, restoreQuestion(ReportExport::shownPath(QFileInfo(file).absolutePath())),
                            QStringLiteral("بله"), QStringLiteral("خیر")))
        return;
    // A first attempt never accepts an unsigned backup; the check result decides whether to ask.
    startRestore(file, false);
}

QString SettingsStorageTab::restoreQuestion(const QString &from)
{
    return QStringLiteral("اطلاعات فعلی نرم افزار با اطلاعات پشتیبان %1 جایگزین می شود. پیش از آن، نسخه ای از اطلاعات "
                          "فعلی نگهداری می شود. ادامه می دهید؟")
        .arg(from);
}

void SettingsStorageTab::restoreAutoClick()
{
    if ((m_backupTask && m_backupTask->isRunning()) || cbbAutoBackups->currentIndex() < 0)
        return;
    // Each combo item's data is the backup's file path, set by showAutoBackups; the guard above
    // rules out an empty list, where the index is -1.
    const QString file = cbbAutoBackups->currentData().toString();
    if (!TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning,
                            restoreQuestion(QStringLiteral("خودکار ") + cbbAutoBackups->currentText()),
                            QStringLiteral("بله"), QStringLiteral("خیر")))
        return;
    startRestore(file, false);
}

QString SettingsStorageTab::unsignedBackupQuestion()
{
    return QStringLiteral("این فایل پشتیبان با نسخه قبلی نرم افزار ساخته شده و اثر انگشت ندارد، پس نمی توان مطمئن شد که "
                          "پس از ساخته شدن تغییر نکرده یا آسیب ندیده است. آیا بازیابی آن انجام شود؟");
}

void SettingsStorageTab::startRestore(const QString &backupFile, bool acceptUnsigned, const QString &safetyCopy)
{
    // Both the safety copy and the restore need the open database's file name, so nothing starts
    // without it.
    if (!TDM::instance().isOpen()) {
        tellOutcome(false, QString(), QStringLiteral("متاسفانه بازیابی اطلاعات صورت نگرفت. لطفاً دوباره سعی کنید."));
        return;
    }
    // Shared pointers let the worker and the completion callback see the same staging path and
    // safety-copy path, though they run on different threads at different times.
    auto staging = std::make_shared<QString>();
    // On a retry after an unsigned backup, the earlier safety copy arrives here, so no second copy
    // is made.
    auto kept = std::make_shared<QString>(safetyCopy);
    const QString databaseFile = TDM::instance().db().databaseName();
    // A value here means the data lives on a server, which adds a third step and changes how the
    // result is finished.
    const std::optional<DatabaseSettings> server = TDM::openServer();
    const QDateTime moment = QDateTime::currentDateTime();
    const QString failed = QStringLiteral("متاسفانه بازیابی اطلاعات صورت نگرفت. لطفاً دوباره سعی کنید.");
    // The slow parts (the copy of today's data, then the backup's copy and checks) on the worker,
    // each half of the bar; the swap itself, quick, on this thread because it closes and reopens
    // the shared connection.
    runInBackground(
        [backupFile, acceptUnsigned, staging, kept, databaseFile, moment, server](
            const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled, QString *error) {
            // The bar is split into equal parts per step; each step reports against its own total.
            const qint64 parts = server ? 3 : 2;
            if (kept->isEmpty()) {
                *kept = RestoreSafetyCopy::make(
                    databaseFile, moment, error,
                    [&progress, parts](qint64 done, qint64 total) { progress(done, total * parts); }, cancelled);
                if (kept->isEmpty())
                    return cancelled() ? int(DatabaseBackup::Check::Cancelled) : kSafetyCopyFailed;
            }
            const int check = int(DatabaseBackup::PrepareRestore(
                backupFile, acceptUnsigned, staging.get(), error,
                [&progress, parts](qint64 done, qint64 total) { progress(total + done, total * parts); }, cancelled));
            // Without a server, the check result, sound or not, goes to the callback, which
            // finishes the swap on the window's thread.
            if (check != int(DatabaseBackup::Check::Sound) || !server)
                return check;
            // On a server the checked copy's rows replace the server's here, off the window's thread.
            const bool replaced = DatabaseTransfer::replaceServerData(
                *staging, *server, error, [&progress](qint64 done, qint64 total) { progress(2 * total + done, 3 * total); },
                cancelled);
            // On a server, the staged copy is discarded after the transfer whether it succeeded or
            // not, and the cleared path means no staging is left for the callback.
            DatabaseBackup::DiscardStaging(*staging);
            staging->clear();
            return replaced ? kServerReplaced : kServerReplaceFailed;
        },
        [this, backupFile, staging, kept, failed](int result, const QString &error) {
            if (result == kServerReplaced) {
                // Other parts of the program are told through HandOver that the data under them
                // has changed.
                emit HandOver::instance().databaseReplaced();
                tellOutcome(true,
                            QStringLiteral("بازیابی اطلاعات با موفقیت صورت گرفت. نسخه اطلاعات پیش از بازیابی در "
                                           "پوشه %1 نگهداری شده است.")
                                .arg(ReportExport::shownPath(*kept)),
                            failed);
                return;
            }
            if (result == kServerReplaceFailed) {
                // The transfer's own error text is shown on a line below the general failure
                // message.
                tellOutcome(false, QString(), failed + QLatin1Char('\n') + error);
                return;
            }
            if (result == kSafetyCopyFailed) {
                tellOutcome(false, QString(),
                            QStringLiteral("نسخه ای از اطلاعات فعلی ساخته نشد، پس بازیابی انجام نشد و اطلاعات فعلی "
                                           "دست نخورده است. فضای خالی دیسک را بررسی نمایید."));
                return;
            }
            // Results other than the three constants above are read as DatabaseBackup::Check
            // values.
            switch (DatabaseBackup::Check(result)) {
            case DatabaseBackup::Check::Sound:
                // The staged copy replaces the current database here on the window's thread, and
                // its success decides which message appears.
                tellOutcome(DatabaseBackup::FinishRestore(*staging),
                            QStringLiteral("بازیابی اطلاعات با موفقیت صورت گرفت. نسخه اطلاعات پیش از بازیابی در "
                                           "پوشه %1 نگهداری شده است.")
                                .arg(ReportExport::shownPath(*kept)),
                            failed);
                break;
            case DatabaseBackup::Check::Unsigned:
                // Only after the user agrees is the restore run again with unsigned backups
                // accepted and the safety copy already made; refusing ends the restore with no
                // message.
                if (TvxMessageBox::ask(this, QStringLiteral("پرسش"), maHelp, unsignedBackupQuestion(), QStringLiteral("بله"),
                                       QStringLiteral("خیر")))
                    startRestore(backupFile, true, *kept);
                break;
            case DatabaseBackup::Check::Refused:
                tellOutcome(false, QString(), failed);
                break;
            case DatabaseBackup::Check::Cancelled:
                break;
            }
        });
}

void SettingsStorageTab::cancelBackupClick()
{
    // Cancelling only signals the running task; the work notices through its cancelled() check and
    // the finished callback still runs.
    if (m_backupTask)
        m_backupTask->cancel();
}

void SettingsStorageTab::runInBackground(
    const std::function<int(const std::function<void(qint64, qint64)> &, const std::function<bool()> &, QString *)> &work,
    const std::function<void(int, const QString &)> &done)
{
    // The task is created once, parented to the tab, and its progress stays wired to the bar for
    // every later job.
    if (!m_backupTask) {
        m_backupTask = new BackgroundTask({}, this);
        connect(m_backupTask, &BackgroundTask::progressChanged, pbBackup, &QProgressBar::setValue);
    }
    // The previous job's completion handler is removed first, so each run's finished signal calls
    // only that run's callback, once.
    disconnect(m_backupTask, &BackgroundTask::finished, this, nullptr);
    connect(m_backupTask, &BackgroundTask::finished, this, [this, done](int result, const QString &error) {
        // The controls are released before the callback runs, so a callback that starts another
        // job, as the unsigned-backup retry does, finds the tab idle.
        setBackupBusy(false);
        done(result, error);
    });
    // The backup key is fetched here, on the window's thread: the worker never asks the keyring.
    BackupKey::warm();
    m_backupTask->setWork(work);
    setBackupBusy(true);
    m_backupTask->start();
}

void SettingsStorageTab::setBackupBusy(bool busy)
{
    // The bar restarts at zero both when a job starts and when it ends.
    pbBackup->setValue(0);
    pbBackup->setVisible(busy);
    btnCancelBackup->setVisible(busy);
    btnBackup->setEnabled(!busy);
    btnRestore->setEnabled(!busy);
    // Restoring an automatic backup also needs at least one backup in the list.
    btnRestoreAuto->setEnabled(!busy && cbbAutoBackups->count() > 0);
}

void SettingsStorageTab::showAutoBackups()
{
    const QList<AutoBackup::Entry> entries = AutoBackup::List();
    cbbAutoBackups->clear();
    for (const AutoBackup::Entry &e : entries)
        cbbAutoBackups->addItem(AutoBackup::DisplayTime(e.made), e.file);
    // The label takes its time from the list's first entry.
    lblLastBackup->setText(entries.isEmpty()
                               ? QStringLiteral("هنوز پشتیبان خودکاری ساخته نشده است.")
                               : QStringLiteral("آخرین پشتیبان خودکار سالم: %1").arg(AutoBackup::DisplayTime(entries.constFirst().made)));
    btnRestoreAuto->setEnabled(!entries.isEmpty());
}
