#include "ModalAnswerer.h"
#include "SoapTestServer.h"
#include "TestEnvironment.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "data/Sql.h"
#include "settings/SettingsStore.h"
#include "shell/ui/TfrmMainForm.h"
#include "sms/SmsPanelConfig.h"
#include "sms/SmsTemplates.h"
#include "sms/ui/TfrmSendSMS.h"
#include "shell/UserRights.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSqlQuery>
#include <QtTest>

namespace {
void storeAccount(const QSqlDatabase &db)
{
    SettingsRecord r = SettingsStore::defaults();
    r.useSms = true;
    r.smsUser = QStringLiteral("shop");
    r.smsPassword = QStringLiteral("pass-1234");
    r.smsNo = QStringLiteral("3000123");
    SettingsStore(db).save(r);
}

void queueThree(const QSqlDatabase &db)
{
    for (int id = 1; id <= 3; ++id)
        Sql::run(db, "INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Message, SMS_Date, SMS_Sended) VALUES (?, ?, ?, ?, 'FALSE')",
                 {id, QStringLiteral("0912000000%1").arg(id), QStringLiteral("قسط %1").arg(id),
                  SmsTemplates::SendMomentText(QDateTime(QDate(2027, 2, id), QTime(9, 0)))});
}

QStringList queueState(const QSqlDatabase &db)
{
    QStringList out;
    QSqlQuery q = Sql::run(db, "SELECT SMS_ID, SMS_Sended FROM SMSList ORDER BY SMS_ID");
    while (q.next())
        out << q.value(0).toString() + ":" + q.value(1).toString();
    return out;
}

TfrmSendSMS *openDialog()
{
    auto *dialog = qobject_cast<TfrmSendSMS *>(ScreenRegistry::create(QStringLiteral("frmSendSMS"), nullptr));
    if (dialog)
        dialog->show();
    return dialog;
}
} // namespace

class SendSmsDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("VANTOR_KEYRING", "off"); }
    void cleanup() { SmsPanelConfig::setCurrent(std::nullopt); }

    // Three queued rows, the panel failing the second: the first is sent, the others wait, the
    // dialog says why and can be left.
    void aFailedRunCanBeLeft()
    {
        TestEnvironment env;
        storeAccount(env.db());
        queueThree(env.db());
        SoapTestServer server;
        server.setHandler([](const SoapTestServer::Request &r) {
            return r.parameter("to") == QLatin1String("09120000002") ? SoapTestServer::fault("Server is busy")
                                                                      : SoapTestServer::defaultReply(r);
        });
        SmsPanelConfig::setCurrent(server.config());
        QPointer<TfrmSendSMS> dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("ارسال پیامک ها به سامانه"));
        QVERIFY(dialog->FToolBar->isHidden());
        QVERIFY(dialog->closeMark()->isHidden());
        QCOMPARE(dialog->Timer1.interval(), 1000);

        QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), TfrmSendSMS::State::Stopped, 8000);
        QCOMPARE(queueState(env.db()), (QStringList{"1:TRUE", "2:FALSE", "3:FALSE"}));
        QCOMPARE(server.posts().size(), 2);
        QCOMPARE(server.requests.constFirst().method, QByteArray("GET")); // the reachability check comes first
        QCOMPARE(server.requests.constFirst().path, QByteArray("/post/Schedule.asmx"));
        QVERIFY(dialog->lblMessage->text().contains(QStringLiteral("Server is busy")));
        QVERIFY(dialog->lblMessage->text().contains(QStringLiteral("2 از 3")));
        QCOMPARE(dialog->gugSendedProgress->maximum(), 3);
        QCOMPARE(dialog->gugSendedProgress->value(), 1);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->FAbort->isVisible());

        dialog->FAbort->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(queueState(env.db()), (QStringList{"1:TRUE", "2:FALSE", "3:FALSE"}));
        delete dialog.data();
    }

    // The panel out of reach: the no-internet text and the exit, a check every second; once it
    // answers, the run starts by itself, sends everything and closes the dialog.
    void waitsForTheInternet()
    {
        TestEnvironment env;
        storeAccount(env.db());
        queueThree(env.db());
        SoapTestServer server;
        server.getStatus = 404;
        SmsPanelConfig::setCurrent(server.config());
        QPointer<TfrmSendSMS> dialog = openDialog();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), TfrmSendSMS::State::NoInternet, 5000);
        QCOMPARE(dialog->lblMessage->text(), TfrmSendSMS::noInternetMessage());
        QVERIFY(dialog->FAbort->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.size() >= 2, 5000); // asked again a second later
        QCOMPARE(server.posts().size(), 0);
        QCOMPARE(queueState(env.db()), (QStringList{"1:FALSE", "2:FALSE", "3:FALSE"}));

        server.getStatus = 200;
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 8000);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(server.posts().size(), 3);
        QCOMPARE(queueState(env.db()), QStringList());
        delete dialog.data();
    }

    // Until the exit is offered, Escape does not close the dialog in the middle of its work.
    void escapeWaitsForTheExit()
    {
        TestEnvironment env;
        storeAccount(env.db());
        queueThree(env.db());
        SoapTestServer server;
        server.setHandler([](const SoapTestServer::Request &) { return SoapTestServer::silence(); });
        SmsPanelConfig::setCurrent(server.config(60000));
        QPointer<TfrmSendSMS> dialog = openDialog();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), TfrmSendSMS::State::Sending, 5000);
        QCOMPARE(dialog->lblMessage->text(), TfrmSendSMS::sendingMessage());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        delete dialog.data(); // closing the program mid-call: the row in flight may have reached the panel
        QCOMPARE(queueState(env.db()), (QStringList{"1:UNSURE", "2:FALSE", "3:FALSE"}));
    }

    // A row left unsure by a run that died: the next run asks the user before anything is sent,
    // and sends it again only when told to.
    void anUnsureRowIsTheUsersToDecide_data()
    {
        QTest::addColumn<bool>("resend");
        QTest::newRow("ارسال مجدد") << true;
        QTest::newRow("ارسال شده است") << false;
    }
    void anUnsureRowIsTheUsersToDecide()
    {
        QFETCH(bool, resend);
        TestEnvironment env;
        storeAccount(env.db());
        queueThree(env.db());
        Sql::run(env.db(), "UPDATE SMSList SET SMS_Sended = 'PDEAD1' WHERE SMS_ID = 2"); // its run died handing it over
        SoapTestServer server;
        SmsPanelConfig::setCurrent(server.config());
        ModalAnswerer answers;
        answers.onNext([](QDialog *) {}); // the send dialog itself, left to its work
        answers.answerMessage(resend);
        QPointer<TfrmSendSMS> dialog = openDialog();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 8000);
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY2(answers.messages.constFirst().startsWith(QStringLiteral("وضعیت نامعلوم|")), qPrintable(answers.messages.constFirst()));
        QVERIFY(answers.messages.constFirst().contains(QStringLiteral("09120000002")));
        QStringList got;
        for (const auto &r : server.posts())
            got << r.parameter("to");
        QCOMPARE(got, resend ? (QStringList{"09120000001", "09120000002", "09120000003"})
                             : (QStringList{"09120000001", "09120000003"}));
        QCOMPARE(queueState(env.db()), QStringList());
        delete dialog.data();
    }

    // From the main window's prompt: an empty queue closes the dialog by itself and the prompt goes.
    void theMainWindowOpensIt()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        storeAccount(env.db());
        Sql::run(env.db(), "INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Sended) VALUES (9, '09120000009', 'TRUE')");
        SoapTestServer server;
        SmsPanelConfig::setCurrent(server.config());
        TfrmMainForm main;
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.show();
        ModalAnswerer answerer; // any other dialog would be rejected and counted
        QString opened;
        answerer.onNext([&opened](QDialog *d) { opened = d->objectName(); }); // left to close by itself
        main.btnSendSMS->click(); // returns when the dialog has closed
        QCOMPARE(opened, QStringLiteral("frmSendSMS"));
        QCOMPARE(answerer.unexpected, 0);
        QCOMPARE(server.posts().size(), 0);
        QCOMPARE(queueState(env.db()), QStringList());
        QVERIFY(!main.pnlMessageBox->isVisible());
    }
};

QTEST_MAIN(SendSmsDialogTest)
#include "tst_sendsmsdialog.moc"
