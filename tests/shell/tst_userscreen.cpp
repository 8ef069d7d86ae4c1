/*
 * Drives the users screen (TfrmUser) through its own controls over a sample database and checks
 * what it shows, what it asks and what reaches the Users table. Each test builds a Screen. The
 * Screen fills the sample data, opens a session with a chosen role, creates the form and replaces
 * its picture dialog with a lambda that answers pickedFile. A ModalAnswerer created before a click
 * is given the replies for the message boxes that click raises, and the test then compares the
 * recorded captions and texts. stored() reads rows straight from the table, so each result is
 * checked apart from what the grid displays.
 */
#include "TestPictures.h"
#include "ModalAnswerer.h"
#include "SampleData.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "common/ui/ScreenFrame.h"
#include "common/ui/TvxButton.h"
#include "data/Sql.h"
#include "shell/PasswordHasher.h"
#include "shell/UserPhotoFile.h"
#include "shell/UserStore.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/ui/TfrmUser.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {
// Caption expected on every box in these tests; saveChecksComeInOrder and
// viewerMayNotEditOrChoosePhotos expect it joined to the box text with a bar.
const QString kWarning = QStringLiteral("هشدار");
// Texts the tests expect in message boxes. The data rows below pair each with the case that raises
// it: an empty login name, a taken one, unequal passwords, a viewer adding, a non-administrator
// deleting, the delete question, and a refused photo.
const QString kNoName = QStringLiteral("نام کاربری درج نشده است. نام کاربری را درج خواهید کرد؟");
const QString kNameTaken = QStringLiteral("کاربری با همین نام وجود دارد. آیا مایل به تغییر نام کاربردی هستید؟");
const QString kPasswords = QStringLiteral("رمز عبور و تکرار آن باید برابر باشد. آیا رمز عبور را اصلاح می کنید؟");
const QString kNoInsert = QStringLiteral("با توجه به ماهیت کاربری شما، قادر به درج اطلاعات نمی باشید.");
const QString kNoDelete = QStringLiteral("حذف هر یک از اطلاعات فقط برای مدیران سیستم قابل دسترسی می باشد.");
const QString kDeleteQuestion = QStringLiteral("با حذف کاربر کلیه دست یابی های کاربر از بین خواهد رفت. آیا مطمئن هستید؟");
const QString kPhotoTooLarge = QStringLiteral("اندازه یا حجم تصویر بیشتر از استاندارد می باشد.");


// A small PNG whose header claims w x h pixels (its picture data is that of 1 x 1).
QByteArray pngClaiming(quint32 w, quint32 h)
{
    // A real 1 x 1 picture gives a valid signature and IHDR layout. Only the width and height
    // fields are overwritten afterwards, so the file stays a few bytes long while its header
    // claims w x h.
    QByteArray bytes = TestPictures::filledPng(1, 1, Qt::red);
    // The IHDR chunk: length at 8, type at 12, width at 16, height at 20, CRC of type and data at 29.
    qToBigEndian(w, bytes.data() + 16);
    qToBigEndian(h, bytes.data() + 20);
    // Bitwise CRC-32 as PNG defines it, with the reflected polynomial 0xEDB88320 and start and
    // final values of all ones. It covers the 17 bytes 12..28, which are the 4-byte chunk type and
    // the 13 header bytes, so a reader sees an undamaged chunk and judges the picture only by its
    // claimed size.
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        // 0u - (crc & 1u) is all ones when the low bit is 1 and zero otherwise, so the polynomial
        // is XORed in only after a 1 bit has been shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The final CRC is inverted and written big-endian over the old CRC field, replacing the one
    // the 1 x 1 header had.
    qToBigEndian(~crc, bytes.data() + 29);
    return bytes;
}

// Writes bytes to name inside dir and returns the full path. It returns an empty string when the
// file cannot be opened or fewer bytes than given were written.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// One Users row as stored() reads it. no stays -1 when no row matched, and exists() reports that
// case.
struct Stored {
    qint64 no = -1;
    QString email, name, family, password, roll, photoName;
    QByteArray photo;
    bool exists() const { return no >= 0; }
};

// Reads the row with login name id. When several rows match, only the first is taken; when none
// does, a default Stored with no -1 comes back. Roll and photo file name go through Sql::text, and
// the other text columns through toString.
Stored stored(const QSqlDatabase &db, const QString &id)
{
    QSqlQuery q = Sql::run(db,
                           "SELECT USER_No, USER_Email, USER_Name, USER_Family, USER_Password, USER_Roll, "
                           "USER_Photo_FileName, USER_Photo FROM Users WHERE USER_ID = ?",
                           {id});
    Stored s;
    if (q.next())
        s = {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
             q.value(4).toString(),   Sql::text(q.value(5)), Sql::text(q.value(6)), q.value(7).toByteArray()};
    return s;
}

// True when the label's style sheet carries the marking colour, compared without regard to case.
// saveChecksComeInOrder reads it for the login and both password labels.
bool isMaroon(const QLabel *l) { return l->styleSheet().contains(QStringLiteral("#800000"), Qt::CaseInsensitive); }

// Finds a child by object name and type. A missing or differently typed control ends the whole run
// with qFatal, rather than failing later on a null pointer.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// The users screen of a sample shop, shown and driven through its controls.
struct Screen {
    // Owns the test database. It is declared before w, so it exists before the constructor fills
    // it and builds the form.
    TestEnvironment env;
    TfrmUser *w = nullptr;
    QString pickedFile; // what the picture dialog answers
    // Counts calls to the picture dialog; viewerMayNotEditOrChoosePhotos expects it to stay 0 when
    // the button is refused.
    int pickCalls = 0;

    // Defaults to an administrator session with login admin. The sample rows and the session are
    // in place before TfrmUser is constructed, so the form is built over them.
    explicit Screen(int role = RoleAdmin, const QString &userId = QStringLiteral("admin"))
    {
        SampleData::fill(env.db());
        TestEnvironment::setSession(userId, userId, role);
        w = new TfrmUser;
        // Replaces the file dialog, so no real dialog opens during a test. Each call is counted
        // and answered with pickedFile, which a test sets before it clicks btnInsertImage.
        w->pickImageFile = [this](QWidget *) {
            ++pickCalls;
            return pickedFile;
        };
        // 1300 pixels wide is the base size that listShowsEveryUserWithoutPasswords resizes away
        // from and back to.
        w->resize(1300, 640);
        w->show();
    }
    // Deleting null does nothing, so a test whose form has closed itself sets w to null first, as
    // backButtonClosesTheScreen does.
    ~Screen() { delete w; }

    QLineEdit *edit(const char *name) { return child<QLineEdit>(w, name); }
    TvxButton *button(const char *name) { return child<TvxButton>(w, name); }
    QLabel *label(const char *name) { return child<QLabel>(w, name); }
    QTableWidget *grid() { return child<QTableWidget>(w, "sgUsers"); }
    // Scans the ID column for id and returns the first matching row, or -1. Rows without an ID
    // item are skipped.
    int rowOf(const QString &id)
    {
        for (int r = 0; r < grid()->rowCount(); ++r)
            if (grid()->item(r, TfrmUser::colID) && grid()->item(r, TfrmUser::colID)->text() == id)
                return r;
        return -1;
    }
    // Selects the user's row as a click would; the edit and delete buttons act on this selection.
    void choose(const QString &id) { grid()->setCurrentCell(rowOf(id), TfrmUser::colID); }
    void fill(const QString &id, const QString &password, const QString &repeated, int roll = 1)
    {
        edit("edtUSER_ID")->setText(id);
        edit("edtUSER_Email")->setText(id + QStringLiteral("@shop.ir"));
        edit("edtUSER_Name")->setText(QStringLiteral("علی"));
        edit("edtUSER_Family")->setText(QStringLiteral("رضایی"));
        edit("edtUSER_Password")->setText(password);
        edit("edtUSER_RePassword")->setText(repeated);
        child<QComboBox>(w, "cmbUSER_Roll")->setCurrentIndex(roll);
    }
};
} // namespace

class UserScreenTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, before any screen is built.
    void initTestCase() { AppLook::fontFamily(); }

    // Each row pairs a control's object name with the exact text the control must show.
    void screenShowsItsCaptions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("title") << "lblTitle" << "ʾ افزودن کاربر جدید";
        QTest::newRow("back") << "btnBack" << "بازگشت";
        QTest::newRow("panel") << "lblUserData" << "مشخصات کاربرها";
        QTest::newRow("login name") << "lblUSER_ID" << "شناسه (لازم)";
        QTest::newRow("e-mail") << "lblUSER_Email" << "ایمیل (لازم)";
        QTest::newRow("password") << "lblUSER_Password" << "رمز (لازم)";
        QTest::newRow("repeat") << "lblUSER_RePassword" << "تکرار رمز (لازم)";
        QTest::newRow("name") << "lblUSER_Name" << "نام";
        QTest::newRow("family") << "lblUSER_Family" << "نام خانوادگی";
        QTest::newRow("role") << "lblUSER_Roll" << "نقش";
        QTest::newRow("photo") << "lblUSER_Photo" << "تصویر کاربر";
        QTest::newRow("photo note") << "lblPhotoNote"
                                    << "اندازه تصویر حداکثر 128×128 باشد.\nحجم فایل نباید بیشتر از 100 کیلوبایت باشد.";
        QTest::newRow("insert image") << "btnInsertImage" << "افزودن تصویر Է";
        QTest::newRow("save") << "btnSave" << "ذخیره کاربر جدید";
        QTest::newRow("edit") << "btnEdit" << "ویرایش ԫ";
        QTest::newRow("delete") << "btnDelete" << "پاک کردن Β";
    }
    void screenShowsItsCaptions()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        Screen s;
        QWidget *c = s.w->findChild<QWidget *>(control);
        QVERIFY2(c, qPrintable(control));
        // Labels are read through QLabel::text; any other control is read as a button.
        if (auto *l = qobject_cast<QLabel *>(c))
            QCOMPARE(l->text(), text);
        else
            QCOMPARE(qobject_cast<QAbstractButton *>(c)->text(), text);
    }

    void entryPanelStartsForANewUser()
    {
        Screen s;
        QCOMPARE(s.edit("edtUSER_ID")->placeholderText(), QStringLiteral("شناسه ..."));
        QCOMPARE(s.edit("edtUSER_Password")->echoMode(), QLineEdit::Password);
        QCOMPARE(s.edit("edtUSER_RePassword")->echoMode(), QLineEdit::Password);
        for (const char *name : {"edtUSER_Password", "edtUSER_RePassword"}) {
            QLineEdit *e = s.edit(name);
            // Asks the line edit's own style for the mask character, because echoMode says only
            // that input is masked, not which character is drawn.
            QCOMPARE(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), int('*'));
        }
        auto *roll = child<QComboBox>(s.w, "cmbUSER_Roll");
        QCOMPARE(roll->count(), 3);
        QCOMPARE(roll->itemText(0), QStringLiteral("مدیرکل"));
        QCOMPARE(roll->itemText(1), QStringLiteral("مدیر فروش"));
        QCOMPARE(roll->itemText(2), QStringLiteral("کاربر"));
        // A new entry starts on the viewer role in new-user mode, with the password hint hidden;
        // editingKeepsNumberPasswordAndPhoto expects the hint to show while editing.
        QCOMPARE(roll->currentIndex(), int(RoleViewer));
        QCOMPARE(s.w->editMode(), emNew);
        QVERIFY(!s.label("lblPasswordHint")->isVisible());
    }

    void listShowsEveryUserWithoutPasswords()
    {
        Screen s;
        QTableWidget *g = s.grid();
        // Eleven columns, and one row for each of the three sample users: admin, sales and viewer.
        QCOMPARE(g->columnCount(), 11);
        QCOMPARE(g->rowCount(), 3);
        const QStringList headings{QString(), "شناسه کاربر", "ایمیل کاربر", "نام", "نام خانوادگی", "رمز",
                                   "فرستادن رمز", "نقش کاربر", "نقش کاربر", "نام فایل تصویر", "شماره کاربر"};
        // Expected width per column, with 0 meaning hidden, so columns 5, 6, 7, 9 and 10 must be
        // hidden. The same heading appears at 7 and 8.
        const int widths[] = {95, 150, 200, 180, 180, 0, 0, 0, 100, 0, 0};
        for (int c = 0; c < 11; ++c) {
            QCOMPARE(g->horizontalHeaderItem(c)->text(), headings[c]);
            QCOMPARE(g->isColumnHidden(c), widths[c] == 0);
            // The e-mail column is skipped here because it stretches; its width is checked after
            // the resizes below.
            if (widths[c] && c != TfrmUser::colEmail)
                QCOMPARE(g->columnWidth(c), widths[c]);
        }
        // The e-mail column fills what the others leave of the grid, and never gets narrower than 200.
        int others = 0;
        // Sums the visible fixed columns: 95 + 150 + 180 + 180 + 100 = 705.
        for (int c = 0; c < 11; ++c)
            if (c != TfrmUser::colEmail && !g->isColumnHidden(c))
                others += g->columnWidth(c);
        // The widths go wide, then narrow, then back to the base, so the e-mail column is checked
        // both growing and shrinking.
        for (const int width : {1900, 900, 1300}) {
            s.w->resize(width, 640);
            // Lets the resize reach the grid before any width is read.
            QCoreApplication::processEvents();
            // For example, a viewport 850 wide leaves 850 - 705 = 145, so the e-mail column stays
            // at 200 and the grid scrolls. A viewport 1800 wide gives 1095.
            QCOMPARE(g->columnWidth(TfrmUser::colEmail), qMax(200, g->viewport()->width() - others));
            if (width == 1900)
                QVERIFY(g->columnWidth(TfrmUser::colEmail) > 200); // a wide screen leaves no empty band
        }
        QCOMPARE(g->rowHeight(0), 90);
        QCOMPARE(g->horizontalHeader()->height(), 25);

        const QStringList ids{"admin", "sales", "viewer"};
        const QStringList roleNames{"مدیر", "کاربر", "بیننده"};
        // Rows follow the sample order. For each row the test checks the role number and role
        // name, the number r + 1, the file name id.png, an empty password cell and a non-null
        // photo pixmap.
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(g->item(r, TfrmUser::colID)->text(), ids[r]);
            QCOMPARE(g->item(r, TfrmUser::colEmail)->text(), ids[r] + "@shop.ir");
            QCOMPARE(g->item(r, TfrmUser::colRoll)->text(), QString::number(r));
            QCOMPARE(g->item(r, TfrmUser::colRollName)->text(), roleNames[r]);
            QCOMPARE(g->item(r, TfrmUser::colPhotoFileName)->text(), ids[r] + ".png");
            QCOMPARE(g->item(r, TfrmUser::colNo)->text(), QString::number(r + 1));
            QVERIFY(g->item(r, TfrmUser::colPassword)->text().isEmpty());
            QVERIFY(!g->item(r, TfrmUser::colPhoto)->data(Qt::DecorationRole).value<QPixmap>().isNull());
        }
        // The stored photo is the one shown (the sample photos are single-coloured).
        const QImage shown = g->item(0, TfrmUser::colPhoto)->data(Qt::UserRole).value<QPixmap>().toImage();
        // The same photo is also held as a pixmap under Qt::UserRole; one pixel of it is compared
        // with the colour the sample data gives the first user's photo.
        QCOMPARE(QColor(shown.pixel(2, 2)), QColor(0xE2, 0x00, 0x1A));
    }

    // answer is the reply given to the box. The three flags say whether the login label is marked,
    // whether the login field is emptied, and whether both password labels are marked and both
    // fields emptied.
    void saveChecksComeInOrder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("idMaroon");
        QTest::addColumn<bool>("idCleared");
        QTest::addColumn<bool>("passwordsMaroonAndCleared");
        // Each case also fails every later check: only the first is reported.
        QTest::newRow("no name, yes") << "" << "a" << "b" << true << kNoName << true << true << false;
        QTest::newRow("only spaces, no") << "   " << "a" << "b" << false << kNoName << false << false << false;
        QTest::newRow("taken name, yes") << "sales" << "a" << "b" << true << kNameTaken << true << true << false;
        // A taken name is marked whichever the answer, but it is emptied only on yes.
        QTest::newRow("taken name, no") << "sales" << "a" << "b" << false << kNameTaken << true << false << false;
        QTest::newRow("no password, yes") << "newbie" << "" << "" << true << kPasswords << false << false << true;
        QTest::newRow("no repetition, yes") << "newbie" << "a" << "" << true << kPasswords << false << false << true;
        QTest::newRow("different, no") << "newbie" << "a" << "b" << false << kPasswords << false << false << false;
        // This is the only case that passes every field check, so the viewer's insert refusal is
        // reached last.
        QTest::newRow("viewer may not add") << "newbie" << "a" << "a" << true << kNoInsert << false << false << false;
    }
    void saveChecksComeInOrder()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(bool, idMaroon);
        QFETCH(bool, idCleared);
        QFETCH(bool, passwordsMaroonAndCleared);
        // A viewer session, so that even a case passing every field check ends at the insert
        // refusal and nothing is ever stored.
        Screen s(RoleViewer, QStringLiteral("viewer"));
        s.fill(id, password, repeated);
        ModalAnswerer answerer;
        answerer.answerMessage(answer);
        s.button("btnSave")->click();
        // The test expects exactly one box, with caption and text joined by a bar, and no box the
        // answerer was not prepared for.
        QCOMPARE(answerer.messages, QStringList{kWarning + "|" + message});
        QCOMPARE(answerer.unexpected, 0);
        QCOMPARE(isMaroon(s.label("lblUSER_ID")), idMaroon);
        QCOMPARE(s.edit("edtUSER_ID")->text(), idCleared ? QString() : id);
        QCOMPARE(isMaroon(s.label("lblUSER_Password")), passwordsMaroonAndCleared);
        QCOMPARE(isMaroon(s.label("lblUSER_RePassword")), passwordsMaroonAndCleared);
        QCOMPARE(s.edit("edtUSER_Password")->text(), passwordsMaroonAndCleared ? QString() : password);
        QCOMPARE(s.edit("edtUSER_RePassword")->text(), passwordsMaroonAndCleared ? QString() : repeated);
        // Whatever the answer, no row is added, and the sample user sales keeps its stored name.
        QVERIFY(!stored(s.env.db(), QStringLiteral("newbie")).exists());
        QCOMPARE(stored(s.env.db(), QStringLiteral("sales")).name, QStringLiteral("رضا"));
    }

    void addingStoresTheUserWithQuoteAndPhoto()
    {
        Screen s;
        QTemporaryDir dir;
        // 96 x 64 lies inside the 128 x 128 limit, so the picture is accepted.
        const QByteArray photo = TestPictures::filledPng(96, 64, Qt::darkCyan);
        s.pickedFile = writeFile(dir, QStringLiteral("face.png"), photo);
        ModalAnswerer answerer;
        s.button("btnInsertImage")->click();
        // The picked path is kept in ImageFilePath, and the preview shows the picture at its own
        // size.
        QCOMPARE(s.w->ImageFilePath, s.pickedFile);
        QCOMPARE(s.label("imgUSER_Photo")->pixmap().size(), QSize(96, 64));

        // The quotes in the login name and the password check that both reach the table unchanged.
        // Roll index 2 is stored as the text 2.
        s.fill(QStringLiteral("o'neil"), QStringLiteral("p'w 1"), QStringLiteral("p'w 1"), 2);
        s.button("btnSave")->click();
        QCOMPARE(answerer.messages, QStringList());

        const Stored u = stored(s.env.db(), QStringLiteral("o'neil"));
        // The sample data holds numbers 1 to 3, so the new row gets 4.
        QCOMPARE(u.no, 4);
        QCOMPARE(u.roll, QStringLiteral("2"));
        QCOMPARE(u.email, QStringLiteral("o'neil@shop.ir"));
        // Only a hash is stored, yet both verify and a real login through UserStore accept the
        // typed password.
        QVERIFY(u.password != QStringLiteral("p'w 1"));
        QVERIFY(PasswordHasher::verify(QStringLiteral("p'w 1"), u.password));
        QCOMPARE(u.photo, photo);
        // Only the file name is kept, not the temporary directory's path.
        QCOMPARE(u.photoName, QStringLiteral("face.png"));
        QVERIFY(UserStore(s.env.db()).authenticate(QStringLiteral("o'neil"), QStringLiteral("p'w 1")).has_value());

        // The panel is ready for the next user and the list shows the new one.
        for (const char *e : {"edtUSER_ID", "edtUSER_Email", "edtUSER_Password", "edtUSER_RePassword", "edtUSER_Name", "edtUSER_Family"})
            QVERIFY2(s.edit(e)->text().isEmpty(), e);
        // After a save, the panel returns to the new-user defaults: empty fields, the viewer role
        // and no picked picture.
        QCOMPARE(child<QComboBox>(s.w, "cmbUSER_Roll")->currentIndex(), int(RoleViewer));
        QVERIFY(s.w->ImageFilePath.isEmpty());
        const int r = s.rowOf(QStringLiteral("o'neil"));
        QVERIFY(r >= 0);
        QCOMPARE(s.grid()->item(r, TfrmUser::colNo)->text(), QStringLiteral("4"));
        // In the grid, roll 2 shows under the grid's own role name, which is not the combo's item
        // text.
        QCOMPARE(s.grid()->item(r, TfrmUser::colRollName)->text(), QStringLiteral("بیننده"));
        QVERIFY(s.grid()->item(r, TfrmUser::colPassword)->text().isEmpty());

        // Adding the same name again is refused.
        s.fill(QStringLiteral("o'neil"), QStringLiteral("x"), QStringLiteral("x"));
        // Answering no to the taken-name question; only the text of the first box is checked.
        answerer.answerMessage(false);
        s.button("btnSave")->click();
        QCOMPARE(answerer.messageTexts().value(0), kNameTaken);
    }

    void editingKeepsNumberPasswordAndPhoto_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<bool>("newPhoto");
        // One case changes neither the password nor the photo, the other changes both, and the new
        // password holds a quote.
        QTest::newRow("nothing new") << "" << false;
        QTest::newRow("new password and photo") << "n'ew" << true;
    }
    void editingKeepsNumberPasswordAndPhoto()
    {
        QFETCH(QString, newPassword);
        QFETCH(bool, newPhoto);
        Screen s;
        // Read before editing, so that number, hash and photo can be compared afterwards.
        const Stored before = stored(s.env.db(), QStringLiteral("sales"));
        s.choose(QStringLiteral("sales"));
        s.button("btnEdit")->click();

        // Edit mode relabels the save button and loads the chosen row into the panel.
        QCOMPARE(s.w->editMode(), emEdit);
        QCOMPARE(s.button("btnSave")->text(), QStringLiteral("بروزرسانی کاربر"));
        QCOMPARE(s.edit("edtUSER_ID")->text(), QStringLiteral("sales"));
        QCOMPARE(s.edit("edtUSER_Email")->text(), QStringLiteral("sales@shop.ir"));
        QCOMPARE(s.edit("edtUSER_Name")->text(), QStringLiteral("رضا"));
        QCOMPARE(s.edit("edtUSER_Family")->text(), QStringLiteral("احمدی"));
        QCOMPARE(child<QComboBox>(s.w, "cmbUSER_Roll")->currentIndex(), 1);
        // The stored password never comes back; empty fields keep it.
        QVERIFY(s.edit("edtUSER_Password")->text().isEmpty());
        QVERIFY(s.edit("edtUSER_RePassword")->text().isEmpty());
        QVERIFY(!s.edit("edtUSER_Password")->placeholderText().isEmpty());
        QVERIFY(s.label("lblPasswordHint")->isVisible());
        // USERNo holds the number of the row being edited; the update must keep it.
        QCOMPARE(s.w->USERNo, before.no);
        // 96 x 96 is the size of the sample photo of sales.
        QCOMPARE(s.label("imgUSER_Photo")->pixmap().size(), QSize(96, 96)); // the user's own photo

        QTemporaryDir dir;
        const QByteArray photo = TestPictures::filledPng(50, 50, Qt::yellow);
        if (newPhoto) {
            s.pickedFile = writeFile(dir, QStringLiteral("new.png"), photo);
            s.button("btnInsertImage")->click();
        }
        s.edit("edtUSER_Family")->setText(QStringLiteral("کریمی"));
        // In the first case both fields stay empty, and the stored hash must survive the save.
        s.edit("edtUSER_Password")->setText(newPassword);
        s.edit("edtUSER_RePassword")->setText(newPassword);
        child<QComboBox>(s.w, "cmbUSER_Roll")->setCurrentIndex(2);
        ModalAnswerer answerer;
        s.button("btnSave")->click();
        QCOMPARE(answerer.messages, QStringList());

        const Stored after = stored(s.env.db(), QStringLiteral("sales"));
        QCOMPARE(after.no, before.no);
        QCOMPARE(after.family, QStringLiteral("کریمی"));
        QCOMPARE(after.roll, QStringLiteral("2"));
        // An empty password keeps the hash unchanged, byte for byte; a typed one must verify
        // against the new hash.
        if (newPassword.isEmpty())
            QCOMPARE(after.password, before.password);
        else
            QVERIFY(PasswordHasher::verify(newPassword, after.password));
        QCOMPARE(after.photo, newPhoto ? photo : before.photo);
        QCOMPARE(after.photoName, newPhoto ? QStringLiteral("new.png") : before.photoName);
        // A successful update returns the panel to new-user mode.
        QCOMPARE(s.w->editMode(), emNew);
        QCOMPARE(s.button("btnSave")->text(), QStringLiteral("ذخیره کاربر جدید"));

        // The next save adds a new user and leaves the edited one in place.
        s.fill(QStringLiteral("newbie"), QStringLiteral("a"), QStringLiteral("a"));
        s.button("btnSave")->click();
        QCOMPARE(answerer.messages, QStringList());
        // The edited row's number is not reused: the next new user gets 4, and sales keeps its own
        // number and its new family name.
        QCOMPARE(stored(s.env.db(), QStringLiteral("newbie")).no, 4);
        QCOMPARE(stored(s.env.db(), QStringLiteral("sales")).no, before.no);
        QCOMPARE(stored(s.env.db(), QStringLiteral("sales")).family, QStringLiteral("کریمی"));
    }

    // Each case fails one check of an update: a password typed in the first field only, a rename
    // onto viewer, or the sample's only roll-0 user moved to roll 1.
    void editRefusals_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("newId");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("roll");
        QTest::addColumn<QString>("message");
        QTest::newRow("one password field typed") << "sales" << "sales" << "x" << 1 << kPasswords;
        QTest::newRow("renamed to another user's name") << "sales" << "viewer" << "" << 1 << kNameTaken;
        QTest::newRow("the only administrator loses role 0")
            << "admin" << "admin" << "" << 1 << UserStore::refusalMessage(UserStore::Refusal::LastAdminRole);
    }
    void editRefusals()
    {
        QFETCH(QString, target);
        QFETCH(QString, newId);
        QFETCH(QString, password);
        QFETCH(int, roll);
        QFETCH(QString, message);
        Screen s;
        const Stored before = stored(s.env.db(), target);
        s.choose(target);
        s.button("btnEdit")->click();
        s.edit("edtUSER_ID")->setText(newId);
        s.edit("edtUSER_Password")->setText(password);
        child<QComboBox>(s.w, "cmbUSER_Roll")->setCurrentIndex(roll);
        // Answering no to the question keeps the typed values in the panel.
        ModalAnswerer answerer;
        answerer.answerMessage(false);
        s.button("btnSave")->click();
        QCOMPARE(answerer.messageTexts(), QStringList{message});
        const Stored after = stored(s.env.db(), target);
        // Number, roll and hash stay unchanged in the table.
        QCOMPARE(after.no, before.no);
        QCOMPARE(after.roll, before.roll);
        QCOMPARE(after.password, before.password);
        QCOMPARE(s.w->editMode(), emEdit); // still editing: the user may correct and save again
    }

    void renamingYourselfKeepsTheSession()
    {
        Screen s;
        s.choose(QStringLiteral("admin"));
        s.button("btnEdit")->click();
        s.edit("edtUSER_ID")->setText(QStringLiteral("boss"));
        ModalAnswerer answerer;
        s.button("btnSave")->click();
        QCOMPARE(answerer.messages, QStringList());
        // The session's user id follows the rename of the logged-in row, and the row keeps number
        // 1.
        QCOMPARE(Session::current().userId, QStringLiteral("boss"));
        QCOMPARE(stored(s.env.db(), QStringLiteral("boss")).no, 1);
        // Still the logged-in user: not deletable.
        s.choose(QStringLiteral("boss"));
        // A yes is ready, yet only the refusal appears: the logged-in check comes before any
        // delete question.
        answerer.answerMessage(true);
        s.button("btnDelete")->click();
        QCOMPARE(answerer.messageTexts(), QStringList{UserStore::refusalMessage(UserStore::Refusal::CurrentUserDelete)});
        QVERIFY(stored(s.env.db(), QStringLiteral("boss")).exists());
    }

    void deleteRules_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("deleted");
        // role is the session's role number and session its user id. Non-administrators get the
        // rights message without being asked anything.
        QTest::newRow("sales manager") << 1 << "sales" << "viewer" << true << QStringList{kNoDelete} << false;
        QTest::newRow("viewer") << 2 << "viewer" << "sales" << true << QStringList{kNoDelete} << false;
        QTest::newRow("administrator says no") << 0 << "admin" << "viewer" << false << QStringList{kDeleteQuestion} << false;
        QTest::newRow("administrator says yes") << 0 << "admin" << "viewer" << true << QStringList{kDeleteQuestion} << true;
        QTest::newRow("the logged-in user")
            << 0 << "admin" << "admin" << true
            << QStringList{UserStore::refusalMessage(UserStore::Refusal::CurrentUserDelete)} << false;
        // Logs in as sales with role 0, so the rights check passes and admin, the only stored row
        // with roll 0, meets the last-administrator rule.
        QTest::newRow("the last administrator")
            << 0 << "sales" << "admin" << true
            << QStringList{UserStore::refusalMessage(UserStore::Refusal::LastAdminDelete)} << false;
    }
    void deleteRules()
    {
        QFETCH(int, role);
        QFETCH(QString, session);
        QFETCH(QString, target);
        QFETCH(bool, confirm);
        QFETCH(QStringList, messages);
        QFETCH(bool, deleted);
        Screen s(role, session);
        s.choose(target);
        ModalAnswerer answerer;
        // The first answer goes to the delete question. A second yes covers any further box, so an
        // unexpected box shows up in messages instead of blocking the test.
        answerer.answerMessage(confirm);
        answerer.answerMessage(true);
        s.button("btnDelete")->click();
        QCOMPARE(answerer.messageTexts(), messages);
        QCOMPARE(stored(s.env.db(), target).exists(), !deleted);
        // The grid agrees with the table, and the two other sample users remain in both.
        QCOMPARE(s.rowOf(target) >= 0, !deleted);
        for (const QString &other : {QStringLiteral("admin"), QStringLiteral("sales"), QStringLiteral("viewer")})
            if (other != target)
                QVERIFY(s.rowOf(other) >= 0 && stored(s.env.db(), other).exists());
    }

    void deletingTheUserBeingEditedResetsThePanel()
    {
        Screen s;
        s.choose(QStringLiteral("viewer"));
        s.button("btnEdit")->click();
        ModalAnswerer answerer;
        answerer.answerMessage(true);
        s.button("btnDelete")->click();
        // Deleting the row loaded for edit drops edit mode and empties the panel, so the panel no
        // longer refers to the deleted row.
        QCOMPARE(s.w->editMode(), emNew);
        QVERIFY(s.edit("edtUSER_ID")->text().isEmpty());
    }

    void photoChecks_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // 0 keeps the file as generated, a positive value pads it with zero bytes to exactly that
        // size, and -1 builds the file with pngClaiming.
        QTest::addColumn<int>("padTo");
        QTest::addColumn<QString>("message"); // empty: accepted
        // 128 x 128 is the largest accepted size; 129 in either side is refused.
        QTest::newRow("128 x 128") << 128 << 128 << 0 << QString();
        QTest::newRow("129 x 100") << 129 << 100 << 0 << kPhotoTooLarge;
        // 102400 bytes is 100 x 1024, the largest accepted file; one byte more is refused.
        QTest::newRow("102400 bytes") << 100 << 100 << 102400 << QString();
        QTest::newRow("102401 bytes") << 100 << 100 << 102401 << kPhotoTooLarge;
        // Width 0 selects bytes that are not a picture at all.
        QTest::newRow("not a picture") << 0 << 0 << 0 << UserPhotoFile::notAPictureMessage();
        // A few bytes whose header claims 40000 x 40000 pixels: refused by size, never unpacked.
        QTest::newRow("huge picture in a small file") << 40000 << 40000 << -1 << kPhotoTooLarge;
    }
    void photoChecks()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, padTo);
        QFETCH(QString, message);
        Screen s;
        QTemporaryDir dir;
        // A good photo first: a refused one afterwards must not leave it chosen.
        const QByteArray first = TestPictures::filledPng(40, 40, Qt::blue);
        s.pickedFile = writeFile(dir, QStringLiteral("first.png"), first);
        s.button("btnInsertImage")->click();
        QCOMPARE(s.w->ImageFilePath, s.pickedFile);

        // Builds the second file: a claimed-size header for padTo -1, a real picture for a
        // non-zero width, and plain text otherwise.
        QByteArray bytes = padTo < 0 ? pngClaiming(width, height)
                           : width   ? TestPictures::filledPng(width, height, Qt::red)
                                     : QByteArray("%PDF-1.4 not a picture");
        // The padding assumes the generated picture is smaller than padTo. The trailing zeros
        // change only the file size, and the picture stays readable.
        if (padTo > 0)
            bytes.append(QByteArray(padTo - bytes.size(), '\0'));
        // The file is named second.png even when it holds no picture, so a refusal comes from its
        // content and not from its extension.
        s.pickedFile = writeFile(dir, QStringLiteral("second.png"), bytes);
        ModalAnswerer answerer;
        answerer.answerMessage(true);
        s.button("btnInsertImage")->click();
        QCOMPARE(answerer.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        // A refused picture clears ImageFilePath and drops the good first.png as well.
        QCOMPARE(s.w->ImageFilePath, message.isEmpty() ? s.pickedFile : QString());

        s.fill(QStringLiteral("newbie"), QStringLiteral("a"), QStringLiteral("a"));
        s.button("btnSave")->click();
        const Stored u = stored(s.env.db(), QStringLiteral("newbie"));
        QVERIFY(u.exists());
        // The new user stores the second file byte for byte, or, after a refusal, no photo and no
        // file name.
        QCOMPARE(u.photo, message.isEmpty() ? bytes : QByteArray());
        QCOMPARE(u.photoName, message.isEmpty() ? QStringLiteral("second.png") : QString());
    }

    void refusedPhotoKeepsTheEditedUsersPhoto()
    {
        Screen s;
        const Stored before = stored(s.env.db(), QStringLiteral("sales"));
        s.choose(QStringLiteral("sales"));
        s.button("btnEdit")->click();
        QTemporaryDir dir;
        s.pickedFile = writeFile(dir, QStringLiteral("big.png"), TestPictures::filledPng(129, 100, Qt::red));
        ModalAnswerer answerer;
        answerer.answerMessage(true);
        // 129 x 100 is refused while sales is loaded for edit.
        s.button("btnInsertImage")->click();
        QCOMPARE(answerer.messageTexts(), QStringList{kPhotoTooLarge});
        // Saving then keeps the photo and file name already stored for sales.
        s.button("btnSave")->click();
        const Stored after = stored(s.env.db(), QStringLiteral("sales"));
        QCOMPARE(after.photo, before.photo);
        QCOMPARE(after.photoName, before.photoName);
    }

    void viewerMayNotEditOrChoosePhotos_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("edit") << "btnEdit";
        QTest::newRow("insert image") << "btnInsertImage";
    }
    void viewerMayNotEditOrChoosePhotos()
    {
        QFETCH(QString, button);
        // A viewer session with sales selected. Both buttons are refused with the main form's role
        // message, before the picture dialog, edit mode or the panel is touched.
        Screen s(RoleViewer, QStringLiteral("viewer"));
        s.choose(QStringLiteral("sales"));
        ModalAnswerer answerer;
        answerer.answerMessage(true);
        s.w->findChild<TvxButton *>(button)->click();
        QCOMPARE(answerer.messages, QStringList{kWarning + "|" + TfrmMainForm::roleChangeRefusedMessage()});
        QCOMPARE(s.pickCalls, 0);
        QCOMPARE(s.w->editMode(), emNew);
        QVERIFY(s.edit("edtUSER_ID")->text().isEmpty());
    }

    void backButtonClosesTheScreen()
    {
        Screen s;
        // QPointer turns null when the form is destroyed. QTRY_VERIFY keeps the event loop running
        // until then, which also covers a deferred deletion.
        QPointer<TfrmUser> screen(s.w);
        s.button("btnBack")->click();
        QTRY_VERIFY(screen.isNull());
        // The form no longer exists, so ~Screen must not delete it a second time.
        s.w = nullptr;
    }
};

// Generates main(), which creates the application object the widgets need and runs every private
// slot as a test.
QTEST_MAIN(UserScreenTest)
#include "tst_userscreen.moc"
