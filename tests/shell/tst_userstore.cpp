/*
 * Tests UserStore directly over an empty test database, without the screen. The tests cover
 * adding, updating and removing users, logging in, listing, and reading photo files with
 * UserPhotoFile. Each test builds its own TestEnvironment and UserStore and adds rows through
 * add() with entries built by entry(). Results are read back through rows(), which returns every
 * row with a given login name, so both duplicates and lost rows show up. Passwords are judged
 * through PasswordHasher and authenticate(), and stored hashes are compared only with their
 * earlier values.
 */
#include "TestPictures.h"
#include "FailingWrite.h"
#include "TestEnvironment.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "shell/PasswordHasher.h"
#include "shell/UserPhotoFile.h"
#include "shell/UserStore.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

UserStore::Entry entry(const QString &id, const QString &password, const QString &roll = QStringLiteral("1"))
{
    UserStore::Entry e;
    e.id = id;
    e.email = id + QStringLiteral("@shop.ir");
    e.name = QStringLiteral("علی");
    e.family = QStringLiteral("رضایی");
    e.password = password;
    e.roll = roll;
    return e;
}

// One Users row, in the column order rows() selects. A default Row has no 0, which is what
// value(0) returns when no row matched.
struct Row {
    qint64 no = 0;
    QString id, email, name, family, password, roll, photoName;
    QByteArray photo;
};

// The stored rows with this login name, read straight from the table.
QList<Row> rows(const QSqlDatabase &db, const QString &id)
{
    QSqlQuery q = Sql::run(db,
                           "SELECT USER_No, USER_ID, USER_Email, USER_Name, USER_Family, USER_Password, USER_Roll, "
                           "USER_Photo_FileName, USER_Photo FROM Users WHERE USER_ID = ?",
                           {id});
    QList<Row> out;
    // Every match is kept, so a test can count duplicates. Roll and photo file name are read
    // through Sql::text.
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString(), q.value(5).toString(), Sql::text(q.value(6)), Sql::text(q.value(7)),
                    q.value(8).toByteArray()});
    return out;
}
} // namespace

class UserStoreTest : public QObject
{
    Q_OBJECT
private slots:
    void addStoresOnlyAHashAndNumbersUsers()
    {
        TestEnvironment env;
        UserStore store(env.db());
        UserStore::Entry first = entry(QStringLiteral("o'neil"), QStringLiteral("p'ass word"), QStringLiteral("0"));
        first.newPhoto = true;
        first.photo = TestPictures::filledPng(20, 20);
        // A file name with parent-directory steps; only its last part may be stored.
        first.photoFileName = QStringLiteral("../../outside/face.png");
        // add reports the number given to the new row through this pointer.
        qint64 no = 0;
        QCOMPARE(store.add(first, &no), UserStore::Refusal::None);
        // On an empty table numbering starts at 1 and rises by one with each add.
        QCOMPARE(no, 1);
        // Spaces around a login name are accepted; the name is trimmed before it is stored.
        QCOMPARE(store.add(entry(QStringLiteral("  padded  "), QStringLiteral("x")), &no), UserStore::Refusal::None);
        QCOMPARE(no, 2);

        const QList<Row> stored = rows(env.db(), QStringLiteral("o'neil"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].no, 1);
        QCOMPARE(stored[0].roll, QStringLiteral("0"));
        QVERIFY(stored[0].password != QStringLiteral("p'ass word"));
        QVERIFY(PasswordHasher::verify(QStringLiteral("p'ass word"), stored[0].password));
        QCOMPARE(stored[0].photoName, QStringLiteral("face.png")); // never a path out of the folder
        QCOMPARE(stored[0].photo, first.photo);
        // Login names are stored as the login looks them up: trimmed.
        QCOMPARE(rows(env.db(), QStringLiteral("padded")).size(), 1);

        // The login finds both, the quote included.
        QVERIFY(store.authenticate(QStringLiteral("o'neil"), QStringLiteral("p'ass word")).has_value());
        QVERIFY(!store.authenticate(QStringLiteral("o'neil"), QStringLiteral("wrong")).has_value());
        QVERIFY(store.authenticate(QStringLiteral("padded"), QStringLiteral("x")).has_value());
        QVERIFY(store.loginNameTaken(QStringLiteral("o'neil")));
        // A prefix of a stored name does not count as taken: the match is on the whole name.
        QVERIFY(!store.loginNameTaken(QStringLiteral("o")));
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("refusal");
        // sales exists before each case. The padded name still collides once trimmed, a name of
        // spaces is empty, and an empty password is refused for a new user.
        QTest::newRow("name taken") << "sales" << "x" << int(UserStore::Refusal::NameTaken);
        QTest::newRow("name taken with spaces") << " sales " << "x" << int(UserStore::Refusal::NameTaken);
        QTest::newRow("empty name") << "   " << "x" << int(UserStore::Refusal::EmptyLoginName);
        QTest::newRow("empty password") << "new" << "" << int(UserStore::Refusal::EmptyPassword);
    }
    void addRefusals()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(int, refusal);
        TestEnvironment env;
        UserStore store(env.db());
        // Adds sales with password old, against which every refused add is compared.
        QCOMPARE(store.add(entry(QStringLiteral("sales"), QStringLiteral("old"))), UserStore::Refusal::None);
        const QList<Row> before = rows(env.db(), QStringLiteral("sales"));
        QCOMPARE(int(store.add(entry(id, password))), refusal);
        // Every refusal has a message for the screen to show.
        QVERIFY(!UserStore::refusalMessage(UserStore::Refusal(refusal)).isEmpty());
        // A refused add leaves the single sales row and its hash untouched and adds no row named
        // new.
        QCOMPARE(rows(env.db(), QStringLiteral("sales")).size(), 1);
        QCOMPARE(rows(env.db(), QStringLiteral("sales"))[0].password, before[0].password);
        QVERIFY(rows(env.db(), QStringLiteral("new")).isEmpty());
    }

    void editKeepsNumberHashAndPhoto_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<bool>("newPhoto");
        QTest::addColumn<QString>("newId");
        QTest::newRow("no new password, no new photo") << "" << false << "sales";
        QTest::newRow("new password") << "n'ew" << false << "sales";
        QTest::newRow("new photo") << "" << true << "sales";
        // A rename to a name with a quote must remove the old name and keep the number.
        QTest::newRow("renamed with a quote") << "" << false << "sa'les";
    }
    void editKeepsNumberHashAndPhoto()
    {
        QFETCH(QString, newPassword);
        QFETCH(bool, newPhoto);
        QFETCH(QString, newId);
        TestEnvironment env;
        UserStore store(env.db());
        QCOMPARE(store.add(entry(QStringLiteral("admin"), QStringLiteral("a"), QStringLiteral("0"))), UserStore::Refusal::None);
        UserStore::Entry sales = entry(QStringLiteral("sales"), QStringLiteral("old"));
        sales.newPhoto = true;
        sales.photo = TestPictures::filledPng(30, 30, Qt::blue);
        sales.photoFileName = QStringLiteral("sales.png");
        qint64 no = 0;
        // Rows are numbered admin 1, sales 2 and viewer 3, so no receives 2.
        QCOMPARE(store.add(sales, &no), UserStore::Refusal::None);
        QCOMPARE(store.add(entry(QStringLiteral("viewer"), QStringLiteral("v"), QStringLiteral("2"))), UserStore::Refusal::None);
        const Row before = rows(env.db(), QStringLiteral("sales")).value(0);

        // An empty password means the stored hash is kept, and newPhoto false means the stored
        // photo and file name are kept.
        UserStore::Entry edited = entry(newId, newPassword, QStringLiteral("2"));
        edited.family = QStringLiteral("کریمی");
        edited.newPhoto = newPhoto;
        if (newPhoto) {
            edited.photo = TestPictures::filledPng(40, 40, Qt::green);
            edited.photoFileName = QStringLiteral("new.png");
        }
        // update takes the row's number and its current login name along with the new values.
        QCOMPARE(store.update(no, QStringLiteral("sales"), edited), UserStore::Refusal::None);

        if (newId != QLatin1String("sales"))
            QVERIFY(rows(env.db(), QStringLiteral("sales")).isEmpty());
        const QList<Row> after = rows(env.db(), newId);
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].no, before.no);
        QCOMPARE(after[0].family, QStringLiteral("کریمی"));
        QCOMPARE(after[0].roll, QStringLiteral("2"));
        if (newPassword.isEmpty()) {
            QCOMPARE(after[0].password, before.password);
        } else {
            QVERIFY(PasswordHasher::verify(newPassword, after[0].password));
            // A new password replaces the old hash entirely, so old no longer verifies.
            QVERIFY(!PasswordHasher::verify(QStringLiteral("old"), after[0].password));
        }
        QCOMPARE(after[0].photo, newPhoto ? edited.photo : sales.photo);
        QCOMPARE(after[0].photoName, newPhoto ? QStringLiteral("new.png") : QStringLiteral("sales.png"));
        // The others stay as they were.
        QCOMPARE(rows(env.db(), QStringLiteral("admin")).value(0).no, 1);
        QCOMPARE(rows(env.db(), QStringLiteral("viewer")).value(0).no, 3);
        // Login works under the new name, with the old password when no new one was given.
        QVERIFY(store.authenticate(newId, newPassword.isEmpty() ? QStringLiteral("old") : newPassword).has_value());
    }

    void passwordKeptInClearIsNeitherAcceptedNorKept_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::newRow("edited without a new password") << "";
        QTest::newRow("given a new password") << "fresh";
    }
    void passwordKeptInClearIsNeitherAcceptedNorKept()
    {
        QFETCH(QString, newPassword);
        TestEnvironment env;
        // Inserted by SQL, past UserStore, with the password kept in clear.
        Sql::run(env.db(), "INSERT INTO Users (USER_No, USER_ID, USER_Password, USER_Roll) VALUES (1, 'old', 'plain', '0')");
        UserStore store(env.db());
        // The clear text is refused as a password.
        QVERIFY(!store.authenticate(QStringLiteral("old"), QStringLiteral("plain")));
        QCOMPARE(rows(env.db(), QStringLiteral("old")).value(0).password, QStringLiteral("plain")); // a login rewrites nothing

        // The update runs with no password and, in the second case, with a new one; either way the
        // clear text must not survive.
        QCOMPARE(store.update(1, QStringLiteral("old"), entry(QStringLiteral("old"), newPassword, QStringLiteral("0"))),
                 UserStore::Refusal::None);
        const QString stored = rows(env.db(), QStringLiteral("old")).value(0).password;
        QVERIFY(!stored.contains(QStringLiteral("plain")));
        QVERIFY(!store.authenticate(QStringLiteral("old"), QStringLiteral("plain")));
        if (newPassword.isEmpty()) {
            QCOMPARE(stored, QString()); // no password: nobody logs in until an administrator sets one
            QVERIFY(!store.authenticate(QStringLiteral("old"), QString()));
        } else {
            QVERIFY(PasswordHasher::isHash(stored));
            QVERIFY(store.authenticate(QStringLiteral("old"), newPassword).has_value());
        }
    }

    void editRefusals_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("newId");
        QTest::addColumn<QString>("newRoll");
        QTest::addColumn<int>("refusal");
        // A name of one space is empty after trimming.
        QTest::newRow("rename to a taken name") << "sales" << "viewer" << "1" << int(UserStore::Refusal::NameTaken);
        QTest::newRow("last administrator loses role 0") << "admin" << "admin" << "1" << int(UserStore::Refusal::LastAdminRole);
        // ghost has no row, so rows() gives the default number 0 and update reports NotFound.
        QTest::newRow("row gone") << "ghost" << "ghost" << "1" << int(UserStore::Refusal::NotFound);
        QTest::newRow("empty name") << "sales" << " " << "1" << int(UserStore::Refusal::EmptyLoginName);
    }
    void editRefusals()
    {
        QFETCH(QString, target);
        QFETCH(QString, newId);
        QFETCH(QString, newRoll);
        QFETCH(int, refusal);
        TestEnvironment env;
        UserStore store(env.db());
        QCOMPARE(store.add(entry(QStringLiteral("admin"), QStringLiteral("a"), QStringLiteral("0"))), UserStore::Refusal::None);
        QCOMPARE(store.add(entry(QStringLiteral("sales"), QStringLiteral("s"))), UserStore::Refusal::None);
        QCOMPARE(store.add(entry(QStringLiteral("viewer"), QStringLiteral("v"), QStringLiteral("2"))), UserStore::Refusal::None);
        const qint64 no = rows(env.db(), target).value(0).no;
        const QList<Row> before = rows(env.db(), target);
        // Every update brings an empty password, so only the refusal decides what may change.
        QCOMPARE(int(store.update(no, target, entry(newId, QString(), newRoll))), refusal);
        const QList<Row> after = rows(env.db(), target);
        // Count, number, roll and hash of the target stay as before, and viewer still exists
        // exactly once.
        QCOMPARE(after.size(), before.size());
        if (!before.isEmpty()) {
            QCOMPARE(after[0].no, before[0].no);
            QCOMPARE(after[0].roll, before[0].roll);
            QCOMPARE(after[0].password, before[0].password);
        }
        QCOMPARE(rows(env.db(), QStringLiteral("viewer")).size(), 1);
    }

    void lastAdministratorMayLoseRoleWhenAnotherExists()
    {
        TestEnvironment env;
        UserStore store(env.db());
        qint64 no = 0;
        QCOMPARE(store.add(entry(QStringLiteral("admin"), QStringLiteral("a"), QStringLiteral("0")), &no), UserStore::Refusal::None);
        // A second row with roll 0 lets admin move to roll 1.
        QCOMPARE(store.add(entry(QStringLiteral("boss"), QStringLiteral("b"), QStringLiteral("0"))), UserStore::Refusal::None);
        QCOMPARE(store.update(no, QStringLiteral("admin"), entry(QStringLiteral("admin"), QString(), QStringLiteral("1"))),
                 UserStore::Refusal::None);
        QCOMPARE(rows(env.db(), QStringLiteral("admin")).value(0).roll, QStringLiteral("1"));
    }

    void failedEditLeavesTheOldRow()
    {
        TestEnvironment env;
        UserStore store(env.db());
        qint64 no = 0;
        QCOMPARE(store.add(entry(QStringLiteral("sales"), QStringLiteral("s")), &no), UserStore::Refusal::None);
        const Row before = rows(env.db(), QStringLiteral("sales")).value(0);
        // The append of the edited row fails after the delete ran: nothing may be lost.
        FailingWrite refuse(env.db(), QStringLiteral("BEFORE INSERT"), QStringLiteral("Users"), QStringLiteral("NEW.USER_ID = 'boom'"));
        QVERIFY_THROWS_EXCEPTION(DbError, store.update(no, QStringLiteral("sales"), entry(QStringLiteral("boom"), QStringLiteral("n"))));
        // sales is back with its number and hash, so the removal of the old row did not outlast
        // the failed insert.
        const QList<Row> after = rows(env.db(), QStringLiteral("sales"));
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].no, before.no);
        QCOMPARE(after[0].password, before.password);
    }

    void removeRules_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("currentUser");
        QTest::addColumn<bool>("secondAdmin");
        QTest::addColumn<int>("refusal");
        // The rows are admin 1 with roll 0, sales 2 and o'neil 3, plus boss 4 with roll 0 when
        // secondAdmin is set.
        QTest::newRow("another user") << "sales" << "admin" << false << int(UserStore::Refusal::None);
        QTest::newRow("the logged-in user") << "sales" << "sales" << false << int(UserStore::Refusal::CurrentUserDelete);
        QTest::newRow("the last administrator") << "admin" << "sales" << false << int(UserStore::Refusal::LastAdminDelete);
        // With boss as a second roll-0 row, admin may be removed even though boss is logged in.
        QTest::newRow("one of two administrators") << "admin" << "boss" << true << int(UserStore::Refusal::None);
        QTest::newRow("a user already gone") << "ghost" << "admin" << false << int(UserStore::Refusal::NotFound);
        QTest::newRow("a name with a quote") << "o'neil" << "admin" << false << int(UserStore::Refusal::None);
    }
    void removeRules()
    {
        QFETCH(QString, target);
        QFETCH(QString, currentUser);
        QFETCH(bool, secondAdmin);
        QFETCH(int, refusal);
        TestEnvironment env;
        UserStore store(env.db());
        QCOMPARE(store.add(entry(QStringLiteral("admin"), QStringLiteral("a"), QStringLiteral("0"))), UserStore::Refusal::None);
        QCOMPARE(store.add(entry(QStringLiteral("sales"), QStringLiteral("s"))), UserStore::Refusal::None);
        QCOMPARE(store.add(entry(QStringLiteral("o'neil"), QStringLiteral("o"))), UserStore::Refusal::None);
        if (secondAdmin)
            QCOMPARE(store.add(entry(QStringLiteral("boss"), QStringLiteral("b"), QStringLiteral("0"))), UserStore::Refusal::None);
        const qint64 no = rows(env.db(), target).value(0).no;
        const bool existed = !rows(env.db(), target).isEmpty();
        // remove takes the number, the login name and the logged-in user's name; the logged-in
        // refusal is decided from this third argument. For ghost, the number is 0 and the result
        // is NotFound.
        QCOMPARE(int(store.remove(no, target, currentUser)), refusal);
        // The target is gone exactly when the refusal is None, or when it never existed.
        QCOMPARE(rows(env.db(), target).isEmpty(), refusal == int(UserStore::Refusal::None) || !existed);
        for (const QString &other : {QStringLiteral("admin"), QStringLiteral("sales"), QStringLiteral("o'neil")})
            if (other != target)
                QCOMPARE(rows(env.db(), other).size(), 1);
    }

    void removeTakesOnlyTheChosenRowOfTwinNames()
    {
        // A file written elsewhere may hold one login name twice; a delete removes only the chosen row.
        TestEnvironment env;
        UserStore store(env.db());
        QCOMPARE(store.add(entry(QStringLiteral("admin"), QStringLiteral("a"), QStringLiteral("0"))), UserStore::Refusal::None);
        // Two rows share one login name, with numbers 5 and 6; they are inserted by SQL, because
        // add refuses a taken name.
        for (int no : {5, 6})
            Sql::run(env.db(), "INSERT INTO Users (USER_No, USER_ID, USER_Password, USER_Roll) VALUES (?, 'twin', 'x', '2')", {no});
        // Removal goes by number: row 5 goes and row 6 stays.
        QCOMPARE(store.remove(5, QStringLiteral("twin"), QStringLiteral("admin")), UserStore::Refusal::None);
        const QList<Row> left = rows(env.db(), QStringLiteral("twin"));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].no, 6);
    }

    void listHoldsNoPasswords()
    {
        TestEnvironment env;
        UserStore store(env.db());
        UserStore::Entry e = entry(QStringLiteral("sales"), QStringLiteral("secret"));
        e.newPhoto = true;
        e.photo = TestPictures::filledPng(10, 10);
        e.photoFileName = QStringLiteral("s.png");
        QCOMPARE(store.add(e), UserStore::Refusal::None);
        // Added in the order sales, admin, so the sort by name is visible.
        QCOMPARE(store.add(entry(QStringLiteral("admin"), QStringLiteral("a"), QStringLiteral("0"))), UserStore::Refusal::None);
        const QList<UserRecord> users = store.all();
        QCOMPARE(users.size(), 2);
        QCOMPARE(users[0].id, QStringLiteral("admin")); // ordered by login name
        QCOMPARE(users[1].photo, e.photo);
        // all() fills no password hash for any user, not even for a user that has one stored.
        for (const UserRecord &u : users)
            QVERIFY(u.passwordHash.isEmpty());
    }

    void photoFileCheck_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("fileSize"); // padded to this many bytes; 0: as written
        QTest::addColumn<int>("expected");
        // 128 is the largest accepted side in each direction, and 102400 bytes (100 x 1024) is the
        // largest accepted file.
        QTest::newRow("128 x 128") << 128 << 128 << 0 << int(UserPhotoFile::Check::Accepted);
        QTest::newRow("129 x 100") << 129 << 100 << 0 << int(UserPhotoFile::Check::TooLarge);
        QTest::newRow("100 x 129") << 100 << 129 << 0 << int(UserPhotoFile::Check::TooLarge);
        // A small 64 x 64 picture is padded with zeros, so only the file size is tested.
        QTest::newRow("102400 bytes") << 64 << 64 << 102400 << int(UserPhotoFile::Check::Accepted);
        QTest::newRow("102401 bytes") << 64 << 64 << 102401 << int(UserPhotoFile::Check::TooLarge);
        QTest::newRow("not a picture") << 0 << 0 << 0 << int(UserPhotoFile::Check::NotAPicture);
    }
    void photoFileCheck()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, fileSize);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.png"));
        // Width 0 selects plain text, which is not a picture.
        QByteArray bytes = width > 0 ? TestPictures::filledPng(width, height) : QByteArray("just some text, no picture");
        if (fileSize > 0)
            bytes.append(QByteArray(fileSize - bytes.size(), '\0')); // trailing bytes after the picture
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QByteArray read;
        QString name;
        // read returns the check. On acceptance it also gives the file's bytes unchanged, trailing
        // zeros included, and the bare file name.
        QCOMPARE(int(UserPhotoFile::read(path, &read, &name)), expected);
        if (expected == int(UserPhotoFile::Check::Accepted)) {
            QCOMPARE(read, bytes);
            QCOMPARE(name, QStringLiteral("photo.png"));
        }
        // A file that does not exist is reported as not a picture.
        QCOMPARE(int(UserPhotoFile::read(dir.filePath(QStringLiteral("missing.png")), &read, &name)),
                 int(UserPhotoFile::Check::NotAPicture));
    }
};

// Generates main(), which runs every private slot of UserStoreTest as a test.
QTEST_MAIN(UserStoreTest)
#include "tst_userstore.moc"
