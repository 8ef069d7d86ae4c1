/*
 * Tests the main window TfrmMainForm: which menu buttons show for each role and the role check
 * made again on click, logging in as someone else through btnClose, screens placed into pnlParent
 * by ShowFrame and found by frame(), the message shown for screens ScreenRegistry lacks, the
 * header's user name and photo, and the SMS check that counts unsent SMSList rows and releases due
 * reminders. The session is set before the window is built, since the window reads it then. Most
 * tests stop tmrSMSCheck, and some tmrStart, so a timer cannot open a prompt or dialog that the
 * test is not answering.
 */
#include "LoginDriver.h"
#include "ModalAnswerer.h"
#include "SoapTestServer.h"
#include "SampleData.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/ScreenFrame.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "data/AppInfo.h"
#include "data/Sql.h"
#include "common/JalaliDate.h"
#include "sales/InstallmentPayment.h"
#include "settings/OptionStore.h"
#include "sms/ReminderQueue.h"
#include "sms/ReminderSteps.h"
#include "shell/ui/TfrmMainForm.h"
#include "sms/SmsPanelConfig.h"
#include "shell/Session.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QtTest>

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { AppLook::fontFamily(); }

    // Only role 0 sees the users and settings buttons; the other buttons show for every role.
    void menuEntriesFollowTheRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("adminEntries");
        QTest::newRow("administrator") << 0 << true;
        QTest::newRow("sales manager") << 1 << false;
        QTest::newRow("viewer") << 2 << false;
    }
    void menuEntriesFollowTheRole()
    {
        QFETCH(int, role);
        QFETCH(bool, adminEntries);
        TestEnvironment env;
        TestEnvironment::setSession("u", "u", role);
        TfrmMainForm main;
        main.show();
        QCOMPARE(main.btnUsers->isVisible(), adminEntries);
        QCOMPARE(main.btnSetting->isVisible(), adminEntries);
        QVERIFY(main.btnHome->isVisible() && main.btnAbout->isVisible() && main.btnClose->isVisible());
    }

    // The buttons keep the visibility set when the window was built, so this checks that a click
    // by a viewer is still refused.
    void adminScreensRefusedAfterLoggingInAsAnotherRole()
    {
        TestEnvironment env;
        SampleData::fill(env.db());
        TestEnvironment::setSession("admin", "admin", 0);
        TfrmMainForm main;
        // Stopped so that the SMS prompt cannot appear during the test.
        main.tmrSMSCheck.stop();
        main.show();
        ModalAnswerer answerer;
        answerer.onNext([](QDialog *d) { typeLogin(static_cast<TfrmLogin *>(d), "viewer", SampleData::password()); });
        main.btnClose->click();
        QVERIFY(main.isVisible()); // a successful login keeps the window
        QCOMPARE(Session::current().role, 2);
        QVERIFY(main.btnUsers->isVisible()); // set at creation, still checked when clicked

        // Exactly two boxes are expected, one for each refused click.
        answerer.answerMessages(2);
        main.btnUsers->click();
        main.btnSetting->click();
        QCOMPARE(answerer.messageTexts(),
                 (QStringList{QStringLiteral("گزینه کاربرها فقط برای مدیران سیستم قابل دسترسی می باشد."),
                              QStringLiteral("گزینه تنظیمات فقط برای مدیران سیستم قابل دسترسی می باشد.")}));
        // Neither refused screen was created.
        QVERIFY(!main.frame("frmUser") && !main.frame("frmSetting"));
    }

    // Clicking FClose opens the login; closing that login with its close label, without logging
    // in, ends the program, so the window is hidden.
    void abandoningTheLoginEndsTheProgram()
    {
        TestEnvironment env;
        SampleData::fill(env.db());
        TestEnvironment::setSession("admin", "admin", 0);
        TfrmMainForm main;
        main.tmrSMSCheck.stop();
        main.show();
        ModalAnswerer answerer;
        answerer.onNext([](QDialog *d) { QTest::mouseClick(static_cast<TfrmLogin *>(d)->lblClose, Qt::LeftButton); });
        QTest::mouseClick(main.FClose, Qt::LeftButton);
        QVERIFY(!main.isVisible());
    }

    // Given a real size so the inset of the screen inside pnlParent is checked against real
    // numbers.
    void screensAreCreatedOnceAndRecreatedAfterClosing()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", 0);
        TfrmMainForm main;
        main.tmrSMSCheck.stop();
        main.resize(1200, 700);
        main.show();
        main.btnAbout->click();
        QPointer<QWidget> about = main.frame("frmAbout");
        QVERIFY(about);
        // The version and the data folder, as support asks for them.
        QCOMPARE(about->findChild<QLabel *>("lblVersion")->text(), AppInfo::version());
        QCOMPARE(about->findChild<QLabel *>("lblDataFolder")->text(), QDir::toNativeSeparators(env.folder()));
        // The shown screen's object name is the asked name with "1" added, while frame() still
        // finds it by the asked name.
        QCOMPARE(about->objectName(), QStringLiteral("frmAbout1"));
        // Screens fill pnlParent less 5 pixels on each side: a 1000×600 panel gives QRect(5, 5,
        // 990, 590).
        QCOMPARE(about->geometry(), QRect(5, 5, main.pnlParent->width() - 10, main.pnlParent->height() - 10));
        main.btnAbout->click();
        // A second click shows the same screen again instead of adding another child.
        QCOMPARE(main.pnlParent->findChildren<QWidget *>("frmAbout1", Qt::FindDirectChildrenOnly).size(), 1);
        QCOMPARE(main.frame("frmAbout"), about.data());

        QCOMPARE(main.ShowFrame("frmNoSuchScreen"), nullptr); // nothing visible happens
        QVERIFY(!main.frame("frmNoSuchScreen"));

        // The back button closes the screen; the QPointer shows when it is gone, after which
        // ShowFrame makes a new one.
        static_cast<ScreenFrame *>(about.data())->backButton()->click();
        QTRY_VERIFY(about.isNull()); // destroyed after the click has finished
        QVERIFY(main.ShowFrame("frmAbout"));
    }

    // An entry whose screen this version does not have yet says so instead of doing nothing.
    void entriesOfScreensNotBuiltYetSaySo_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("screen");
        QTest::newRow("menu: sales") << "btnSales" << "frmInvoices";
        QTest::newRow("menu: stock") << "btnStock" << "frmStocks";
        QTest::newRow("menu: reports") << "btnReports" << "frmReports";
        QTest::newRow("home: new invoice") << "btnInvoice_Add" << "frmInvoice";
        QTest::newRow("home: delivery") << "btnDelivery" << "frmDelivery";
    }
    void entriesOfScreensNotBuiltYetSaySo()
    {
        QFETCH(QString, button);
        QFETCH(QString, screen);
        // Skipped once the registry has the screen, so the row drops away when the screen is
        // added.
        if (ScreenRegistry::contains(screen))
            QSKIP("that screen is built");
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        TfrmMainForm main;
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.show();
        // Home is shown first because some of the buttons belong to the home screen.
        main.ShowFrame("frmHome");
        auto *b = main.findChild<TvxButton *>(button);
        QVERIFY(b);
        ModalAnswerer answerer;
        answerer.answerMessage();
        b->click();
        // The recorded text is the caption and the message joined by a bar.
        QCOMPARE(answerer.messages, QStringList{QStringLiteral("پیام|") + TfrmMainForm::screenNotReadyMessage()});
        QVERIFY(!main.frame(screen));
        // The home screen stays in place after the message.
        QVERIFY(main.frame("frmHome")->isVisible());
    }

    void headerNamesTheLoggedInUser()
    {
        TestEnvironment env;
        SampleData::fill(env.db());
        TestEnvironment::setSession("admin", QStringLiteral("مدیریت فروشگاه"), RoleAdmin);
        TfrmMainForm main;
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.show();
        QCOMPARE(main.lblUserName->text(), QStringLiteral("مدیریت فروشگاه"));
        QVERIFY(main.lblUserName->isVisible());
        // Next to the photo, inside the header.
        const QRect photo = main.imgUserImage->geometry(), name = main.lblUserName->geometry();
        // Within 20 pixels on either side, so the check holds whichever side of the photo the name
        // is laid out.
        QVERIFY(qAbs(photo.left() - name.right()) < 20 || qAbs(name.left() - photo.right()) < 20);
        QVERIFY(main.pnlHeader->rect().contains(name));

        ModalAnswerer answerer;
        answerer.onNext([](QDialog *d) { typeLogin(static_cast<TfrmLogin *>(d), "viewer", SampleData::password()); });
        main.btnClose->click();
        QVERIFY(main.isVisible());
        // After logging in as the viewer the label shows the new session's name.
        QCOMPARE(main.lblUserName->text(), Session::current().userName); // whoever works now
        QVERIFY(main.lblUserName->text() != QStringLiteral("مدیریت فروشگاه"));
    }

    // Rows 1 to 3 are flagged FALSE and counted; row 4 is TRUE and row 5 has no flag, so the
    // prompt offers 3.
    void smsPromptCountsUnsentRows()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", 0);
        QSqlDatabase db = env.db();
        for (int i = 1; i <= 3; ++i)
            Sql::run(db, "INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Sended) VALUES (?, '0912', 'FALSE')", {i});
        Sql::run(db, "INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Sended) VALUES (4, '0912', 'TRUE')");
        Sql::run(db, "INSERT INTO SMSList (SMS_ID, SMS_To) VALUES (5, '0912')"); // empty flag: not counted
        TfrmMainForm main;
        main.show();
        QVERIFY(!main.pnlMessageBox->isVisible());
        // The first check runs about a second after the window is shown; 2500 ms leaves room for
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(main.pnlMessageBox->isVisible(), 2500); // first tick after one second
        QVERIFY(!main.pnlFooter->isVisible());
        QCOMPARE(main.lblMessageText->text(),
                 QStringLiteral("شما تعداد 3 پیامک جهت ارسال به سامانه پیامکی دارید. آیا ارسال شود؟"));
        // After the first tick the check repeats every 300000 ms, five minutes.
        QCOMPARE(main.tmrSMSCheck.interval(), 300000);

        // The sending dialog opens; without settings it sends nothing and closes by itself.
        SoapTestServer panel;
        // The test server's panel settings are current only while the sending dialog runs, and are
        // cleared after the click so no later code reaches the server.
        SmsPanelConfig::setCurrent(panel.config());
        ModalAnswerer answerer;
        QString opened;
        answerer.onNext([&opened](QDialog *d) { opened = d->objectName(); });
        main.btnSendSMS->click();
        SmsPanelConfig::setCurrent(std::nullopt);
        QCOMPARE(opened, QStringLiteral("frmSendSMS"));
        // No request reached the panel.
        QCOMPARE(panel.posts().size(), 0);
        QVERIFY(!main.pnlMessageBox->isVisible());
        QVERIFY(main.pnlFooter->isVisible());
    }

    void noPromptWithoutUnsentRows()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", 0);
        TfrmMainForm main;
        main.show();
        // The check runs in the background; smsCheckUnderWay stays true until it has finished and
        // set the prompt.
        main.checkSmsQueue();
        QTRY_VERIFY(!main.smsCheckUnderWay());
        QVERIFY(!main.pnlMessageBox->isVisible());
        QVERIFY(main.pnlFooter->isVisible());
    }

    // The check releases the reminders whose day has come (on its worker's connection) and counts
    // them with the rest; a row paid meanwhile keeps its reminder waiting.
    void smsCheckReleasesRemindersDue_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("prompted"); // how many the prompt offers; 0: no prompt
        QTest::newRow("unpaid") << QString() << 1;
        QTest::newRow("paid") << InstallmentPayment::paidStatus() << 0;
    }
    void smsCheckReleasesRemindersDue()
    {
        QFETCH(QString, status);
        QFETCH(int, prompted);
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", 0);
        QSqlDatabase db = env.db();
        // Turns on SMS and scheduled reminders for the shop.
        Sql::run(db, "INSERT INTO Settings (SET_Co_Name, SET_USE_SMS, SET_Schedule_SMS, SET_Schedule_Day, SET_Schedule_Text) "
                     "VALUES ('فروشگاه', 'TRUE', 'TRUE', 3, 'T [INSMNO]')");
        // A single reminder step, numbered 0, whose message text is "Z [INSMNO]".
        OptionStore(db).setValue(ReminderSteps::OptionName, ReminderSteps::encode({{0, QStringLiteral("Z [INSMNO]")}}));
        Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Sex, CUST_Mobile1, CUST_Type) "
                     "VALUES (12345679, 'رضا', 'احمدی', 'آقا', '09121234567', 'CUSTOMER')");
        Sql::run(db, "INSERT INTO InvoiceList (INVL_No, INVL_CUST_Code, INVL_Installmented) VALUES (40, 12345679, 'TRUE')");
        // The installment falls due tomorrow.
        const QDate due = QDate::currentDate().addDays(1);
        Sql::run(db,
                 "INSERT INTO Installments (INSM_ID, INSM_INVL_No, INSM_Row, INSM_Num, INSM_Fee, INSM_TDate, INSM_Status, "
                 "INSM_CUST_Code, INSM_SMS_Sended) VALUES (1, 40, 1, 3, 1500000, ?, ?, 12345679, 'TRUE')",
                 {JalaliDate::toText(due), status.isEmpty() ? InstallmentPayment::unpaidStatus() : status});
        // The reminder starts with SMS id 0, not yet released; it is due an hour from now.
        Sql::run(db, "INSERT INTO SmsReminders (SMSR_SMS_ID, SMSR_INVL_No, SMSR_INSM_Row, SMSR_Step, SMSR_Moment) "
                     "VALUES (0, 40, 1, 0, ?)",
                 // Within the day ahead whatever the hour of the run (tomorrow 09:00 is not, before 09:00).
                 {ReminderQueue::momentKey(QDateTime::currentDateTime().addSecs(3600))});
        TfrmMainForm main;
        main.show();
        main.checkSmsQueue();
        QTRY_VERIFY(!main.smsCheckUnderWay());
        QCOMPARE(main.pnlMessageBox->isVisible(), prompted > 0);
        if (prompted > 0)
            QCOMPARE(main.lblMessageText->text(),
                     QStringLiteral("شما تعداد %1 پیامک جهت ارسال به سامانه پیامکی دارید. آیا ارسال شود؟").arg(prompted));
        // Each released reminder adds one SMSList row with the step's text filled in.
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM SMSList WHERE SMS_Message = 'Z 1'").toInt(), prompted);
        // A released reminder gets a nonzero SMS id; a withheld one keeps 0.
        QCOMPARE(Sql::scalar(db, "SELECT SMSR_SMS_ID <> 0 FROM SmsReminders").toBool(), prompted > 0);
    }

    void headerShowsTheSessionPhoto()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", 0);
        // A 20×20 red image; any pixel inside it, such as (5, 5), must come out red in the header.
        QImage photo(20, 20, QImage::Format_RGB32);
        photo.fill(Qt::red);
        Session::current().photo = photo;
        TfrmMainForm main;
        main.show();
        QCOMPARE(main.imgUserImage->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
