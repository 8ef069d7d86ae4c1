// The settings tab of the database's place and its connection test: what it saves into
// Database.ini (the password sealed, never in the clear), who may save, and what the test of a
// server tells: a port nobody listens on, a server that answers.
#include "ModalAnswerer.h"
#include "PgTestServer.h"
#include "TestEnvironment.h"
#include "EngineEnvironment.h"
#include "data/DatabaseBackup.h"
#include "data/RestoreSafetyCopy.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "settings/SettingsStore.h"
#include "common/ui/TvxButton.h"
#include "data/DatabaseSettings.h"
#include "data/ServerConnectionCheck.h"
#include "settings/ui/ServerSettingsForm.h"
#include "settings/ui/SettingsServerTab.h"
#include "settings/ui/SettingsStorageTab.h"
#include "settings/ui/SettingsCompanyTab.h"
#include "settings/ui/TfrmSetting.h"
#include "shell/UserRights.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTcpServer>
#include <QtTest>

namespace {
SettingsServerTab *serverTab(TfrmSetting &screen)
{
    auto *tab = screen.findChild<SettingsServerTab *>(QStringLiteral("tabServer"));
    return tab;
}

void type(ServerSettingsForm *form, DatabaseSettings::Engine engine, const QString &host, int port, const QString &database,
          const QString &user, const QString &password)
{
    form->cbbDatabaseEngine->setCurrentIndex(form->cbbDatabaseEngine->findData(int(engine)));
    form->edtServerHost->setText(host);
    form->edtServerPort->setValue(port);
    form->edtServerDatabase->setText(database);
    form->edtServerUser->setText(user);
    form->edtServerPassword->setText(password);
}

// Answers the next folder dialog with `path`.
void choose(ModalAnswerer &answerer, const QString &path)
{
    answerer.onNext([path](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        if (!dialog) {
            d->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    });
}

quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Clicks the test and waits for its answer (the test runs on a worker).
QString testConnection(ServerSettingsForm *form)
{
    form->btnTestConnection->click();
    if (!QTest::qWaitFor([form] { return !form->isTesting(); }, 20000))
        return QStringLiteral("<still testing>");
    return form->lblConnectionResult->text();
}
} // namespace

class TestServerPanel : public QObject
{
    Q_OBJECT
    PgTestServer m_server;

private slots:
    void initTestCase()
    {
        if (!m_server.start() && m_server.skipReason().isEmpty())
            QFAIL(qPrintable(QStringLiteral("the PostgreSQL test server did not start: ") + m_server.error()));
    }

    // The tab sits on the settings screen, read from Database.ini; saving writes the engine and
    // the server, the password sealed: the file never holds it in the clear, and reading the file
    // gives it back. Choosing the file again keeps the server's fields for another time.
    void savesTheSettingsWithThePasswordSealed_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("password");
        QTest::newRow("server with a password") << int(DatabaseSettings::Engine::PostgreSql) << QStringLiteral("s3cret-رمز");
        QTest::newRow("server trusting the desk") << int(DatabaseSettings::Engine::PostgreSql) << QString();
        QTest::newRow("back to the file") << int(DatabaseSettings::Engine::Sqlite) << QStringLiteral("kept-pass");
    }
    void savesTheSettingsWithThePasswordSealed()
    {
        QFETCH(int, engine);
        QFETCH(QString, password);
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        TfrmSetting screen;
        SettingsServerTab *tab = serverTab(screen);
        QVERIFY(tab);
        QCOMPARE(screen.pgcSetting->tabText(screen.pgcSetting->indexOf(tab)), QStringLiteral("سرور پایگاه داده"));
        QCOMPARE(tab->form->cbbDatabaseEngine->currentData().toInt(), int(DatabaseSettings::Engine::Sqlite));
        QVERIFY(!tab->form->edtServerHost->isEnabled()); // the file needs no server

        type(tab->form, DatabaseSettings::Engine(engine), QStringLiteral("192.168.1.20"), 6543, QStringLiteral("shop"),
             QStringLiteral("desk1"), password);
        QCOMPARE(tab->form->edtServerHost->isEnabled(), engine == int(DatabaseSettings::Engine::PostgreSql));
        QCOMPARE(tab->form->edtServerPassword->echoMode(), QLineEdit::Password);
        ModalAnswerer answerer;
        answerer.answerMessage();
        tab->btnSaveServer->click();
        QCOMPARE(answerer.messageTexts(), QStringList{SettingsServerTab::savedMessage()});

        QFile ini(DatabaseSettings::iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray raw = ini.readAll();
        if (!password.isEmpty())
            QVERIFY2(!raw.contains(password.toUtf8()), raw.constData());
        const DatabaseSettings stored = DatabaseSettings::load(DatabaseSettings::iniPath());
        QCOMPARE(int(stored.engine), engine);
        QCOMPARE(stored.host, QStringLiteral("192.168.1.20"));
        QCOMPARE(stored.port, 6543);
        QCOMPARE(stored.database, QStringLiteral("shop"));
        QCOMPARE(stored.user, QStringLiteral("desk1"));
        QCOMPARE(stored.password, password);
        QVERIFY(!stored.passwordUnreadable);

        // A new screen shows what was stored.
        TfrmSetting again;
        SettingsServerTab *shown = serverTab(again);
        QCOMPARE(shown->form->settings().host, QStringLiteral("192.168.1.20"));
        QCOMPARE(shown->form->edtServerPassword->text(), password);
        QCOMPARE(shown->form->cbbDatabaseEngine->currentData().toInt(), engine);
    }

    // A server without host, database or user is refused; nothing is written.
    void incompleteServerIsRefused()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        TfrmSetting screen;
        SettingsServerTab *tab = serverTab(screen);
        type(tab->form, DatabaseSettings::Engine::PostgreSql, QStringLiteral("server"), 5432, QString(),
             QStringLiteral("desk"), QString());
        ModalAnswerer answerer;
        answerer.answerMessage();
        tab->btnSaveServer->click();
        QCOMPARE(answerer.messageTexts(), QStringList{SettingsServerTab::incompleteMessage()});
        QVERIFY(!QFile::exists(DatabaseSettings::iniPath()));
    }

    // Only the administrator changes where the data lives: for the others the fields and the save
    // are off, and a save that comes through anyway is refused.
    void onlyTheAdministratorMayChangeIt_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("sales manager") << int(RoleSalesManager);
        QTest::newRow("viewer") << int(RoleViewer);
    }
    void onlyTheAdministratorMayChangeIt()
    {
        QFETCH(int, role);
        TestEnvironment env;
        TestEnvironment::setSession("u", "u", role);
        TfrmSetting screen;
        SettingsServerTab *tab = serverTab(screen);
        QVERIFY(!tab->form->cbbDatabaseEngine->isEnabled());
        QVERIFY(!tab->btnSaveServer->isEnabled());
        type(tab->form, DatabaseSettings::Engine::PostgreSql, QStringLiteral("server"), 5432, QStringLiteral("shop"),
             QStringLiteral("desk"), QString());
        QVERIFY(!tab->form->edtServerHost->isEnabled());
        ModalAnswerer answerer;
        answerer.answerMessage();
        tab->saveServerClick();
        QCOMPARE(answerer.messageTexts(), QStringList{SettingsServerTab::adminOnlyMessage()});
        QVERIFY(!QFile::exists(DatabaseSettings::iniPath()));
    }

    // The test of a port nobody listens on says, in Persian, that the connection was refused; the
    // test runs on a worker and the window keeps answering meanwhile.
    void connectionTestReportsAnUnreachablePort()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("Qt's PostgreSQL driver QPSQL is missing (libqt6sql6-psql)");
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        ServerSettingsForm form;
        const quint16 port = closedPort();
        QVERIFY(port != 0);
        type(&form, DatabaseSettings::Engine::PostgreSql, QStringLiteral("127.0.0.1"), port, QStringLiteral("shop"),
             QStringLiteral("desk"), QStringLiteral("pw"));
        form.btnTestConnection->click();
        QCOMPARE(form.lblConnectionResult->text(), ServerSettingsForm::testingText());
        QVERIFY(QTest::qWaitFor([&form] { return !form.isTesting(); }, 20000));
        const QString told = form.lblConnectionResult->text();
        QVERIFY2(told.contains(QStringLiteral("اتصال رد شد")), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("pw")), qPrintable(told));
    }

    // A server that answers: an empty database is told as ready to be made, a database of
    // another program as not ours, a wrong database name as missing.
    void connectionTestTellsWhatTheServerHolds()
    {
        if (!m_server.isRunning())
            QSKIP(qPrintable(m_server.skipReason()));
        TestEnvironment env;
        const QString empty = m_server.createDatabase(QStringLiteral("panel_empty"));
        const QString other = m_server.createDatabase(QStringLiteral("panel_other"));
        QVERIFY2(!empty.isEmpty() && !other.isEmpty(), qPrintable(m_server.error()));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other"));
            db.setHostName(m_server.host());
            db.setPort(m_server.port());
            db.setDatabaseName(other);
            db.setUserName(m_server.user());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE accounts (id INTEGER)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        ServerSettingsForm form;
        struct Case {
            QString database;
            QString expected;
        };
        const QList<Case> cases = {
            {empty, QStringLiteral("پایگاه داده خالی است")},
            {other, QStringLiteral("متعلق به این برنامه نیست")},
            {QStringLiteral("no_such_db"), QStringLiteral("پایگاه داده ای به این نام روی سرور وجود ندارد")},
        };
        for (const Case &c : cases) {
            type(&form, DatabaseSettings::Engine::PostgreSql, m_server.host(), m_server.port(), c.database, m_server.user(),
                 QString());
            const QString told = testConnection(&form);
            QVERIFY2(told.contains(c.expected), qPrintable(c.database + QStringLiteral(": ") + told));
        }
    }

    // On a server the storage tab's backup is a file of the program's format, and its restore
    // replaces the server's data (on the worker), keeping a copy of today's data first.
    void backupAndRestoreOnTheServer()
    {
        if (!m_server.isRunning())
            QSKIP(qPrintable(m_server.skipReason()));
        EngineEnvironment env(QStringLiteral("postgresql"), &m_server);
        QVERIFY2(env.ready(), qPrintable(env.why()));
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        SettingsRecord r = SettingsStore::defaults();
        r.coName = QStringLiteral("before");
        SettingsStore(env.db()).save(r);
        Sql::run(env.db(), "INSERT INTO Options (OPT_Name, OPT_Value) VALUES (?, ?)", {QStringLiteral("kept"), QStringLiteral("1")});
        QTemporaryDir backups;
        TfrmSetting screen;
        ModalAnswerer answerer;
        choose(answerer, backups.path());
        answerer.answerMessage();
        screen.storageTab()->btnBackup->click();
        QTRY_COMPARE_WITH_TIMEOUT(answerer.messages.size(), 1, 20000);
        QCOMPARE(answerer.messageTexts().constFirst(), QStringLiteral("پشتیانگیری به صورت کامل انجام شد."));
        QString why;
        QVERIFY2(DatabaseBackup::VerifyBackup(DatabaseBackup::BackupFile(backups.path()), &why), qPrintable(why));

        r.coName = QStringLiteral("after");
        SettingsStore(env.db()).save(r, SettingsStore(env.db()).stamp());
        Sql::run(env.db(), "DELETE FROM Options");
        answerer.messages.clear();
        choose(answerer, backups.path());
        answerer.answerMessages(2);
        screen.storageTab()->btnRestore->click();
        QTRY_COMPARE_WITH_TIMEOUT(answerer.messages.size(), 2, 30000);
        QVERIFY2(answerer.messages.last().startsWith(QStringLiteral("پیام|بازیابی اطلاعات با موفقیت صورت گرفت.")),
                 qPrintable(answerer.messages.last()));
        QCOMPARE(TDM::instance().db().driverName(), QStringLiteral("QPSQL"));
        QCOMPARE(SettingsStore(env.db()).load()->coName, QStringLiteral("before"));
        QCOMPARE(screen.companyTab()->edtSET_Co_Name->text(), QStringLiteral("before"));
        QCOMPARE(Sql::scalar(env.db(), "SELECT OPT_Value FROM Options WHERE OPT_Name = 'kept'").toString(), QStringLiteral("1"));
        QCOMPARE(RestoreSafetyCopy::folders().size(), 1);
    }
};

QTEST_MAIN(TestServerPanel)
#include "tst_serverpanel.moc"
