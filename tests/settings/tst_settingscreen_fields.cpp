// The settings screen's fields: defaults, one stored row saved and shown again, the logo, the
// formulas from their designer, the SMS account and who may save.

#include "FailingWrite.h"
#include "SettingScreenFixture.h"
#include "TestEnvironment.h"
#include "common/ui/TvxButton.h"
#include "data/AppFolders.h"
#include "data/AutoBackup.h"
#include "data/DatabaseBackup.h"
#include "data/RestoreSafetyCopy.h"
#include "data/SecretBox.h"
#include "data/SecretKeyStore.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "reports/ReportExport.h"
#include "sales/ui/TfrmFormulaCreator.h"
#include "settings/SettingsStore.h"
#include "settings/ui/SettingsBankTab.h"
#include "settings/ui/SettingsCompanyTab.h"
#include "settings/ui/SettingsFormulasTab.h"
#include "settings/ui/SettingsSmsTab.h"
#include "settings/ui/SettingsStorageTab.h"
#include "settings/ui/TfrmSetting.h"
#include "shell/UserRights.h"
#include "shell/ui/TfrmMainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace SettingScreenFixture;

namespace {
// Writes a w by h PNG of one colour into folder/name and returns its path. When padTo is positive,
// zero bytes are added until the file is exactly padTo bytes long. The picture's size in pixels
// and its size on disk can then be set apart: 300 by 300 padded to 204801 gives a small picture
// that is one byte over the size limit tested below.
QString writePicture(const QString &folder, const QString &name, int w, int h, qint64 padTo = 0)
{
    QImage image(w, h, QImage::Format_RGB32);
    // One flat colour keeps the encoded PNG small, so the padding, not the pixels, decides the
    // byte count.
    image.fill(QColor(0x20, 0x80, 0xC0));
    const QString path = folder + "/" + name;
    image.save(path, "PNG");
    if (padTo > 0) {
        QFile f(path);
        // Append puts the zeros after the PNG data, and padTo - f.size() makes up the difference
        // from the size just saved.
        f.open(QIODevice::Append);
        f.write(QByteArray(padTo - f.size(), '\0')); // after the end of the picture: still readable
    }
    return path;
}

// Saves and answers the box that tells the save went through.
void saveAndConfirm(TfrmSetting *screen)
{
    // The answers are queued before the click: the box is modal, and nothing would return from
    // click() until someone answered it.
    ModalAnswerer answerer;
    answerer.answerMessage();
    screen->btnSave->click();
    // Exactly one box must appear, the saved one, so a failure or refusal box fails here. A failed
    // QCOMPARE returns from this helper only; the calling test goes on.
    QCOMPARE(answerer.messages, QStringList{QStringLiteral("پیام|") + TfrmSetting::savedMessage()});
}

// A few columns written as literals of their stored type (NULL, number or quoted text), one text
// for all rows: a save of what was shown must store the same literals again.
QString storedLiterals(const QSqlDatabase &db)
{
    // Text, a day choice, multi-line text and the SMS user: a save that turned a NULL into an
    // empty text, a number into text, or lost a line feed would change the literal.
    const QString columns[] = {QStringLiteral("SET_Co_Name"), QStringLiteral("SET_Schedule_Day"), QStringLiteral("SET_Rules"),
                               QStringLiteral("SET_SMS_User")};
    // quote_nullable on a server and SQLite's quote both write NULL bare and text in single
    // quotes, so the same stored values give the same literal on either database.
    const bool server = SqlDialect::of(db).isServer();
    QStringList quoted;
    for (const QString &c : columns)
        quoted << (server ? QStringLiteral("quote_nullable(%1)") : QStringLiteral("quote(%1)")).arg(c);
    // The quoted columns are joined with || into one text per row, and the rows are joined with
    // commas into one value for Sql::scalar. A row with name 'x' and a NULL day starts as 'x'NULL.
    return (server ? QStringLiteral("SELECT string_agg(%1, ',') FROM Settings") : QStringLiteral("SELECT group_concat(%1) FROM Settings"))
        .arg(quoted.join(QStringLiteral(" || ")));
}

// Every column of every stored row, with its type: two saves of the same screen must agree to the byte.
// The sealed SMS password differs at every save (fresh nonce): it is compared opened.
QStringList storedSettings(const QSqlDatabase &db)
{
    // Each entry reads name=type:hex, in the order the database returns rows and columns.
    QStringList out;
    QSqlQuery q = Sql::run(db, "SELECT * FROM Settings");
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i) {
            // A server's row key is a column SQLite keeps hidden; a save makes the row anew.
            if (q.record().fieldName(i) == SqlDialect::rowKey())
                continue;
            // The type name is kept with the value, so a stored text "1" and a stored number 1
            // differ.
            QVariant v = q.value(i);
            // A server answers its column names in small letters.
            if (q.record().fieldName(i).compare(QLatin1String("SET_SMS_Password"), Qt::CaseInsensitive) == 0 &&
                SecretBox::isSealed(v.toString()))
                v = QStringLiteral("sealed:") + SecretBox::open(v.toString(), SecretKeyStore::key(false)).value_or("?");
            // The hex of the raw bytes shows trailing spaces and line feeds that a plain text
            // compare could hide.
            out << q.record().fieldName(i) + "=" + v.typeName() + ":" + v.toByteArray().toHex();
        }
    return out;
}
} // namespace

// Each test builds its own TestEnvironment and screens, so no stored row is carried from one test
// to the next.
class SettingScreenFieldsTest : public QObject
{
    Q_OBJECT
private slots:
    // initTestCase runs once before every other slot, so each screen made in this class sees the
    // variable.
    void initTestCase() { qputenv("VANTOR_KEYRING", "off"); } // also when run outside ctest

    // With no stored row, the screen must show its built-in values and write nothing.
    void freshDatabaseShowsTheDefaults()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        TfrmSetting screen;
        screen.show();
        QCOMPARE(screen.pgcSetting->currentWidget(), screen.tabCompany);
        const QStringList tabs{QStringLiteral("مشخصات شرکت"), QStringLiteral("فرمول ها"), QStringLiteral("پیامک"),
                               QStringLiteral("مشخصات بانکی"), QStringLiteral("ذخیره اطلاعات"), QStringLiteral("سرور پایگاه داده")};
        // The count is checked first: a missing tab fails here before any tab's text is read by
        // index.
        QCOMPARE(screen.pgcSetting->count(), tabs.size());
        for (int i = 0; i < tabs.size(); ++i)
            QCOMPARE(screen.pgcSetting->tabText(i), tabs[i]);
        QCOMPARE(screen.smsTab()->mmoScheduleText->toPlainText(), SettingsStore::defaultScheduleText());
        QCOMPARE(screen.smsTab()->mmoHappyBirthday->toPlainText(), QStringLiteral("جناب [SEX] [NAME] زادروزتان خجسته باد."));
        QCOMPARE(screen.smsTab()->edtHappyBirthday_Count->value(), 1);
        QCOMPARE(screen.smsTab()->cbbScheduleSMS_Day->currentIndex(), 0);
        // Eight day choices with the first selected. The text of the last one, at index 7, is
        // checked below.
        QCOMPARE(screen.smsTab()->cbbScheduleSMS_Day->count(), 8);
        QCOMPARE(screen.smsTab()->cbbScheduleSMS_Day->itemText(7), QStringLiteral("7 روز قبل"));
        // With SMS off, the account and reminder fields start disabled.
        QVERIFY(!screen.smsTab()->chkUseSMS->isChecked() && !screen.smsTab()->edtSET_SMS_User->isEnabled());
        QVERIFY(!screen.smsTab()->mmoScheduleText->isEnabled() && !screen.smsTab()->edtHappyBirthday_Count->isEnabled());
        QVERIFY(!screen.storageTab()->pnlFileSavePath->isVisible());
        QVERIFY(screen.companyTab()->imageFilePath.isEmpty());
        QCOMPARE(screen.smsTab()->edtSET_SMS_Password->echoMode(), QLineEdit::Password);
        // The backup tab tells where the data is.
        QCOMPARE(screen.findChild<QLabel *>("lblDataFolder")->text(), QDir::toNativeSeparators(env.folder()));
        QCOMPARE(settingsRows(env.db()), 0); // nothing is written by looking
    }

    // A sales manager may save, unlike the viewer below.
    void savingStoresOneRowAndReloadsIt()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleSalesManager);
        // The screen is made on the heap because saving destroys it. QPointer turns null then
        // instead of pointing at freed memory.
        QPointer<TfrmSetting> screen = new TfrmSetting;
        // The spaces around the name must be trimmed by the save, as the stored value shows below.
        screen->companyTab()->edtSET_Co_Name->setText(QStringLiteral("  فروشگاه آریا  "));
        screen->companyTab()->edtSET_Tel->setText("021-1234");
        screen->bankTab()->edtSET_Bank_ACC_Shaba->setText("IR01");
        screen->companyTab()->mmoSET_Rules->setPlainText(QStringLiteral("قانون ۱\nقانون ۲"));
        screen->smsTab()->chkUseSMS->setChecked(true);
        screen->smsTab()->edtSET_SMS_User->setText("shop");
        // The quote character checks that the password survives sealing and reading back
        // unchanged.
        screen->smsTab()->edtSET_SMS_Password->setText("pa'ss");
        screen->smsTab()->chkScheduleSMS->setChecked(true);
        screen->smsTab()->cbbScheduleSMS_Day->setCurrentIndex(3);
        screen->smsTab()->edtHappyBirthday_Count->setValue(4);
        screen->storageTab()->edtSET_File_Save_Path->setText("/docs");
        saveAndConfirm(screen);
        QTRY_VERIFY(screen.isNull()); // the screen closes after saving
        QCOMPARE(settingsRows(env.db()), 1);
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_Co_Name FROM Settings").toString(), QStringLiteral("فروشگاه آریا"));
        const QString storedPassword = Sql::scalar(env.db(), "SELECT SET_SMS_Password FROM Settings").toString();
        QVERIFY(SecretBox::isSealed(storedPassword)); // never in clear
        // The clear password must not appear inside the sealed text either.
        QVERIFY(!storedPassword.contains(QStringLiteral("pa'ss")));
        // Flags are stored as the texts TRUE and FALSE. The birthday box was never checked, so it
        // stores FALSE.
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_USE_SMS FROM Settings").toString(), QStringLiteral("TRUE"));
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_HappyBirthday_SMS FROM Settings").toString(), QStringLiteral("FALSE"));
        // The default reminder lines left in the box are stored.
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_Schedule_Text FROM Settings").toString(),
                 SettingsStore::defaultScheduleText());

        QPointer<TfrmSetting> again = new TfrmSetting; // saving closes it
        QCOMPARE(again->companyTab()->edtSET_Co_Name->text(), QStringLiteral("فروشگاه آریا"));
        // The stored seal is opened again, so the field shows the password in clear and the hint
        // stays hidden.
        QCOMPARE(again->smsTab()->edtSET_SMS_Password->text(), QStringLiteral("pa'ss"));
        QVERIFY(again->smsTab()->lblSMSPasswordHint->isHidden());
        QCOMPARE(again->companyTab()->mmoSET_Rules->toPlainText(), QStringLiteral("قانون ۱\nقانون ۲"));
        QVERIFY(again->smsTab()->chkUseSMS->isChecked() && again->smsTab()->edtSET_SMS_User->isEnabled());
        QVERIFY(again->smsTab()->chkScheduleSMS->isChecked() && again->smsTab()->mmoScheduleText->isEnabled());
        QCOMPARE(again->smsTab()->cbbScheduleSMS_Day->currentIndex(), 3);
        QCOMPARE(again->smsTab()->edtHappyBirthday_Count->value(), 4);
        QCOMPARE(again->storageTab()->edtSET_File_Save_Path->text(), QStringLiteral("/docs"));
        // One scalar for the whole table: saving the reloaded screen without changes must give
        // back the same literals.
        const QVariant before = Sql::scalar(env.db(), storedLiterals(env.db()));
        saveAndConfirm(again);
        QCOMPARE(settingsRows(env.db()), 1);
        QCOMPARE(Sql::scalar(env.db(), storedLiterals(env.db())), before);
        // data() is null if the screen has already destroyed itself, and deleting null does
        // nothing. Otherwise the screen goes here, before env.
        delete again.data();
    }

    // A viewer's save is refused with the role message, the screen still closes, and no row is
    // written.
    void aViewerCannotSave()
    {
        TestEnvironment env;
        TestEnvironment::setSession("viewer", "viewer", RoleViewer);
        QPointer<TfrmSetting> screen = new TfrmSetting;
        screen->companyTab()->edtSET_Co_Name->setText("x");
        ModalAnswerer answerer;
        answerer.answerMessage();
        screen->btnSave->click();
        // messageTexts compares only the texts, without the prefix that messages carries.
        QCOMPARE(answerer.messageTexts(), QStringList{TfrmMainForm::roleChangeRefusedMessage()});
        QTRY_VERIFY(screen.isNull());
        QCOMPARE(settingsRows(env.db()), 0);
    }

    // An earlier row exists, and FailingWrite makes inserts into Settings fail. The row count and
    // name checked below show that the old row outlives the failed save.
    void aFailedSaveKeepsTheScreenAndTheOldRow()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        SettingsRecord r = SettingsStore::defaults();
        r.coName = "stored";
        SettingsStore(env.db()).save(r);
        FailingWrite refuse(env.db(), QStringLiteral("BEFORE INSERT"), QStringLiteral("Settings"));
        QPointer<TfrmSetting> screen = new TfrmSetting;
        screen->companyTab()->edtSET_Co_Name->setText("typed");
        ModalAnswerer answerer;
        answerer.answerMessage();
        screen->btnSave->click();
        QCOMPARE(answerer.messageTexts(), QStringList{Sql::failureMessage()});
        // Waiting gives any queued close a chance to run, so a close the failure should not cause
        // would show up in the check below.
        QTest::qWait(20);
        QVERIFY(!screen.isNull()); // stays open with what was typed
        QCOMPARE(screen->companyTab()->edtSET_Co_Name->text(), QStringLiteral("typed"));
        QCOMPARE(settingsRows(env.db()), 1);
        QCOMPARE(SettingsStore(env.db()).load()->coName, QStringLiteral("stored"));
        delete screen.data();
    }

    // "FALSE" reads as unchecked and any other text, here "1", as checked. A stored reminder is
    // shown trimmed, and an empty one shows the default reminder text.
    void storedTextsAndFlagsAreShown_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("reminder");
        QTest::addColumn<QString>("shown");
        QTest::newRow("FALSE, stored reminder") << "FALSE" << false << QStringLiteral(" قسط [INSMNO] ") << QStringLiteral("قسط [INSMNO]");
        QTest::newRow("other text, empty reminder") << "1" << true << "" << SettingsStore::defaultScheduleText();
    }

    void storedTextsAndFlagsAreShown()
    {
        QFETCH(QString, flag);
        QFETCH(bool, checked);
        QFETCH(QString, reminder);
        QFETCH(QString, shown);
        TestEnvironment env;
        // A raw insert, not SettingsStore, so the columns hold exactly these texts.
        Sql::run(env.db(), "INSERT INTO Settings (SET_USE_SMS, SET_Schedule_SMS, SET_HappyBirthday_SMS, SET_Schedule_Text) "
                           "VALUES (?, ?, ?, ?)", {flag, flag, flag, reminder});
        TfrmSetting screen;
        screen.show();
        // The SMS tab is made current so that isVisible reports the test panel's own state, not a
        // hidden tab.
        screen.pgcSetting->setCurrentWidget(screen.tabSMS);
        for (QCheckBox *c : {screen.smsTab()->chkUseSMS, screen.smsTab()->chkScheduleSMS, screen.smsTab()->chkHappyBirthday})
            QCOMPARE(c->isChecked(), checked);
        QCOMPARE(screen.smsTab()->pnlSMSTest->isVisible(), checked);
        QCOMPARE(screen.smsTab()->mmoHappyBirthday->isEnabled(), checked);
        QCOMPARE(screen.smsTab()->mmoScheduleText->toPlainText(), shown);
        // Clicking a box applies its dependencies at once.
        screen.smsTab()->chkUseSMS->click();
        // click() toggles the box, so each field now takes the opposite state.
        QCOMPARE(screen.smsTab()->edtSET_SMS_Password->isEnabled(), !checked);
        QCOMPARE(screen.smsTab()->pnlSMSTest->isVisible(), !checked);
        screen.smsTab()->chkHappyBirthday->click();
        QCOMPARE(screen.smsTab()->edtHappyBirthday_Count->isEnabled(), !checked);
        // The birthday token buttons follow the birthday box, just as the count does.
        QCOMPARE(screen.smsTab()->birthdayButtons.first()->isEnabled(), !checked);
    }

    void placeholderButtonsAppendTheirTokens()
    {
        TestEnvironment env;
        TfrmSetting screen;
        screen.smsTab()->mmoScheduleText->setPlainText("A");
        screen.smsTab()->mmoHappyBirthday->setPlainText("B");
        screen.smsTab()->scheduleButtons.first()->click(); // disabled while reminders are off
        // QAbstractButton::click does nothing on a disabled button, so the text is unchanged.
        QCOMPARE(screen.smsTab()->mmoScheduleText->toPlainText(), QStringLiteral("A"));
        screen.smsTab()->chkScheduleSMS->setChecked(true);
        screen.smsTab()->chkHappyBirthday->setChecked(true);
        // The buttons are clicked in list order, so the tokens in the expected text come in that
        // order, each added at the end.
        for (TvxButton *b : screen.smsTab()->scheduleButtons)
            b->click();
        for (TvxButton *b : screen.smsTab()->birthdayButtons)
            b->click();
        QCOMPARE(screen.smsTab()->mmoScheduleText->toPlainText(),
                 QStringLiteral("A[NAME][SEX][MELI][INVOICE][INSMNO][INSMQTY][INSMDATE][INSMFEE]"));
        QCOMPARE(screen.smsTab()->mmoHappyBirthday->toPlainText(), QStringLiteral("B[NAME][SEX]"));
    }

    // The rows sit on both sides of each limit. 512 by 512 is accepted and 600 by 400 is refused;
    // 204800 bytes is accepted and 204801 refused.
    void logoChoice_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("accepted");
        // A zero pad leaves the PNG as saved.
        QTest::newRow("300 x 300") << 300 << 300 << qint64(0) << true << true;
        QTest::newRow("512 x 512 of 204800 bytes") << 512 << 512 << qint64(204800) << true << true;
        QTest::newRow("600 x 400") << 600 << 400 << qint64(0) << true << false;
        QTest::newRow("300 x 300 of 204801 bytes") << 300 << 300 << qint64(204801) << true << false;
        // Width and height are not used when no picture is written.
        QTest::newRow("not a picture") << 0 << 0 << qint64(0) << false << false;
    }

    void logoChoice()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(qint64, bytes);
        QFETCH(bool, picture);
        QFETCH(bool, accepted);
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        QTemporaryDir dir;
        // An accepted old logo is chosen first, so a refused choice has something to fall back to.
        const QString oldLogo = writePicture(dir.path(), "old.png", 50, 40);
        QString file;
        if (picture) {
            file = writePicture(dir.path(), "new.png", width, height, bytes);
        } else {
            // The name ends in .png but the content is text, so the refusal must come from reading
            // the file, not from its name.
            file = dir.path() + "/notes.png";
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write("not a picture at all");
        }
        QPointer<TfrmSetting> screen = new TfrmSetting; // saving closes it
        ModalAnswerer answerer;
        // choose queues the answer for the file dialog that the logo button opens.
        choose(answerer, oldLogo);
        screen->companyTab()->btnSET_Logo_Add->click();
        QCOMPARE(screen->companyTab()->imageFilePath, oldLogo);

        choose(answerer, file);
        // A message box appears only on refusal, so its answer is queued only then, before the
        // click.
        if (!accepted)
            answerer.answerMessage();
        screen->companyTab()->btnSET_Logo_Add->click();
        if (accepted) {
            QVERIFY(answerer.messages.isEmpty());
            QCOMPARE(screen->companyTab()->imageFilePath, file);
        } else {
            QCOMPARE(answerer.messageTexts(),
                     QStringList{picture ? QStringLiteral("اندازه یا حجم تصویر بیشتر از استاندارد می باشد.")
                                         : TfrmSetting::notAPictureMessage()});
            QCOMPARE(screen->companyTab()->imageFilePath, oldLogo); // the logo shown stays, and is what the next save stores
        }
        // Answers the saved box, so the save below stores whichever logo the screen holds.
        answerer.answerMessage();
        screen->btnSave->click();
        // Only the file name is stored, without its folder.
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_Logo_FileName FROM Settings").toString(),
                 accepted ? QStringLiteral("new.png") : QStringLiteral("old.png"));
        QFile stored(accepted ? file : oldLogo);
        stored.open(QIODevice::ReadOnly);
        // The stored bytes equal the file's bytes, padding zeros included, so the file is stored
        // as read.
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_Logo FROM Settings").toByteArray(), stored.readAll());
        delete screen.data();
    }

    // The logo is read into the first save. The second screen must keep it from the stored row,
    // not from the file.
    void aSaveWithoutANewLogoKeepsTheOldOne()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        QTemporaryDir dir;
        const QString logo = writePicture(dir.path(), "shop.png", 64, 64);
        {
            QPointer<TfrmSetting> screen = new TfrmSetting; // saving closes it
            ModalAnswerer answerer;
            choose(answerer, logo);
            screen->companyTab()->btnSET_Logo_Add->click();
            answerer.answerMessage();
            screen->btnSave->click();
            delete screen.data();
        }
        // With the original file gone, the second screen can get the logo only from the database.
        QFile::remove(logo);
        QPointer<TfrmSetting> screen = new TfrmSetting; // saving closes it
        QCOMPARE(screen->companyTab()->imageFilePath, AppFolders::TempFolder() + "shop.png"); // its copy
        QVERIFY(QFileInfo::exists(screen->companyTab()->imageFilePath));
        QFile::remove(screen->companyTab()->imageFilePath); // even without the copy the logo is kept
        screen->companyTab()->edtSET_Co_Name->setText("renamed");
        saveAndConfirm(screen);
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_Logo_FileName FROM Settings").toString(), QStringLiteral("shop.png"));
        // The stored bytes are still there, though neither the original nor the temporary copy
        // exists any more.
        QVERIFY(!Sql::scalar(env.db(), "SELECT SET_Logo FROM Settings").toByteArray().isEmpty());
        delete screen.data();
    }

    // A stored name with folder parts is reduced to its last part, so the copy lands in the
    // temporary folder and nothing is written under the data folder.
    void aStoredLogoNameCannotLeaveTheTemporaryFolder()
    {
        TestEnvironment env;
        Sql::run(env.db(), "INSERT INTO Settings (SET_Logo, SET_Logo_FileName) VALUES (?, ?)",
                 {QByteArray("bytes"), QStringLiteral("../../escape.png")});
        TfrmSetting screen;
        QCOMPARE(screen.companyTab()->imageFilePath, AppFolders::TempFolder() + "escape.png");
        QVERIFY(!QFileInfo::exists(env.folder() + "escape.png"));
    }

    void formulasComeBackFromTheDesigner()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        SettingsRecord r = SettingsStore::defaults();
        r.installmentFormula = "[KALAFEE]/[GESTQTY]";
        SettingsStore(env.db()).save(r);
        QPointer<TfrmSetting> screen = new TfrmSetting; // saving closes it
        QCOMPARE(screen->formulasTab()->edtFormula->text(), QStringLiteral("[KALAFEE]/[GESTQTY]"));
        // Read-only: the designer is the only way to change the formula from this screen.
        QVERIFY(screen->formulasTab()->edtFormula->isReadOnly());
        ModalAnswerer answerer;
        // onNext runs the callback on the next modal dialog. A failed QVERIFY in the lambda
        // returns from the lambda only.
        answerer.onNext([](QDialog *d) {
            auto *designer = qobject_cast<TfrmFormulaCreator *>(d);
            QVERIFY(designer);
            QCOMPARE(designer->mmoFormula->toPlainText(), QStringLiteral("[KALAFEE]/[GESTQTY]"));
            designer->mmoPishPardakht->setPlainText("[KALAFEE]*0.25");
            designer->mmoDelay->setPlainText("[INSMFEE]*[DLYDAY]/500");
            designer->btnApply->click();
        });
        screen->formulasTab()->btnFormulaCreate->click();
        // No callback is left waiting, so the designer did open and was handled.
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(screen->formulasTab()->edtPishPardakht->text(), QStringLiteral("[KALAFEE]*0.25"));
        QCOMPARE(screen->formulasTab()->edtDelay->text(), QStringLiteral("[INSMFEE]*[DLYDAY]/500"));
        // Only the down-payment and delay formulas were changed in the designer, so the main
        // formula is as loaded.
        QCOMPARE(screen->formulasTab()->edtFormula->text(), QStringLiteral("[KALAFEE]/[GESTQTY]"));
        // Stored only by the save.
        QVERIFY(Sql::scalar(env.db(), "SELECT SET_PishPardakht FROM Settings").toString().isEmpty());
        answerer.answerMessage();
        screen->btnSave->click();
        // After the save the row holds the formula the designer applied.
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_PishPardakht FROM Settings").toString(), QStringLiteral("[KALAFEE]*0.25"));

        // Leaving the designer with its exit button changes nothing.
        TfrmSetting second;
        // The second screen loads the saved row. Leaving the designer by exit must throw away the
        // "1" typed in it.
        answerer.onNext([](QDialog *d) {
            auto *designer = qobject_cast<TfrmFormulaCreator *>(d);
            designer->mmoFormula->setPlainText("1");
            designer->btnExit->click();
        });
        second.formulasTab()->btnFormulaCreate->click();
        QCOMPARE(second.formulasTab()->edtFormula->text(), QStringLiteral("[KALAFEE]/[GESTQTY]"));
        delete screen.data();
    }

    void everythingSavedReloadsAndSavesToTheSameRow()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        QTemporaryDir dir;
        const QString logo = writePicture(dir.path(), "shop.png", 40, 30);
        {
            QPointer<TfrmSetting> screen = new TfrmSetting; // saving closes it
            ModalAnswerer answerer;
            choose(answerer, logo);
            screen->companyTab()->btnSET_Logo_Add->click();
            // Each edit whose name starts with edtSET_ or edtCUST_ gets its own name with a space
            // on each side. Each column then gets its own value, and trimming can be seen in the
            // stored name.
            for (QLineEdit *e : screen->findChildren<QLineEdit *>())
                if (e->objectName().startsWith("edtSET_") || e->objectName().startsWith("edtCUST_"))
                    e->setText(" " + e->objectName() + " ");
            screen->companyTab()->mmoSET_Rules->setPlainText(QStringLiteral("بند ۱\nبند ۲"));
            screen->smsTab()->chkUseSMS->setChecked(true);
            screen->smsTab()->chkHappyBirthday->setChecked(true);
            // The last day choice and a count of 100, so that values far from the defaults go
            // through the save.
            screen->smsTab()->cbbScheduleSMS_Day->setCurrentIndex(7);
            screen->smsTab()->edtHappyBirthday_Count->setValue(100);
            screen->smsTab()->mmoHappyBirthday->setPlainText(QStringLiteral("تولدت مبارک [NAME]"));
            // A formula written on two lines in the designer keeps its line feed through the save.
            answerer.onNext([](QDialog *d) {
                auto *designer = qobject_cast<TfrmFormulaCreator *>(d);
                designer->mmoFormula->setPlainText("([KALAFEE]-[PISH])*1.2\n/[GESTQTY]");
                designer->mmoPishPardakht->setPlainText("[KALAFEE]*0.3");
                designer->btnApply->click();
            });
            screen->formulasTab()->btnFormulaCreate->click();
            answerer.answerMessage();
            screen->btnSave->click();
            delete screen.data();
        }
        // A snapshot of every column of the one row after the first save.
        const QStringList first = storedSettings(env.db());
        QCOMPARE(settingsRows(env.db()), 1);
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_Formula FROM Settings").toString(),
                 QStringLiteral("([KALAFEE]-[PISH])*1.2\n/[GESTQTY]"));
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_Co_Name FROM Settings").toString(), QStringLiteral("edtSET_Co_Name"));
        QCOMPARE(Sql::scalar(env.db(), "SELECT SET_Logo_FileName FROM Settings").toString(), QStringLiteral("shop.png"));

        QPointer<TfrmSetting> again = new TfrmSetting;
        QCOMPARE(again->formulasTab()->edtFormula->text(), QStringLiteral("([KALAFEE]-[PISH])*1.2\n/[GESTQTY]"));
        // Saving the reloaded screen without changes must store every column byte for byte as
        // before, the logo and the formula's line feed included.
        saveAndConfirm(again);
        QCOMPARE(storedSettings(env.db()), first);
        delete again.data();
    }

    void aPasswordThisMachineCannotOpenIsAskedForAgain()
    {
        TestEnvironment env;
        TestEnvironment::setSession("admin", "admin", RoleAdmin);
        // Sealed under a key this program folder does not have (a backup from another machine).
        Sql::run(env.db(), "INSERT INTO Settings (SET_USE_SMS, SET_SMS_User, SET_SMS_Password) VALUES ('TRUE', 'shop', ?)",
                 {SecretBox::seal(QStringLiteral("elsewhere"), SecretBox::newKey())});
        QPointer<TfrmSetting> screen = new TfrmSetting;
        screen->pgcSetting->setCurrentWidget(screen->tabSMS);
        screen->show();
        // An unopened password leaves the field empty and shows the hint, while the other SMS
        // fields load as usual.
        QVERIFY(screen->smsTab()->edtSET_SMS_Password->text().isEmpty());
        QVERIFY(screen->smsTab()->lblSMSPasswordHint->isVisible());
        QCOMPARE(screen->smsTab()->lblSMSPasswordHint->text(), SettingsStore::unreadablePasswordHint());
        QCOMPARE(screen->smsTab()->edtSET_SMS_User->text(), QStringLiteral("shop"));

        // The password typed again is sealed by this save, and the next screen can open it.
        screen->smsTab()->edtSET_SMS_Password->setText(QStringLiteral("typed-again"));
        ModalAnswerer answerer;
        answerer.answerMessage(); // "saved"
        screen->btnSave->click();
        QTRY_VERIFY(screen.isNull());
        QPointer<TfrmSetting> again = new TfrmSetting;
        QCOMPARE(again->smsTab()->edtSET_SMS_Password->text(), QStringLiteral("typed-again"));
        QVERIFY(again->smsTab()->lblSMSPasswordHint->isHidden());
        delete again.data();
    }

    void smsAccountTest()
    {
        TestEnvironment env;
        TfrmSetting screen;
        screen.smsTab()->chkUseSMS->setChecked(true);
        screen.smsTab()->btnTestSMSPanel->click();
        QCOMPARE(screen.smsTab()->lblResult->text(), QStringLiteral("لطفا شماره موبایل خود را به صورت صحیح درج نمایید."));
        QVERIFY(screen.smsTab()->lblYourCredit->text().isEmpty());
    }
};

// QTEST_MAIN makes the application object and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SettingScreenFieldsTest)
#include "tst_settingscreen_fields.moc"
