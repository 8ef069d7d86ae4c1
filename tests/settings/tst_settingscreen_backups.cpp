// Backups from the settings screen: choosing the folder, backing up and restoring, failures shown
// to the user, older backups restored after consent, and the automatic backups' list.

#include "SettingScreenFixture.h"
#include "TestEnvironment.h"
#include "common/ui/TvxButton.h"
#include "data/AppFolders.h"
#include "data/AutoBackup.h"
#include "data/DatabaseBackup.h"
#include "data/RestoreSafetyCopy.h"
#include "reports/ReportExport.h"
#include "settings/SettingsStore.h"
#include "settings/ui/SettingsCompanyTab.h"
#include "settings/ui/SettingsStorageTab.h"
#include "settings/ui/TfrmSetting.h"
#include "shell/UserRights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace SettingScreenFixture;

class SettingScreenBackupsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("VANTOR_KEYRING", "off"); } // also when run outside ctest

    // The folder chooser's path box keeps room for a path, as opened and at its smallest, although
    // the question beside it is long.
    void theFolderChooserKeepsItsPathReadable()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        TfrmSetting screen;
        screen.resize(1024, 768);
        screen.show();
        std::unique_ptr<QFileDialog> dialog(screen.storageTab()->makeFolderDialog(QDir::tempPath()));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *path = dialog->findChild<QComboBox *>(QStringLiteral("lookInCombo"));
        auto *question = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"));
        QVERIFY(path && question);
        for (const QSize &size : {dialog->size(), dialog->minimumSizeHint()}) {
            dialog->resize(size);
            QCoreApplication::processEvents();
            QVERIFY2(path->width() >= TfrmSetting::kFolderPathMinWidth, qPrintable(QString::number(path->width())));
            // The whole question is shown, over as many lines as it needs.
            QVERIFY2(question->height() >= question->heightForWidth(question->width()),
                     qPrintable(QStringLiteral("%1 < %2 at %3").arg(question->height()).arg(question->heightForWidth(question->width())).arg(question->width())));
        }
    }

    void backupAndRestoreFromTheScreen()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        QTemporaryDir backupDir, emptyDir;
        SettingsRecord r = SettingsStore::defaults();
        r.coName = "before";
        SettingsStore(env.db()).save(r);
        TfrmSetting screen;
        ModalAnswerer answerer;

        choose(answerer, QString()); // cancelled: nothing happens
        screen.storageTab()->btnBackup->click();
        QVERIFY(screen.storageTab()->edtBackupDir->text().isEmpty());
        QVERIFY(answerer.messages.isEmpty());

        choose(answerer, backupDir.path());
        answerer.answerMessage();
        screen.storageTab()->btnBackup->click();
        // The copy runs on a worker thread; the panel shows its progress meanwhile.
        QVERIFY(!screen.storageTab()->pbBackup->isHidden() && !screen.storageTab()->btnCancelBackup->isHidden() && !screen.storageTab()->btnBackup->isEnabled());
        QTRY_COMPARE(answerer.messages, QStringList{QStringLiteral("پیام|پشتیانگیری به صورت کامل انجام شد.")});
        QVERIFY(screen.storageTab()->pbBackup->isHidden());
        QVERIFY(screen.storageTab()->btnCancelBackup->isHidden() && screen.storageTab()->btnBackup->isEnabled());
        QCOMPARE(screen.storageTab()->edtBackupDir->text(), QDir::toNativeSeparators(backupDir.path()) + QDir::separator());
        QVERIFY(QFileInfo::exists(DatabaseBackup::BackupFile(backupDir.path())));

        // The data changes, then a folder without a backup is refused at once and nothing changes.
        r.coName = "after";
        SettingsStore(env.db()).save(r);
        answerer.messages.clear();
        choose(answerer, emptyDir.path());
        answerer.answerMessage();
        screen.storageTab()->btnRestore->click();
        QTRY_COMPARE(answerer.messages, QStringList{QStringLiteral("هشدار|در پوشه انتخاب شده فایل پشتیبان «%1» وجود ندارد.")
                                                        .arg(DatabaseBackup::BackupFileName())});
        QCOMPARE(SettingsStore(env.db()).load()->coName, QStringLiteral("after"));

        // Asked first; "no" leaves everything as it is and copies nothing.
        answerer.messages.clear();
        choose(answerer, backupDir.path());
        answerer.answerMessage(false);
        screen.storageTab()->btnRestore->click();
        QTRY_COMPARE(answerer.messages.size(), 1);
        QVERIFY(answerer.messages.constFirst().startsWith(QStringLiteral("هشدار|اطلاعات فعلی نرم افزار با اطلاعات پشتیبان")));
        QVERIFY(screen.storageTab()->btnRestore->isEnabled());
        QCOMPARE(SettingsStore(env.db()).load()->coName, QStringLiteral("after"));
        QVERIFY(RestoreSafetyCopy::folders().isEmpty());

        // The real restore keeps today's data first, then brings the old data back, and the open
        // screen shows it.
        answerer.messages.clear();
        choose(answerer, backupDir.path());
        answerer.answerMessages(2);
        screen.storageTab()->btnRestore->click();
        QTRY_COMPARE(answerer.messages.size(), 2);
        const QStringList kept = RestoreSafetyCopy::folders();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(answerer.messages.last(),
                 QStringLiteral("پیام|بازیابی اطلاعات با موفقیت صورت گرفت. نسخه اطلاعات پیش از بازیابی در پوشه %1 "
                                "نگهداری شده است.")
                     .arg(ReportExport::shownPath(kept.constFirst())));
        QCOMPARE(SettingsStore(env.db()).load()->coName, QStringLiteral("before"));
        QCOMPARE(screen.companyTab()->edtSET_Co_Name->text(), QStringLiteral("before"));
        QCOMPARE(screen.storageTab()->edtRestoreDir->text(), QDir::toNativeSeparators(backupDir.path()) + QDir::separator());

        // The kept copy is a backup like any other: restoring it undoes the restore.
        answerer.messages.clear();
        choose(answerer, kept.constFirst());
        answerer.answerMessages(2);
        screen.storageTab()->btnRestore->click();
        QTRY_COMPARE(answerer.messages.size(), 2);
        QVERIFY(answerer.messages.last().startsWith(QStringLiteral("پیام|بازیابی اطلاعات با موفقیت صورت گرفت.")));
        QCOMPARE(SettingsStore(env.db()).load()->coName, QStringLiteral("after"));
        QCOMPARE(RestoreSafetyCopy::folders().size(), 2);
    }

    void refusedRestoreShowsTheFailureAndKeepsTheData_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no backup file") << "none";
        QTest::newRow("text file renamed to the backup name") << "text";
        QTest::newRow("database of another program") << "foreign";
    }

    void refusedRestoreShowsTheFailureAndKeepsTheData()
    {
        QFETCH(QString, kind);
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        SettingsRecord r = SettingsStore::defaults();
        r.coName = "kept";
        SettingsStore(env.db()).save(r);
        QTemporaryDir dir;
        const QString bak = DatabaseBackup::BackupFile(dir.path());
        if (kind == "text") {
            QFile f(bak);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("SET_Co_Name=other\n");
        } else if (kind == "foreign") {
            {
                QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "otherProgram");
                other.setDatabaseName(bak);
                QVERIFY(other.open());
                QSqlQuery q(other);
                QVERIFY(q.exec("CREATE TABLE Settings (SET_Co_Name TEXT)"));
                QVERIFY(q.exec("INSERT INTO Settings VALUES ('other')"));
                other.close();
            }
            QSqlDatabase::removeDatabase("otherProgram");
            // With a digest that matches: the digest proves no origin, the schema check refuses it.
            QVERIFY(DatabaseBackup::WriteDigest(bak));
        }
        TfrmSetting screen;
        screen.companyTab()->edtSET_Co_Name->setText("typed, not saved");
        ModalAnswerer answerer;
        choose(answerer, dir.path());
        answerer.answerMessages(kind == "none" ? 1 : 2);
        screen.storageTab()->btnRestore->click();
        if (kind == "none") {
            QTRY_COMPARE(answerer.messages,
                         QStringList{QStringLiteral("هشدار|در پوشه انتخاب شده فایل پشتیبان «%1» وجود ندارد.")
                                         .arg(DatabaseBackup::BackupFileName())});
        } else {
            QTRY_COMPARE(answerer.messages.size(), 2);
            QCOMPARE(answerer.messages.last(),
                     QStringLiteral("هشدار|متاسفانه بازیابی اطلاعات صورت نگرفت. لطفاً دوباره سعی کنید."));
        }
        QCOMPARE(SettingsStore(env.db()).load()->coName, QStringLiteral("kept"));
        QCOMPARE(settingsRows(env.db()), 1);
        // Nothing was replaced, so what the user typed is still on screen.
        QCOMPARE(screen.companyTab()->edtSET_Co_Name->text(), QStringLiteral("typed, not saved"));
    }

    void backupIntoAProtectedPlaceShowsTheFailure()
    {
        TestEnvironment env;
        QTemporaryDir dir;
        // A folder in the way of the backup file's name makes the copy fail, whoever runs the test.
        QVERIFY(QDir(dir.path()).mkpath(DatabaseBackup::BackupFileName() + "/x"));
        TfrmSetting screen;
        ModalAnswerer answerer;
        choose(answerer, dir.path());
        answerer.answerMessage();
        screen.storageTab()->btnBackup->click();
        QTRY_COMPARE(answerer.messages,
                     QStringList{QStringLiteral("هشدار|متاسفانه پشتیانگیری انجام نشد. لطفاً دوباره سعی کنید.")});
    }

    // A backup of the earlier version (no digest) is restored only after the user agrees.
    void backupWithoutDigestIsRestoredOnlyAfterConsent()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        QTemporaryDir dir;
        SettingsRecord r = SettingsStore::defaults();
        r.coName = "old";
        SettingsStore(env.db()).save(r);
        QVERIFY(DatabaseBackup::Backup(env.db(), dir.path()));
        QVERIFY(QFile::remove(DatabaseBackup::DigestFile(DatabaseBackup::BackupFile(dir.path()))));
        r.coName = "new";
        SettingsStore(env.db()).save(r);

        TfrmSetting screen;
        ModalAnswerer answerer;
        const QString question = QStringLiteral("پرسش|") + TfrmSetting::unsignedBackupQuestion();
        choose(answerer, dir.path());
        answerer.answerMessage(true);
        answerer.answerMessage(false);
        screen.storageTab()->btnRestore->click();
        QTRY_COMPARE(answerer.messages.size(), 2);
        QCOMPARE(answerer.messages.last(), question);
        QTRY_VERIFY(screen.storageTab()->btnRestore->isEnabled());
        QCOMPARE(SettingsStore(env.db()).load()->coName, QStringLiteral("new"));

        answerer.messages.clear();
        choose(answerer, dir.path());
        answerer.answerMessages(3);
        screen.storageTab()->btnRestore->click();
        QTRY_COMPARE(answerer.messages.size(), 3);
        QCOMPARE(answerer.messages[1], question);
        QVERIFY(answerer.messages[2].startsWith(QStringLiteral("پیام|بازیابی اطلاعات با موفقیت صورت گرفت.")));
        QCOMPARE(SettingsStore(env.db()).load()->coName, QStringLiteral("old"));
        // One copy of today's data per restore, not one per question.
        QCOMPARE(RestoreSafetyCopy::folders().size(), 2);
    }

    void automaticBackupsAreListedAndRestored()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        SettingsRecord r = SettingsStore::defaults();
        r.coName = "morning";
        SettingsStore(env.db()).save(r);
        // The backup's clock stopped at one moment.
        struct At : BackupClock {
            QDateTime now() const override { return QDateTime(QDate(2025, 3, 20), QTime(9, 30)); }
            QString session() const override { return QStringLiteral("test"); }
            qint64 runningMs() const override { return 0; }
        } made;
        QString why;
        // The database the desk has open, as the program's own backup names it (a server's has no file).
        QVERIFY2(AutoBackup::Make(env.db().databaseName(), made, &why), qPrintable(why));
        r.coName = "evening";
        SettingsStore(env.db()).save(r);

        TfrmSetting screen;
        QCOMPARE(screen.storageTab()->lblLastBackup->text(), QStringLiteral("آخرین پشتیبان خودکار سالم: 1403/12/30 09:30"));
        QCOMPARE(screen.storageTab()->cbbAutoBackups->count(), 1);
        ModalAnswerer answerer;
        answerer.answerMessages(2);
        screen.storageTab()->btnRestoreAuto->click();
        QTRY_COMPARE(answerer.messages.size(), 2);
        QVERIFY(answerer.messages.last().startsWith(QStringLiteral("پیام|بازیابی اطلاعات با موفقیت صورت گرفت.")));
        QCOMPARE(SettingsStore(env.db()).load()->coName, QStringLiteral("morning"));
    }
};

QTEST_MAIN(SettingScreenBackupsTest)
#include "tst_settingscreen_backups.moc"
