// Each queued SMS reaches the panel once, also when desks send at the same time and when the
// program is killed in the middle of a send run. The test runs itself again as the program
// ("--child-send <folder> <port>"), which sends the queue to the test's panel on 127.0.0.1.
#include "SoapTestServer.h"
#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "settings/SettingsStore.h"
#include "sms/SmsQueueSender.h"
#include "sms/SmsQueueStore.h"
#include "sms/SmsTemplates.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {
// The program's side: one send run over the queue of `base`, to the panel on `port`.
int runChild(const QString &base, quint16 port)
{
    AppFolders::setBase(base);
    if (!TDM::instance().open())
        return 2;
    SmsPanelConfig config;
    config.scheme = QStringLiteral("http");
    config.host = QStringLiteral("127.0.0.1");
    config.port = port;
    config.timeoutMs = 5000;
    SmsQueueSender sender(TDM::instance().db());
    sender.setConfig(config);
    QElapsedTimer clock;
    QObject::connect(&sender, &SmsQueueSender::finished, [&clock](const QString &message) {
        std::printf("DONE %lld %s\n", clock.elapsed(), message.isEmpty() ? "ok" : "message");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    std::fputs("READY\n", stdout);
    std::fflush(stdout);
    clock.start();
    sender.start();
    return QCoreApplication::exec();
}

void storeAccount(const QSqlDatabase &db)
{
    SettingsRecord r = SettingsStore::defaults();
    r.useSms = true;
    r.smsUser = QStringLiteral("shop");
    r.smsPassword = QStringLiteral("pass-1234");
    r.smsNo = QStringLiteral("3000123");
    SettingsStore(db).save(r);
}

void queue(const QSqlDatabase &db, qint64 id, const QString &to)
{
    Sql::run(db, "INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Message, SMS_Date, SMS_Sended) VALUES (?, ?, ?, ?, 'FALSE')",
             {id, to, QStringLiteral("قسط %1").arg(id), SmsTemplates::SendMomentText(QDateTime(QDate(2027, 1, 5), QTime(9, 0)))});
}

QString receiver(int n) { return QStringLiteral("0912%1").arg(n, 7, 10, QLatin1Char('0')); }

// How many times the panel got each receiver.
QMap<QString, int> postsPerReceiver(const SoapTestServer &server)
{
    QMap<QString, int> n;
    for (const auto &r : server.posts())
        ++n[r.parameter("to")];
    return n;
}

QStringList lockFiles()
{
    return QDir(AppFolders::DataBaseFolder()).entryList({QStringLiteral("VantorInstallment-sms-*.lock")}, QDir::Files);
}

std::unique_ptr<QProcess> startChild(const QString &base, quint16 port)
{
    auto child = std::make_unique<QProcess>();
    child->start(QCoreApplication::applicationFilePath(), {"--child-send", base, QString::number(port)});
    return child;
}

// Waits for the child's line starting with `word`, serving the panel meanwhile.
QByteArray waitForLine(QProcess &child, const QByteArray &word, int timeoutMs = 30000)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        out += child.readAllStandardOutput();
        const qsizetype at = out.indexOf(word);
        if (at >= 0 && out.indexOf('\n', at) > at)
            return out.mid(at, out.indexOf('\n', at) - at);
        if (child.state() == QProcess::NotRunning && !child.bytesAvailable())
            break;
        QTest::qWait(2);
    }
    return QByteArray();
}
} // namespace

class SmsSendOnceTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("VANTOR_KEYRING", "off"); }

    // Two desks (two programs) sending the same queue at once: every row reaches the panel once.
    void twoDesksAtOnce()
    {
        TestEnvironment env;
        storeAccount(env.db());
        for (int i = 1; i <= 30; ++i)
            queue(env.db(), i, receiver(i));
        SoapTestServer server;
        auto a = startChild(env.folder(), server.serverPort());
        auto b = startChild(env.folder(), server.serverPort());
        QVERIFY(!waitForLine(*a, "DONE").isEmpty());
        QVERIFY(!waitForLine(*b, "DONE").isEmpty());
        a->waitForFinished();
        b->waitForFinished();
        const QMap<QString, int> got = postsPerReceiver(server);
        QCOMPARE(got.size(), 30);
        for (auto it = got.cbegin(); it != got.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM SMSList").toInt(), 0);
        QCOMPARE(lockFiles(), QStringList());
    }

    // The send run killed at random moments. After each kill and the next start's recovery: no row
    // the panel got is queued again, no row is left claimed, no lock file is left; the user, told
    // which rows are unsure, answers as the customer would (got it or not). At the end every
    // receiver reached the panel exactly once.
    void killedSendRuns()
    {
        TestEnvironment env;
        storeAccount(env.db());
        SoapTestServer server;
        constexpr int kRowsPerRound = 6;
        int queued = 0;
        const auto addRound = [&] {
            for (int k = 0; k < kRowsPerRound; ++k, ++queued)
                queue(env.db(), queued + 1, receiver(queued + 1));
        };

        // One whole run measures how long the sending part takes.
        addRound();
        auto calibrate = startChild(env.folder(), server.serverPort());
        const QByteArray done = waitForLine(*calibrate, "DONE");
        QVERIFY(!done.isEmpty());
        calibrate->waitForFinished();
        const int sendMs = qMax(5, done.split(' ').value(1).toInt());

        QRandomGenerator rng(20261213);
        constexpr int kKills = 200;
        int unsureSeen = 0;
        for (int round = 0; round < kKills; ++round) {
            addRound();
            auto child = startChild(env.folder(), server.serverPort());
            QVERIFY(!waitForLine(*child, "READY").isEmpty());
            QTest::qWait(int(rng.bounded(sendMs + 2)));
            child->kill(); // SIGKILL
            child->waitForFinished();
            QTest::qWait(20); // the panel reads what the child wrote before it died

            const QList<SmsQueueSender::Row> unsure = SmsQueueSender::recoverAbandonedRuns(env.db());
            unsureSeen += unsure.size();
            QCOMPARE(lockFiles(), QStringList());
            const QMap<QString, int> got = postsPerReceiver(server);
            QSqlQuery q = Sql::run(env.db(), "SELECT SMS_To, SMS_Sended FROM SMSList");
            while (q.next()) {
                const QString to = q.value(0).toString(), flag = q.value(1).toString();
                QVERIFY2(flag == "FALSE" || flag == "TRUE" || flag == SmsQueueStore::kUnsure, qPrintable(flag));
                if (flag == "FALSE")
                    QVERIFY2(!got.contains(to), qPrintable(to + " queued again after the panel got it"));
                if (flag == "TRUE")
                    QVERIFY2(got.value(to) == 1, qPrintable(to));
            }
            for (auto it = got.cbegin(); it != got.cend(); ++it)
                QVERIFY2(it.value() == 1, qPrintable(it.key() + " sent twice"));
            // The user's answer: what the customer got counts as sent, the rest goes again.
            QList<qint64> reached, missed;
            for (const SmsQueueSender::Row &r : unsure)
                (got.contains(r.to) ? reached : missed) << r.rowid;
            SmsQueueStore(env.db()).decideUnsure(reached, false);
            SmsQueueStore(env.db()).decideUnsure(missed, true);
        }

        // A last whole run sends what is left.
        auto last = startChild(env.folder(), server.serverPort());
        QVERIFY(!waitForLine(*last, "DONE").isEmpty());
        last->waitForFinished();
        const QMap<QString, int> got = postsPerReceiver(server);
        QCOMPARE(got.size(), queued);
        for (auto it = got.cbegin(); it != got.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + " sent twice"));
        QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM SMSList").toInt(), 0);
        QCOMPARE(lockFiles(), QStringList());
        qInfo("%d kills, %d rows found unsure, %d messages", kKills, unsureSeen, queued);
    }
};

int main(int argc, char *argv[])
{
    if (argc >= 4 && QByteArray(argv[1]) == "--child-send") {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), quint16(QByteArray(argv[3]).toUInt()));
    }
    QCoreApplication app(argc, argv);
    SmsSendOnceTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smssendonce.moc"
