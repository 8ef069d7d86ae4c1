/*
 * Tests the login dialog TfrmLogin against a fresh database per test: creating the first
 * administrator, refusing empty, wrong or unhashed credentials, remembering the last user in an
 * ini file with a copied photo, focus and Enter-key handling, and the static Execute entry. Each
 * test builds a TestEnvironment, usually fills it with SampleData, and clears TDM's new-database
 * flag before the dialog is built. ModalAnswerer answers the message boxes and dialogs that open
 * meanwhile and records their texts. LoginDriver's typeLogin fills the fields and submits, and the
 * outcome is read from Session::current(), the Users table and RememberedUser::iniPath().
 */
#include "LoginDriver.h"
#include "ModalAnswerer.h"
#include "SampleData.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/TFvxMessageForm.h"
#include "data/AppFolders.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "shell/PasswordHasher.h"
#include "shell/RememberedUser.h"
#include "shell/ui/TfrmWellcome.h"
#include "shell/Session.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

class LoginTest : public QObject
{
    Q_OBJECT

    static void addUser(const QSqlDatabase &db, int no, const QString &id, const QString &password, const QVariant &roll)
    {
        Sql::run(db,
                 "INSERT INTO Users (USER_No, USER_ID, USER_Email, USER_Name, USER_Family, USER_Password, USER_Roll) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {no, id, id + "@shop.ir", QStringLiteral("علی"), QStringLiteral("رضایی"), PasswordHasher::hash(password), roll});
    }

private slots:
    void initTestCase() { AppLook::fontFamily(); }

    // Starts without a database; the first login then creates the administrator from what is
    // typed.
    void firstRunMakesTheAdministrator()
    {
        TestEnvironment env(false);
        ModalAnswerer answerer;
        bool welcomeShown = false;
        // Records whether the first dialog to open is the welcome dialog, and accepts it so the
        // login can go on.
        answerer.onNext([&](QDialog *d) {
            welcomeShown = qobject_cast<TfrmWellcome *>(d) != nullptr;
            d->accept();
        });
        TfrmLogin login; // creates the database: the welcome dialog follows
        QVERIFY(login.databaseReady());
        login.show();
        // The welcome dialog comes up only once the event loop runs after show(), so the check
        // retries until it does.
        QTRY_VERIFY(welcomeShown);
        // Once the welcome dialog has run, the new-database flag is down again.
        QVERIFY(!TDM::newDatabaseCreated());
        QVERIFY(login.edtUSER_ID->isVisible()); // nobody remembered: both fields asked

        // Answers the one greeting box that follows a successful first login.
        answerer.answerMessage(true);
        // A password with a quote and Persian letters, to show it is neither cut at the quote nor
        // stored as typed.
        typeLogin(&login, QStringLiteral("boss"), QStringLiteral("رمز ' عبور"));
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(answerer.messages.size(), 1);
        QVERIFY(answerer.messages[0].startsWith(QStringLiteral("خوش آمدید!|کاربر گرامی")));

        // Exactly one row is expected: number 1, the typed id, a fixed display name rather than
        // anything typed, and role text "0", the administrator.
        QSqlQuery q = Sql::run(env.db(), "SELECT USER_No, USER_ID, USER_Name, USER_Roll, USER_Password FROM Users");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("boss"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("مدیریت"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("0"));
        QVERIFY(q.value(4).toString() != QStringLiteral("رمز ' عبور")); // never stored as typed
        QVERIFY(PasswordHasher::verify(QStringLiteral("رمز ' عبور"), q.value(4).toString()));
        QVERIFY(!q.next());
        QCOMPARE(Session::current().userName, QStringLiteral("مدیریت"));
        QCOMPARE(Session::current().role, 0);
        // The administrator made on first run is not remembered: no ini file is written.
        QVERIFY(!QFileInfo::exists(RememberedUser::iniPath()));
    }

    // One empty field at a time; in both cases the dialog must ignore the submit.
    void firstRunWithAnEmptyFieldDoesNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("no name") << "" << "secret";
        QTest::newRow("no password") << "boss" << "";
    }
    void firstRunWithAnEmptyFieldDoesNothing()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        TestEnvironment env;
        TDM::setNewDatabaseCreated(false);
        ModalAnswerer answerer;
        TfrmLogin login;
        login.show();
        typeLogin(&login, user, password);
        // Gives any message box time to open before checking that none did.
        QTest::qWait(50);
        QVERIFY(login.isVisible());
        QCOMPARE(login.result(), int(QDialog::Rejected));
        QVERIFY(answerer.messages.isEmpty());
        // No dialog appeared that the answerer was not told to expect.
        QCOMPARE(answerer.unexpected, 0);
        // No user was added, so an empty field does not start the first-run creation.
        QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Users").toInt(), 0);
    }

    // All three rows must get the same single message; in the third, quotes in both fields still
    // match no user.
    void wrongCredentialsWarnAndClearThePassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "admin" << "4321";
        QTest::newRow("unknown user") << "nobody" << "1234";
        QTest::newRow("injection attempt") << "admin' OR '1'='1" << "x' OR '1'='1";
    }
    void wrongCredentialsWarnAndClearThePassword()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        TestEnvironment env;
        SampleData::fill(env.db());
        TDM::setNewDatabaseCreated(false);
        ModalAnswerer answerer;
        answerer.answerMessage(true);
        TfrmLogin login;
        login.show();
        typeLogin(&login, user, password);
        QCOMPARE(answerer.messageTexts(),
                 QStringList{QStringLiteral("مشخصات کاربری یا رمز عبور اشتباه است. لطفا با مدیریت نرم افزار تماس بگیرید.")});
        QVERIFY(login.isVisible());
        // The dialog stays open with the password cleared, so the next try starts from an empty
        // password.
        QVERIFY(login.edtUSER_Password->text().isEmpty());
        QVERIFY(Session::current().userId.isEmpty());
    }

    // The first login runs in its own block so that dialog is destroyed before the second one
    // reads the remembered user.
    void rememberedUserOnlyTypesThePassword()
    {
        TestEnvironment env;
        SampleData::fill(env.db());
        TDM::setNewDatabaseCreated(false);
        {
            TfrmLogin login;
            login.show();
            typeLogin(&login, QStringLiteral("admin"), SampleData::password());
            QCOMPARE(login.result(), int(QDialog::Accepted));
        }
        QCOMPARE(Session::current().userId, QStringLiteral("admin"));
        QCOMPARE(Session::current().userName, QStringLiteral("مدیریت فروشگاه"));
        QCOMPARE(Session::current().role, 0);
        QVERIFY(!Session::current().photo.isNull());
        // The remembered user lives in an ini group vxUserInfo holding id, display name, e-mail
        // and the photo's file name; the photo itself is copied into UserInfoFolder as the id plus
        // ".png".
        QSettings ini(RememberedUser::iniPath(), QSettings::IniFormat);
        QCOMPARE(ini.value("vxUserInfo/UserID").toString(), QStringLiteral("admin"));
        QCOMPARE(ini.value("vxUserInfo/UserName").toString(), QStringLiteral("مدیریت فروشگاه"));
        QCOMPARE(ini.value("vxUserInfo/UserEmail").toString(), QStringLiteral("admin@shop.ir"));
        QCOMPARE(ini.value("vxUserInfo/UserPhoto").toString(), QStringLiteral("admin.png"));
        QVERIFY(QFileInfo::exists(AppFolders::UserInfoFolder() + "admin.png"));

        // Clears the session id so the second login can only succeed by setting it again.
        Session::current().userId.clear();
        TfrmLogin again;
        again.show();
        // With a remembered user the id field is hidden and the name and photo are shown instead.
        QVERIFY(!again.edtUSER_ID->isVisible());
        QCOMPARE(again.lblUSER_Name->text(), QStringLiteral("مدیریت فروشگاه"));
        QVERIFY(again.imgUSER_Photo->isVisible());
        // No id is typed: the dialog takes the remembered one.
        typeLogin(&again, QString(), SampleData::password());
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(Session::current().userId, QStringLiteral("admin"));
    }

    // The user types at once: into the login name when nobody is remembered, else into the password.
    void theFirstFieldHasTheFocusWhenTheDialogOpens_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::newRow("nobody remembered") << false;
        QTest::newRow("a remembered user") << true;
    }
    // For a remembered user the first dialog is never shown; typeLogin still logs in and writes
    // the ini file.
    void theFirstFieldHasTheFocusWhenTheDialogOpens()
    {
        QFETCH(bool, remembered);
        TestEnvironment env;
        SampleData::fill(env.db());
        TDM::setNewDatabaseCreated(false);
        if (remembered) {
            TfrmLogin first;
            typeLogin(&first, QStringLiteral("admin"), SampleData::password());
        }
        TfrmLogin login;
        login.show();
        // Focus lands only in an active window, so the window must be active before the focus is
        // checked.
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QLineEdit *expected = remembered ? login.edtUSER_Password : login.edtUSER_ID;
        QVERIFY(expected->isVisible());
        // The focus may be set after a queued event, hence the retrying compare.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(expected));
    }

    // The second login switches users through newUserClick, which shows an empty id field and
    // hides the remembered name.
    void anotherUserReplacesTheRememberedOne()
    {
        TestEnvironment env;
        SampleData::fill(env.db());
        TDM::setNewDatabaseCreated(false);
        {
            TfrmLogin first;
            typeLogin(&first, QStringLiteral("admin"), SampleData::password());
        }
        QVERIFY(QFileInfo::exists(AppFolders::UserInfoFolder() + "admin.png"));
        TfrmLogin second;
        second.show();
        second.newUserClick();
        QVERIFY(second.edtUSER_ID->isVisible() && second.edtUSER_ID->text().isEmpty());
        QVERIFY(!second.lblUSER_Name->isVisible());
        typeLogin(&second, QStringLiteral("viewer"), SampleData::password());
        QCOMPARE(second.result(), int(QDialog::Accepted));
        // The old user's photo copy is removed and the new user's written, so only one remembered
        // photo stays in the folder.
        QVERIFY(!QFileInfo::exists(AppFolders::UserInfoFolder() + "admin.png"));
        QVERIFY(QFileInfo::exists(AppFolders::UserInfoFolder() + "viewer.png"));
        QCOMPARE(Session::current().role, 2);
        RememberedUser r;
        r.load();
        QCOMPARE(r.UserID, QStringLiteral("viewer"));
        // The remembered login is the user's alone.
        QCOMPARE(QFile::permissions(RememberedUser::iniPath()) &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    // roll is the USER_Roll text or null; the expected role is its number, and a null gives role
    // 1.
    void unusualNamesAndRoles_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QVariant>("roll");
        QTest::addColumn<int>("role");
        QTest::newRow("quote in name") << "o'brien" << "pa'ss" << QVariant("2") << 2;
        QTest::newRow("Persian name and password") << QStringLiteral("مدیر") << QStringLiteral("رمز") << QVariant("0") << 0;
        QTest::newRow("empty role means 1") << "clerk" << "1" << QVariant() << 1;
    }
    void unusualNamesAndRoles()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QVariant, roll);
        QFETCH(int, role);
        TestEnvironment env;
        addUser(env.db(), 1, user, password, roll);
        TDM::setNewDatabaseCreated(false);
        TfrmLogin login;
        typeLogin(&login, user, password);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(Session::current().userId, user);
        QCOMPARE(Session::current().role, role);
        QVERIFY(Session::current().photo.isNull()); // a user without a photo has none
    }

    // Stored texts PasswordHasher did not make, each typed back exactly as stored; none may log
    // in.
    void storedPasswordThatIsNoHashNeverLogsIn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("clear text typed as stored") << "plain" << "plain";
        QTest::newRow("persian clear text") << QStringLiteral("رمز") << QStringLiteral("رمز");
        QTest::newRow("the stored text itself") << "$argon2i$v=19$m=4096,t=3,p=1$c2FsdA$aGFzaA" << "$argon2i$v=19$m=4096,t=3,p=1$c2FsdA$aGFzaA";
        // An empty stored password with a single blank typed, so the field is not empty and the
        // check is reached.
        QTest::newRow("empty stored, blank typed") << "" << " ";
    }
    void storedPasswordThatIsNoHashNeverLogsIn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        TestEnvironment env;
        // Only id, password and roll are filled; the other user columns stay empty.
        Sql::run(env.db(), "INSERT INTO Users (USER_No, USER_ID, USER_Password, USER_Roll) VALUES (1, 'old', ?, '0')", {stored});
        TDM::setNewDatabaseCreated(false);
        ModalAnswerer answerer;
        answerer.answerMessage(true);
        TfrmLogin login;
        login.show();
        typeLogin(&login, QStringLiteral("old"), typed);
        QCOMPARE(answerer.messageTexts(),
                 QStringList{QStringLiteral("مشخصات کاربری یا رمز عبور اشتباه است. لطفا با مدیریت نرم افزار تماس بگیرید.")});
        QVERIFY(login.isVisible());
        QVERIFY(Session::current().userId.isEmpty());
        // A failed login leaves the stored text untouched and remembers no one.
        QCOMPARE(Sql::scalar(env.db(), "SELECT USER_Password FROM Users").toString(), stored); // nothing rewritten
        QVERIFY(!QFile::exists(RememberedUser::iniPath()));
    }

    // Execute opens the dialog modally, so the answerer acts on it: clicking the close label makes
    // Execute return false, a login makes it return true.
    void closeMarkAbandonsAndExecuteAnswers()
    {
        TestEnvironment env;
        SampleData::fill(env.db());
        TDM::setNewDatabaseCreated(false);
        ModalAnswerer answerer;
        answerer.onNext([](QDialog *d) { QTest::mouseClick(static_cast<TfrmLogin *>(d)->lblClose, Qt::LeftButton); });
        QVERIFY(!TfrmLogin::Execute());
        answerer.onNext([](QDialog *d) { typeLogin(static_cast<TfrmLogin *>(d), "sales", SampleData::password()); });
        QVERIFY(TfrmLogin::Execute());
        // The sample "sales" user has role 1.
        QCOMPARE(Session::current().role, 1);
    }

    // Enter in the id field moves the focus to the password, and Enter there submits.
    void enterKeysMoveAndLogIn()
    {
        TestEnvironment env;
        SampleData::fill(env.db());
        TDM::setNewDatabaseCreated(false);
        TfrmLogin login;
        login.show();
        // The key clicks rely on the dialog's own Enter handling, so the window is exposed,
        // activated and the id field focused first.
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        login.activateWindow();
        login.edtUSER_ID->setFocus();
        QTest::keyClicks(login.edtUSER_ID, "sales");
        QTest::keyClick(login.edtUSER_ID, Qt::Key_Return);
        // The focus moves as an effect of the key press, so the check retries.
        QTRY_VERIFY(login.edtUSER_Password->hasFocus());
        QTest::keyClicks(login.edtUSER_Password, SampleData::password());
        QTest::keyClick(login.edtUSER_Password, Qt::Key_Return);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(Session::current().userId, QStringLiteral("sales"));
    }
};

QTEST_MAIN(LoginTest)
#include "tst_login.moc"
