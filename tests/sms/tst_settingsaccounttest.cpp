/*
 * Tests the panel test button on the settings screen's SMS tab. Each test starts a SoapTestServer,
 * makes it the current panel through SmsPanelConfig::setCurrent, types an account into a
 * TfrmSetting without storing it, presses btnTestSMSPanel, and reads back lblResult,
 * lblYourCredit, the button's enabled state and the requests the server recorded. The handler
 * decides how the panel answers the SendSimpleSMS2 call. A GetCredit call always gets the server's
 * default reply, so the credit line only depends on whether the send result counted as a success
 * with a message id.
 */
#include "SoapTestServer.h"
#include "TestEnvironment.h"
#include "common/ui/TvxButton.h"
#include "settings/ui/SettingsSmsTab.h"
#include "settings/ui/TfrmSetting.h"
#include "sms/SmsAccountTest.h"
#include "sms/SmsPanelConfig.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {
// The settings screen with an account typed (not stored) and the test's mobile number.
void typeAccount(TfrmSetting &screen, const QString &mobile)
{
    screen.smsTab()->chkUseSMS->setChecked(true);
    // The user name is padded with spaces, and the panel is later expected to receive it without
    // them, so the typed text is trimmed before it is sent.
    screen.smsTab()->edtSET_SMS_User->setText(QStringLiteral(" shop "));
    screen.smsTab()->edtSET_SMS_Password->setText(QStringLiteral("pass-1234"));
    screen.smsTab()->edtSET_SMS_No->setText(QStringLiteral("3000123"));
    screen.smsTab()->edtYourMobile->setText(mobile);
}
} // namespace

class SettingsAccountTest : public QObject
{
    Q_OBJECT
private slots:
    // Set once for the whole run, before any screen is built.
    void initTestCase() { qputenv("VANTOR_KEYRING", "off"); }
    // Clears the current panel after every test, so that no test uses another test's server.
    void cleanup() { SmsPanelConfig::setCurrent(std::nullopt); }

    void thePanelsAnswerIsShown_data()
    {
        // The reply column chooses the answer to the send call only, because the handler returns
        // the default reply to GetCredit before the switch is reached.
        QTest::addColumn<int>("reply"); // 0: result text below, 1: SOAP fault, 2: HTML page, 3: silence
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("credit");
        // A 20-character result counts as a message id, and only in that case is the credit asked
        // for. The default credit of 125000.6 is shown rounded to 125,001 with a thousands
        // separator.
        QTest::newRow("message id") << 0 << "12345678901234567890" << QStringLiteral("ارسال با موفقیت انجام شد.")
                                    << QStringLiteral("اعتبار سامانه شما: 125,001");
        // Code 1 shows the success text without the trailing period and asks for no credit, so
        // only one post is expected.
        QTest::newRow("1: sent, no credit") << 0 << "1" << QStringLiteral("ارسال با موفقیت انجام شد") << QString();
        QTest::newRow("wrong password") << 0 << "0" << QStringLiteral("نام کاربری یا رمز صحیح نمی باشد") << QString();
        // A known number with no text leaves the result label empty.
        QTest::newRow("unknown code") << 0 << "11" << QString() << QString();
        QTest::newRow("not a number") << 0 << "Error" << SmsAccountTest::unreadableResultMessage() << QString();
        QTest::newRow("SOAP fault") << 1 << "" << QStringLiteral("سامانه پیامکی درخواست را نپذیرفت: Invalid user") << QString();
        QTest::newRow("error page") << 2 << "" << QStringLiteral("سامانه پیامکی به جای پاسخ، صفحه خطا فرستاد (کد 502). لطفاً بعداً مجدداً تلاش نمایید.")
                                    << QString();
        QTest::newRow("no answer") << 3 << "" << QStringLiteral("سامانه پیامکی در زمان مقرر پاسخ نداد. اتصال اینترنت را بررسی نموده و مجدداً تلاش نمایید.")
                                   << QString();
    }
    void thePanelsAnswerIsShown()
    {
        QFETCH(int, reply);
        QFETCH(QString, result);
        QFETCH(QString, shown);
        QFETCH(QString, credit);
        TestEnvironment env;
        SoapTestServer server;
        server.setHandler([reply, result](const SoapTestServer::Request &r) {
            if (r.operation() == QLatin1String("GetCredit"))
                return SoapTestServer::defaultReply(r);
            switch (reply) {
            case 0: return SoapTestServer::result(r.operation(), result);
            case 1: return SoapTestServer::fault("Invalid user");
            case 2: return SoapTestServer::htmlPage(502);
            default: return SoapTestServer::silence();
            }
        });
        // The argument is the call's time-out in milliseconds. It is kept short so that the
        // silence row ends well inside the 5-second wait.
        SmsPanelConfig::setCurrent(server.config(400));
        TfrmSetting screen;
        // The mobile number is padded with spaces and must reach the panel trimmed.
        typeAccount(screen, QStringLiteral(" 09121234567 "));
        screen.show();

        screen.smsTab()->btnTestSMSPanel->click();
        // This is checked straight after the click, before the event loop runs, so the button is
        // disabled synchronously by the click.
        QVERIFY(!screen.smsTab()->btnTestSMSPanel->isEnabled()); // until the answer is in
        QCOMPARE(screen.smsTab()->lblResult->text(), SmsAccountTest::sendingMessage());
        QTRY_VERIFY_WITH_TIMEOUT(screen.smsTab()->btnTestSMSPanel->isEnabled(), 5000);
        QCOMPARE(screen.smsTab()->lblResult->text(), shown);
        QCOMPARE(screen.smsTab()->lblYourCredit->text(), credit);

        const QList<SoapTestServer::Request> posts = server.posts();
        // One post is expected for the send, plus a second for GetCredit only in the rows that
        // expect a credit line.
        QCOMPARE(posts.size(), credit.isEmpty() ? 1 : 2);
        const SoapTestServer::Request &send = posts.constFirst();
        QCOMPARE(send.path, QByteArray("/post/Send.asmx"));
        QCOMPARE(send.operation(), QStringLiteral("SendSimpleSMS2"));
        QCOMPARE(send.parameter("username"), QStringLiteral("shop"));
        QCOMPARE(send.parameter("password"), QStringLiteral("pass-1234"));
        QCOMPARE(send.parameter("to"), QStringLiteral("09121234567"));
        QCOMPARE(send.parameter("from"), QStringLiteral("3000123"));
        QCOMPARE(send.parameter("text"), SmsAccountTest::testMessageText());
        QCOMPARE(send.parameter("isflash"), QStringLiteral("false"));
        if (!credit.isEmpty()) {
            QCOMPARE(posts[1].operation(), QStringLiteral("GetCredit"));
            QCOMPARE(posts[1].parameter("username"), QStringLiteral("shop"));
            QCOMPARE(posts[1].parameter("password"), QStringLiteral("pass-1234"));
        }
        // No result text may echo the password, including the fault and error-page texts.
        QVERIFY(!screen.smsTab()->lblResult->text().contains(QStringLiteral("pass-1234")));
    }

    // No panel chosen: the test says so; the address typed in the field is the one tried, saved or not.
    void thePanelIsTheShopsChoice()
    {
        TestEnvironment env;
        SoapTestServer server;
        // An empty configuration has no address, so the test must refuse at once rather than post
        // anything.
        SmsPanelConfig::setCurrent(SmsPanelConfig());
        TfrmSetting screen;
        QCOMPARE(screen.smsTab()->edtSmsPanelAddress->text(), QString());
        typeAccount(screen, QStringLiteral("09121234567"));
        screen.smsTab()->btnTestSMSPanel->click();
        QCOMPARE(screen.smsTab()->lblResult->text(), SmsPanelConfig::missingAddressMessage());
        // The button stays enabled because no call was started.
        QVERIFY(screen.smsTab()->btnTestSMSPanel->isEnabled());

        // Only the address field changes here, and nothing is saved, so the address in the field
        // is the one the next click tries.
        screen.smsTab()->edtSmsPanelAddress->setText(server.config().address());
        screen.smsTab()->btnTestSMSPanel->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen.smsTab()->btnTestSMSPanel->isEnabled(), 5000);
        QVERIFY(!server.posts().isEmpty());
        QCOMPARE(server.posts().constFirst().operation(), QStringLiteral("SendSimpleSMS2"));
    }

    // No call goes out for a mobile number that is missing or cannot be one.
    void aWrongMobileIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   ";
        QTest::newRow("too short") << "0912";
        QTest::newRow("letters") << "0912abc4567";
    }
    void aWrongMobileIsRefusedAtOnce()
    {
        QFETCH(QString, mobile);
        TestEnvironment env;
        SoapTestServer server;
        SmsPanelConfig::setCurrent(server.config());
        TfrmSetting screen;
        typeAccount(screen, mobile);
        // A stale credit line is written first, so the test can check that a refused number clears
        // it.
        screen.smsTab()->lblYourCredit->setText(QStringLiteral("اعتبار سامانه شما: 5"));
        screen.smsTab()->btnTestSMSPanel->click();
        QCOMPARE(screen.smsTab()->lblResult->text(), QStringLiteral("لطفا شماره موبایل خود را به صورت صحیح درج نمایید."));
        QVERIFY(screen.smsTab()->lblYourCredit->text().isEmpty());
        QVERIFY(screen.smsTab()->btnTestSMSPanel->isEnabled());
        // Gives any call that had been started time to reach the server before the request count
        // is checked.
        QTest::qWait(50);
        QCOMPARE(server.requests.size(), 0);
    }
};

// A full application object is needed because the tests show widgets.
QTEST_MAIN(SettingsAccountTest)
#include "tst_settingsaccounttest.moc"
