#include "PdfText.h"
#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/TDM.h"
#include "reports/ArticleListPrint.h"
#include "reports/ReportTemplate.h"
#include "settings/SettingsStore.h"
#include "shell/InstallCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// The check an installation runs: a fresh data folder gets its database, and a page is printed
// through the templates, with or without the shop's settings.
class InstallCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void printsSample_data()
    {
        QTest::addColumn<QString>("shopName"); // saved in the settings first; empty: none saved
        QTest::addColumn<bool>("templates");   // the templates are where the program reads them

        QTest::newRow("first run, no settings") << QString() << true;
        QTest::newRow("settings saved") << QStringLiteral("فروشگاه لوازم خانگی وانتور") << true;
        QTest::newRow("templates missing") << QString() << false;
    }

    void printsSample()
    {
        QFETCH(QString, shopName);
        QFETCH(bool, templates);
        TestEnvironment env(false);
        if (!shopName.isEmpty()) {
            QVERIFY(TDM::instance().open());
            SettingsRecord s = SettingsStore::defaults();
            s.coName = shopName;
            SettingsStore(env.db()).save(s);
            TDM::instance().close();
        }
        QTemporaryDir emptyFolder;
        if (!templates)
            ReportTemplate::setFolder(emptyFolder.path());
        const QString pdf = env.folder() + QStringLiteral("Export/check.pdf");

        const InstallCheck::Outcome outcome = InstallCheck::printSample(pdf);

        // The database is made in the data folder whatever else happens.
        QCOMPARE(outcome.databaseFile, env.folder() + QStringLiteral("DataBase/VantorInstallment.accdb"));
        QVERIFY(QFileInfo::exists(outcome.databaseFile));
        QCOMPARE(outcome.ok, templates);
        if (!templates) {
            QCOMPARE(outcome.error, ReportTemplate::missingMessage(ArticleListPrint::base()));
            QVERIFY(!QFileInfo::exists(pdf));
            QCOMPARE(QDir(env.folder() + QStringLiteral("Export")).entryList(QDir::Files), QStringList());
            return;
        }
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        const QStringList pages = PdfText::pages(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(PdfText::has(pages.first(), QStringLiteral("لیست محصولات")), qPrintable(pages.first()));
        QVERIFY2(PdfText::has(pages.first(), QStringLiteral("صفحه : 1 از : 1")), qPrintable(pages.first()));
        if (!shopName.isEmpty())
            QVERIFY2(PdfText::has(pages.first(), shopName), qPrintable(pages.first()));
    }
};

QTEST_MAIN(InstallCheckTest)
#include "tst_installcheck.moc"
