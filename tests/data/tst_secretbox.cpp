/*
 * Tests sealing secret texts with a key and keeping that key. The first three tests use SecretBox
 * alone. A sealed text must open only with the key that sealed it, look different on each seal,
 * and give nullopt for damaged or foreign input. The remaining tests each build their own
 * TestEnvironment and check SecretKeyStore: key(false) only reads, key(true) makes, adopts or
 * replaces the key file with owner-only permissions, and the keyring attempt falls back to the
 * file.
 */
#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/SecretBox.h"
#include "data/SecretKeyStore.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Sealing of stored secrets and the key that opens them.
class SecretBoxTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all tests, so key(true) keeps its key in the file; the session-bus test
    // clears this variable and sets it back.
    void initTestCase() { qputenv("VANTOR_KEYRING", "off"); } // also when run outside ctest

    void sealedTextOpensWithItsKeyOnly_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii with quotes") << "p@ss word'\"";
        QTest::newRow("persian") << QStringLiteral("رمز عبور ۱۴۰۳");
        QTest::newRow("emoji pair") << QStringLiteral("pw\U0001F511");
        // A text of 32 ASCII characters, the length the row name calls one block.
        QTest::newRow("exactly one block") << QString(32, QLatin1Char('x'));
        // An empty text must still seal to something isSealed accepts and open back to an equal
        // empty text, not to nullopt.
        QTest::newRow("empty") << QString();
    }
    void sealedTextOpensWithItsKeyOnly()
    {
        QFETCH(QString, plain);
        const QByteArray key = SecretBox::newKey();
        QCOMPARE(key.size(), SecretBox::KeyBytes);
        const QString sealed = SecretBox::seal(plain, key);
        QVERIFY(SecretBox::isSealed(sealed));
        // The containment check is skipped for an empty text, since every string contains the
        // empty string.
        QVERIFY(!plain.isEmpty() ? !sealed.contains(plain) : true);
        // Comparing with an optional holding plain checks both that it opened and that the text
        // matches.
        QCOMPARE(SecretBox::open(sealed, key), std::optional<QString>(plain));
        // Another key, or no key, opens nothing: no garbage comes back.
        QCOMPARE(SecretBox::open(sealed, SecretBox::newKey()), std::nullopt);
        // An empty key must also give nullopt rather than a text.
        QCOMPARE(SecretBox::open(sealed, QByteArray()), std::nullopt);
    }

    void everySealLooksDifferentAndHidesTheLength()
    {
        const QByteArray key = SecretBox::newKey();
        const QString a = SecretBox::seal(QStringLiteral("secret"), key);
        const QString b = SecretBox::seal(QStringLiteral("secret"), key);
        QVERIFY(a != b); // a fresh nonce each time
        // A 1-character and a 25-character text must seal to the same size, so the sealed form
        // does not show which is longer.
        QCOMPARE(SecretBox::seal(QStringLiteral("a"), key).size(), SecretBox::seal(QString(25, 'z'), key).size());
    }

    void damagedOrForeignTextsOpenToNothing_data()
    {
        QTest::addColumn<QString>("stored");
        // A fixed key, because the rows are built here and opened in the test function, which
        // builds the same key again.
        const QByteArray key = QByteArray(SecretBox::KeyBytes, '\x07');
        QString flipped = SecretBox::seal(QStringLiteral("secret"), key);
        // Index 10 lies past the four-character prefix, in the sealed body; choosing between 'A'
        // and 'B' makes sure the character really changes.
        flipped[10] = flipped[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QTest::newRow("one character changed") << flipped;
        // Only the first 30 characters of a seal, so the body is incomplete.
        QTest::newRow("cut short") << SecretBox::seal(QStringLiteral("secret"), key).left(30);
        QTest::newRow("not base64") << QStringLiteral("vx1:@@@@");
        QTest::newRow("prefix only") << QStringLiteral("vx1:");
        // A text without the prefix is neither opened nor handed back as it is.
        QTest::newRow("clear text") << QStringLiteral("secret");
    }
    void damagedOrForeignTextsOpenToNothing()
    {
        QFETCH(QString, stored);
        QCOMPARE(SecretBox::open(stored, QByteArray(SecretBox::KeyBytes, '\x07')), std::nullopt);
    }

    void keyFileIsMadeOnceAndPrivate()
    {
        TestEnvironment env;
        QVERIFY(!SecretKeyStore::keyringWanted());
        // key(false) only reads: with no file it returns empty and must not create one, as the
        // next line checks.
        QVERIFY(SecretKeyStore::key(false).isEmpty()); // reading makes no key
        QVERIFY(!QFile::exists(SecretKeyStore::keyFile()));

        const QByteArray key = SecretKeyStore::key(true);
        QCOMPARE(key.size(), SecretBox::KeyBytes);
        // The key file lies under this environment's folder, so each TestEnvironment has a key of
        // its own.
        QVERIFY(SecretKeyStore::keyFile().startsWith(env.folder()));
        QFile file(SecretKeyStore::keyFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), key);
        // The user bits are masked out; what remains must be exactly owner read and write, with no
        // group, other or execute bits.
        QCOMPARE(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QFileDevice::Permissions folder = QFileInfo(AppFolders::KeyFolder()).permissions();
        // The key folder must not be readable by group or others, nor enterable by others.
        QVERIFY(!(folder & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther)));
        // Only the key file is left in its folder: no half-written copies.
        QCOMPARE(QDir(AppFolders::KeyFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.key"});

        // Later calls, making or only reading, return the stored key instead of a new one.
        QCOMPARE(SecretKeyStore::key(true), key);
        QCOMPARE(SecretKeyStore::key(false), key);
    }

    void keyFileOfAnotherRunIsUsedAndMadePrivate()
    {
        TestEnvironment env;
        const QByteArray theirs(SecretBox::KeyBytes, '\x2a');
        QVERIFY(QDir().mkpath(AppFolders::KeyFolder()));
        QFile file(SecretKeyStore::keyFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(theirs);
        file.close();
        // Opened up to group and others so the check below can see key(true) narrow it again.
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup));
        // A file of the right size is taken as it is, not replaced.
        QCOMPARE(SecretKeyStore::key(true), theirs);
        QVERIFY(!(QFile(SecretKeyStore::keyFile()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
    }

    void damagedKeyFileIsReplaced()
    {
        TestEnvironment env;
        QVERIFY(QDir().mkpath(AppFolders::KeyFolder()));
        QFile file(SecretKeyStore::keyFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five bytes, fewer than KeyBytes.
        file.write("short");
        file.close();
        // A key file of the wrong size counts as no key for a read.
        QVERIFY(SecretKeyStore::key(false).isEmpty());
        const QByteArray key = SecretKeyStore::key(true);
        QCOMPARE(key.size(), SecretBox::KeyBytes);
        // The same QFile is reopened to read what key(true) wrote over the short file.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), key);
    }

    void eachProgramFolderHasItsOwnKey()
    {
        QByteArray first;
        {
            // The first environment ends with this block, before the second is made, so the two
            // never overlap.
            TestEnvironment env;
            first = SecretKeyStore::key(true);
        }
        TestEnvironment other;
        const QByteArray second = SecretKeyStore::key(true);
        QCOMPARE(second.size(), SecretBox::KeyBytes);
        // Each environment has its own folder, so a second key is made, not the first one found
        // again.
        QVERIFY(first != second);
    }

    void sessionBusWithoutAKeyringFallsBackToTheKeyFile()
    {
        TestEnvironment env;
        // The current bus address is saved so it can be put back, or unset if it was absent.
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Points the session bus at a socket path that does not exist in the test folder, so no
        // keyring can answer.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + env.folder().toUtf8() + "no-bus");
        // With the variable cleared, keyringWanted is true and key(true) tries the keyring before
        // the file.
        qunsetenv("VANTOR_KEYRING");
        QVERIFY(SecretKeyStore::keyringWanted());
        const QByteArray key = SecretKeyStore::key(true);
        // Restored before any check, because a failing QCOMPARE returns at once and would leave
        // the keyring on for later tests.
        qputenv("VANTOR_KEYRING", "off");
        if (bus.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        QCOMPARE(key.size(), SecretBox::KeyBytes);
        QFile file(SecretKeyStore::keyFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The key that came back is the one in the file, so the fallback wrote it there.
        QCOMPARE(file.readAll(), key);
    }

    void noKeyWhereNoneCanBeKept()
    {
        TestEnvironment env;
        // A plain file where the key folder should be.
        QFile blocker(env.folder() + QStringLiteral("Keys"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // When no key can be found or kept, key(true) returns empty instead of a key that would be
        // lost.
        QVERIFY(SecretKeyStore::key(true).isEmpty());
    }
};

QTEST_MAIN(SecretBoxTest)
#include "tst_secretbox.moc"
