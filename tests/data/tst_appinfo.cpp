/*
 * Tests AppInfo against folder trees built inside a temporary directory. lay creates the listed
 * folders and empty files, and each test then hands AppInfo a program folder within that tree.
 * installedShareFolder must give the canonical share folder, with a trailing slash, for the
 * installed layouts, and an empty string otherwise. keepsDataBeside must hold for writable build
 * and portable folders, must fail for installed, read-only or missing folders, and must leave the
 * folder empty afterwards.
 */
#include "data/AppInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

// Where an installed copy and a portable copy find their files and keep their data.
class AppInfoTest : public QObject
{
    Q_OBJECT

    // Makes the folders (ending with '/') and files listed under `root`.
    static void lay(const QString &root, const QStringList &entries)
    {
        for (const QString &e : entries) {
            if (e.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir().mkpath(root + e));
            } else {
                // The file's parent folders are made first, because opening a file for writing
                // creates the file but not its folders.
                QVERIFY(QDir().mkpath(QFileInfo(root + e).path()));
                QFile f(root + e);
                // Opening for writing is enough to create an empty file, which closes when f
                // leaves scope.
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
    }

private slots:
    void versionIsTheProjectVersion()
    {
        // The expected text comes from the VX_EXPECTED_VERSION macro. The pattern then requires
        // exactly three dot-separated groups of digits, with nothing before or after.
        QCOMPARE(AppInfo::version(), QStringLiteral(VX_EXPECTED_VERSION));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(AppInfo::version()).hasMatch());
    }

    void installedShareFolder_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("share"); // empty: not installed

        QTest::newRow("package under /usr") << QStringList{"usr/bin/", "usr/share/vantor-installment/"} << "usr/bin"
                                            << "usr/share/vantor-installment/";
        QTest::newRow("another prefix") << QStringList{"opt/vx/bin/", "opt/vx/share/vantor-installment/"}
                                        << "opt/vx/bin" << "opt/vx/share/vantor-installment/";
        // A trailing slash on the program folder must give the same answer as the plain path.
        QTest::newRow("program folder given with a slash")
            << QStringList{"usr/bin/", "usr/share/vantor-installment/"} << "usr/bin/" << "usr/share/vantor-installment/";
        QTest::newRow("bin without share") << QStringList{"usr/bin/", "usr/share/other/"} << "usr/bin" << "";
        // Without a trailing slash this entry is laid as a file, so a file with the share folder's
        // name does not count.
        QTest::newRow("share name is a file") << QStringList{"usr/bin/", "usr/share/vantor-installment"} << "usr/bin" << "";
        QTest::newRow("build folder") << QStringList{"build/src/", "build/share/vantor-installment/"} << "build/src" << "";
        QTest::newRow("portable folder with templates")
            << QStringList{"vantor/", "vantor/vxInstallmentReport.vxr"} << "vantor" << "";
        // With no entries and no program folder, the result must be empty.
        QTest::newRow("no program folder") << QStringList{} << "" << "";
    }

    void installedShareFolder()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, programDir);
        QFETCH(QString, share);
        QTemporaryDir tmp;
        const QString root = tmp.path() + QLatin1Char('/');
        lay(root, entries);
        // An empty programDir is passed as a null string, not as the bare temporary root.
        const QString dir = programDir.isEmpty() ? QString() : root + programDir;
        // canonicalFilePath resolves symbolic links, so the comparison still holds when the
        // temporary path runs through one.
        const QString expected = share.isEmpty() ? QString() : QFileInfo(root + share).canonicalFilePath() + QLatin1Char('/');
        QCOMPARE(AppInfo::installedShareFolder(dir), expected);
    }

    void keepsDataBeside_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("beside");

        QTest::newRow("build folder") << QStringList{"build/src/"} << "build/src" << false << true;
        QTest::newRow("portable folder") << QStringList{"stick/vantor/"} << "stick/vantor" << false << true;
        // A folder named bin with no share folder beside it is still treated as portable.
        QTest::newRow("portable folder named bin") << QStringList{"stick/bin/"} << "stick/bin" << false << true;
        QTest::newRow("installed, bin writable") << QStringList{"usr/bin/", "usr/share/vantor-installment/"}
                                                 << "usr/bin" << false << false;
        QTest::newRow("read-only portable folder") << QStringList{"cd/vantor/"} << "cd/vantor" << true << false;
        // The folder is never created, so the probe has nowhere to write.
        QTest::newRow("missing folder") << QStringList{} << "gone" << false << false;
    }

    void keepsDataBeside()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, programDir);
        QFETCH(bool, readOnly);
        QFETCH(bool, beside);
        // With effective user id 0, permission bits do not stop writes, so the read-only case
        // cannot be set up.
        if (readOnly && geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir tmp;
        const QString root = tmp.path() + QLatin1Char('/');
        lay(root, entries);
        const QString dir = root + programDir;
        if (readOnly)
            QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(AppInfo::keepsDataBeside(dir), beside);
        if (readOnly)
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The write probe leaves nothing behind.
        if (QDir(dir).exists())
            QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(AppInfoTest)
#include "tst_appinfo.moc"
