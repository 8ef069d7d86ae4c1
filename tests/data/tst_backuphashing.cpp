/*
 * Checks that BackgroundSha256, fed a stream in blocks, gives the same SHA-256 as hashing all the
 * data at once, including streams several times longer than its queue bound. Also checks that
 * backing up a large database keeps the copy unmapped from memory while it is made. Finally it
 * checks that the digest file written beside the backup holds the file's own hash and size,
 * computed here with QCryptographicHash.
 */
#include "TestEnvironment.h"
#include "data/BackgroundSha256.h"
#include "data/DatabaseBackup.h"
#include "data/Sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// SHA-256 of a file read in small pieces, apart from the program's own hashing.
QByteArray independentHash(const QString &path)
{
    QFile f(path);
    // An unopenable file returns an empty hash, so the comparison fails instead of the test
    // crashing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reading in 64 KiB pieces keeps this check separate from any whole-file reading the program
    // does.
    while (!f.atEnd())
        hash.addData(f.read(64 * 1024));
    return hash.result().toHex();
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The generator is seeded with the size, so a given size yields the same bytes on every run.
    QRandomGenerator gen(size);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(gen.generate() & 0xff);
    return bytes;
}
} // namespace

class BackupHashingTest : public QObject
{
    Q_OBJECT
private slots:
    // Streams longer than the bound on queued blocks, in blocks of several sizes, hash as one reading.
    void blocksHashLikeOneReading_data()
    {
        QTest::addColumn<qsizetype>("block");
        QTest::addColumn<qsizetype>("total");
        // The totals are set against the queue bound: zero bytes, three bounds plus 12345, a block
        // size that does not divide the total, and a block one byte above the bound.
        const qsizetype bound = BackgroundSha256::kMaxQueuedBytes;
        QTest::newRow("nothing") << qsizetype(1024) << qsizetype(0);
        QTest::newRow("1 MiB blocks, three bounds and a bit") << qsizetype(1 << 20) << 3 * bound + 12345;
        QTest::newRow("odd blocks") << qsizetype(777777) << 2 * bound + 1;
        QTest::newRow("one block above the bound") << bound + 1 << 2 * bound + 2;
    }
    void blocksHashLikeOneReading()
    {
        QFETCH(qsizetype, block);
        QFETCH(qsizetype, total);
        const QByteArray data = randomBytes(total);
        BackgroundSha256 hash;
        // mid clips the last block; with block = bound+1 and total = 2*bound+2 there are exactly
        // two full blocks, and with total 0 hand is never called.
        for (qsizetype at = 0; at < total; at += block)
            hash.hand(data.mid(at, block));
        QCOMPARE(hash.hexResult(), QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    }

    // A backup of a database several times the bound: the copy is never mapped into memory while it
    // is made, and the digest written beside it is the file's own.
    void backupOfALargeFileHashesInBlocks()
    {
        TestEnvironment env;
        QTemporaryDir backupDir;
        // The shift by 20 turns 3 × bound bytes into MiB; one 1 MiB randomblob per row makes the
        // file larger than three bounds, as checked below.
        const int megabytes = int(3 * BackgroundSha256::kMaxQueuedBytes >> 20);
        for (int i = 1; i <= megabytes; ++i)
            Sql::run(env.db(), "INSERT INTO SMSList (SMS_ID, SMS_Message) VALUES (?, randomblob(1048576))", {i});
        QStringList mapped;
        // watch is passed to Backup as its progress callback; each call reads /proc/self/maps and
        // records any mapping whose path lies in the backup folder. Where that file cannot be
        // opened, it records nothing.
        auto watch = [&](qint64, qint64) {
            QFile maps(QStringLiteral("/proc/self/maps"));
            if (!maps.open(QIODevice::ReadOnly))
                return;
            for (const QByteArray &line : maps.readAll().split('\n'))
                if (line.contains(QFile::encodeName(backupDir.path())))
                    mapped << QString::fromLocal8Bit(line);
        };
        QString why;
        QVERIFY2(DatabaseBackup::Backup(env.db(), backupDir.path(), &why, watch), qPrintable(why));
        QCOMPARE(mapped, QStringList());

        const QString bak = DatabaseBackup::BackupFile(backupDir.path());
        QVERIFY(QFileInfo(bak).size() > 3 * BackgroundSha256::kMaxQueuedBytes);
        QFile digest(DatabaseBackup::DigestFile(bak));
        QVERIFY(digest.open(QIODevice::ReadOnly));
        const QByteArray text = digest.readAll();
        // The digest must contain a line "content <hex> <size>" that matches the independently
        // computed hash and the file's size.
        QVERIFY2(text.contains("\ncontent " + independentHash(bak) + ' ' + QByteArray::number(QFileInfo(bak).size())),
                 text.constData());
        QVERIFY2(DatabaseBackup::VerifyBackup(bak, &why), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(BackupHashingTest)
#include "tst_backuphashing.moc"
