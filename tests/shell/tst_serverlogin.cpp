// The start on a server that cannot be reached: the login says so with the reason and offers the
// server's fields to correct, the program's own file for this run, or leaving; it never goes on
// half-connected.
#include "ModalAnswerer.h"
#include "PgTestServer.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/TvxButton.h"
#include "data/AppFolders.h"
#include "data/DatabaseSettings.h"
#include "data/ServerDatabase.h"
#include "data/TDM.h"
#include "settings/ui/ServerSettingsForm.h"
#include "shell/ui/TfrmLogin.h"
#include "shell/ui/TfrmServerConnect.h"
#include "shell/ui/TfrmWellcome.h"

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTcpServer>
#include <QtTest>

namespace {
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// What the test saw of each server dialog: its reason and whether the fields were offered.
struct Seen {
    QStringList reasons;
    QList<int> portsShown;
};

// Answers the next server dialog: records it, then types `port` (0: leaves it) and presses `button`.
void answerServerDialog(ModalAnswerer &answerer, Seen &seen, const char *button, int port = 0)
{
    answerer.onNext([&seen, button, port](QDialog *d) {
        auto *dialog = qobject_cast<TfrmServerConnect *>(d);
        if (!dialog) {
            d->reject();
            return;
        }
        seen.reasons << dialog->lblServerProblem->text();
        seen.portsShown << dialog->form->edtServerPort->value();
        QVERIFY(dialog->form->edtServerHost->isVisibleTo(dialog) && dialog->form->edtServerHost->isEnabled());
        QCOMPARE(dialog->form->edtServerPassword->echoMode(), QLineEdit::Password);
        if (port)
            dialog->form->edtServerPort->setValue(port);
        dialog->findChild<TvxButton *>(QLatin1String(button))->click();
    });
}

void closeLogin(ModalAnswerer &answerer, bool *shown)
{
    answerer.onNext([&answerer, shown](QDialog *d) {
        // A new shop's database is welcomed over the login when the login's timer comes first.
        if (qobject_cast<TfrmWellcome *>(d)) {
            d->reject();
            closeLogin(answerer, shown);
            return;
        }
        auto *login = qobject_cast<TfrmLogin *>(d);
        *shown = login != nullptr;
        d->reject();
    });
}
} // namespace

class TestServerLogin : public QObject
{
    Q_OBJECT
    PgTestServer m_server;
    DatabaseSettings m_down;

    // The desk's settings name a server on a port nobody listens on.
    void pointAtADownServer(const QString &database = QStringLiteral("shop"))
    {
        m_down.engine = DatabaseSettings::Engine::PostgreSql;
        m_down.host = QStringLiteral("127.0.0.1");
        m_down.port = closedPort();
        m_down.database = database;
        m_down.user = m_server.user();
        m_down.password = QStringLiteral("pw");
        QVERIFY(m_down.save(DatabaseSettings::iniPath()));
    }

private slots:
    void initTestCase()
    {
        AppLook::fontFamily();
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("Qt's PostgreSQL driver QPSQL is missing (libqt6sql6-psql)");
        if (!m_server.start() && m_server.skipReason().isEmpty())
            QFAIL(qPrintable(QStringLiteral("the PostgreSQL test server did not start: ") + m_server.error()));
    }

    void cleanup()
    {
        TDM::instance().close();
        DatabaseSettings::setCurrent(std::nullopt);
    }

    // Leaving ends the start with nothing open; the settings stay as they were.
    void leavingOpensNothing()
    {
        TestEnvironment env(false);
        pointAtADownServer();
        ModalAnswerer answerer;
        Seen seen;
        answerServerDialog(answerer, seen, "btnLeaveProgram");
        QVERIFY(!TfrmLogin::Execute());
        QCOMPARE(seen.reasons.size(), 1);
        QVERIFY(seen.reasons.constFirst().startsWith(ServerDatabase::unreachableMessage()));
        QVERIFY2(seen.reasons.constFirst().contains(QStringLiteral("اتصال رد شد")), qPrintable(seen.reasons.constFirst()));
        QCOMPARE(seen.portsShown, QList<int>{m_down.port});
        QVERIFY(!TDM::instance().isOpen());
        QCOMPARE(answerer.unexpected, 0);
        QCOMPARE(DatabaseSettings::load(DatabaseSettings::iniPath()).port, m_down.port);
    }

    // The program's own file, for this run: the login shows on the file; the next start still
    // names the server.
    void theLocalFileForThisRun()
    {
        TestEnvironment env(false);
        // The shop's file is there from before: no welcome for a new one comes between.
        AppFolders::PrepareFolders();
        QVERIFY(TDM::CreateDatabase(AppFolders::DatabaseFile()));
        TDM::setNewDatabaseCreated(false);
        pointAtADownServer();
        ModalAnswerer answerer;
        Seen seen;
        bool loginShown = false;
        answerServerDialog(answerer, seen, "btnUseLocalFile");
        closeLogin(answerer, &loginShown);
        QVERIFY(!TfrmLogin::Execute());
        QVERIFY(loginShown);
        QVERIFY(TDM::instance().isOpen());
        QCOMPARE(TDM::instance().db().driverName(), QStringLiteral("QSQLITE"));
        const DatabaseSettings stored = DatabaseSettings::load(DatabaseSettings::iniPath());
        QVERIFY(stored.isServer());
        QCOMPARE(stored.port, m_down.port);
        QCOMPARE(answerer.unexpected, 0);
    }

    // Corrected fields are tried: still wrong, the dialog comes again with the reason; right, the
    // login shows on the server and the corrected settings are kept for the next start.
    void correctedFieldsAreTriedAndKept()
    {
        if (!m_server.isRunning())
            QSKIP(qPrintable(m_server.skipReason()));
        TestEnvironment env(false);
        const QString database = m_server.createDatabase(QStringLiteral("login_shop"));
        QVERIFY2(!database.isEmpty(), qPrintable(m_server.error()));
        pointAtADownServer(database);
        const int stillWrong = closedPort();
        ModalAnswerer answerer;
        Seen seen;
        bool loginShown = false;
        answerServerDialog(answerer, seen, "btnTryServerAgain", stillWrong);
        answerServerDialog(answerer, seen, "btnTryServerAgain", m_server.port());
        closeLogin(answerer, &loginShown);
        QVERIFY(!TfrmLogin::Execute());
        QCOMPARE(seen.portsShown, (QList<int>{m_down.port, stillWrong}));
        QVERIFY(seen.reasons.value(1).startsWith(ServerDatabase::unreachableMessage()));
        QVERIFY2(loginShown, qPrintable(answerer.messages.join(QLatin1Char('\n'))));
        QVERIFY(TDM::instance().isOpen());
        QCOMPARE(TDM::instance().db().driverName(), QStringLiteral("QPSQL"));
        const DatabaseSettings stored = DatabaseSettings::load(DatabaseSettings::iniPath());
        QCOMPARE(stored.port, m_server.port());
        QCOMPARE(stored.database, database);
        QCOMPARE(stored.password, QStringLiteral("pw"));
        QCOMPARE(answerer.unexpected, 0);
    }
};

QTEST_MAIN(TestServerLogin)
#include "tst_serverlogin.moc"
