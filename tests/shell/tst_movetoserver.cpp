// The main window's move of the shop's file onto a server: only the administrator has it; the
// move runs on a worker, reports the figures checked, and offers to work on the server from the
// next start; an occupied target database is refused in Persian and left as it was.
#include "ModalAnswerer.h"
#include "PgTestServer.h"
#include "SampleData.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/TvxButton.h"
#include "data/DatabaseCopy.h"
#include "data/DatabaseSettings.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "settings/ui/ServerSettingsForm.h"
#include "shell/UserRights.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/ui/TfrmMoveToServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

class TestMoveToServer : public QObject
{
    Q_OBJECT
    PgTestServer m_server;

    void typeServer(TfrmMoveToServer &dialog, const QString &database)
    {
        dialog.form->edtServerHost->setText(m_server.host());
        dialog.form->edtServerPort->setValue(m_server.port());
        dialog.form->edtServerDatabase->setText(database);
        dialog.form->edtServerUser->setText(m_server.user());
    }
    static bool waitForMove(TfrmMoveToServer &dialog)
    {
        return QTest::qWaitFor([&dialog] { return !dialog.isMoving(); }, 60000);
    }

private slots:
    void initTestCase()
    {
        AppLook::fontFamily();
        if (!m_server.start() && m_server.skipReason().isEmpty())
            QFAIL(qPrintable(QStringLiteral("the PostgreSQL test server did not start: ") + m_server.error()));
    }

    // The footer's action is the administrator's; the others neither see it nor get it by a click.
    void onlyTheAdministratorMovesTheShop_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("administrator") << int(RoleAdmin);
        QTest::newRow("sales manager") << int(RoleSalesManager);
        QTest::newRow("viewer") << int(RoleViewer);
    }
    void onlyTheAdministratorMovesTheShop()
    {
        QFETCH(int, role);
        TestEnvironment env;
        TestEnvironment::setSession("u", "u", role);
        TfrmMainForm window;
        QCOMPARE(window.btnMoveToServer->isVisibleTo(&window), role == RoleAdmin);
        ModalAnswerer answerer;
        if (role == RoleAdmin) {
            answerer.onNext([](QDialog *d) {
                QVERIFY(qobject_cast<TfrmMoveToServer *>(d));
                d->reject();
            });
        } else {
            answerer.answerMessage();
        }
        window.btnMoveToServer->click();
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.messageTexts(),
                 role == RoleAdmin ? QStringList() : QStringList{TfrmMoveToServer::adminOnlyMessage()});
        QCOMPARE(answerer.unexpected, 0);
    }

    // The move: the rows on the server, the figures reported, and on the user's yes the desk's
    // settings name the server for the next start. A second move into the same database is refused
    // with the reason, and the server keeps what the first brought.
    void movesIntoAnEmptyDatabaseAndRefusesAnOccupiedOne()
    {
        if (!m_server.isRunning())
            QSKIP(qPrintable(m_server.skipReason()));
        TestEnvironment env;
        SampleData::fill(env.db());
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        const QString database = m_server.createDatabase(QStringLiteral("move_") + QUuid::createUuid().toString(QUuid::Id128).left(12));
        QVERIFY(!database.isEmpty());
        const qint64 users = Sql::scalar(env.db(), "SELECT COUNT(*) FROM Users").toLongLong();
        {
            TfrmMoveToServer dialog;
            typeServer(dialog, database);
            ModalAnswerer answerer;
            answerer.answerMessage(true); // work on the server from the next start
            answerer.answerMessage(true); // told so
            dialog.startMoveClick();
            QVERIFY(dialog.isMoving());
            QVERIFY(waitForMove(dialog));
            QVERIFY(QTest::qWaitFor([&answerer] { return answerer.pending() == 0; }, 10000));
            QVERIFY2(dialog.lblMoveResult->text().startsWith(TfrmMoveToServer::doneMessage()),
                     qPrintable(dialog.lblMoveResult->text()));
            QVERIFY(dialog.lblMoveResult->text().contains(QStringLiteral("Users %1").arg(users)));
            QCOMPARE(answerer.messageTexts().value(1), TfrmMoveToServer::switchedMessage());
            const DatabaseSettings stored = DatabaseSettings::load(DatabaseSettings::iniPath());
            QVERIFY(stored.isServer());
            QCOMPARE(stored.database, database);
            QCOMPARE(stored.port, m_server.port());
        }
        // The file still runs this program: nothing switched before the next start.
        QCOMPARE(TDM::instance().db().driverName(), QStringLiteral("QSQLITE"));
        {
            TfrmMoveToServer dialog;
            typeServer(dialog, database);
            ModalAnswerer answerer;
            answerer.answerMessage();
            dialog.startMoveClick();
            QVERIFY(waitForMove(dialog));
            QVERIFY(QTest::qWaitFor([&answerer] { return answerer.pending() == 0; }, 10000));
            QVERIFY(answerer.messageTexts().value(0).contains(DatabaseCopy::notEmptyMessage()));
            QCOMPARE(dialog.lblMoveResult->text(), DatabaseCopy::notEmptyMessage());
        }
        QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("check"));
        server.setHostName(m_server.host());
        server.setPort(m_server.port());
        server.setDatabaseName(database);
        server.setUserName(m_server.user());
        QVERIFY(server.open());
        QCOMPARE(Sql::scalar(server, "SELECT COUNT(*) FROM Users").toLongLong(), users);
        server.close();
        server = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
};

QTEST_MAIN(TestMoveToServer)
#include "tst_movetoserver.moc"
