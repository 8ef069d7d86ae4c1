#include "SoapTestServer.h"
#include "OlderFileKeys.h"
#include "TestEnvironment.h"
#include "data/Sql.h"
#include "settings/SettingsStore.h"
#include "sms/SmsQueueSender.h"
#include "sms/SmsQueueStore.h"
#include "sms/SmsRunLock.h"
#include "sms/SmsTemplates.h"
#include "sms/SoapEnvelope.h"

#include <QFileInfo>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QDateTime kMoment(QDate(2027, 1, 5), QTime(9, 0));

void storeAccount(const QSqlDatabase &db, bool useSms = true, const QString &password = QStringLiteral("pass-1234"))
{
    SettingsRecord r = SettingsStore::defaults();
    r.useSms = useSms;
    r.smsUser = QStringLiteral("shop");
    r.smsPassword = password;
    r.smsNo = QStringLiteral("3000123");
    SettingsStore(db).save(r);
}

void queue(const QSqlDatabase &db, qint64 id, const QString &to, const QString &sended = QStringLiteral("FALSE"),
           const QString &date = SmsTemplates::SendMomentText(kMoment))
{
    Sql::run(db, "INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Message, SMS_Date, SMS_Sended) VALUES (?, ?, ?, ?, ?)",
             {id, to, QStringLiteral("  پیام %1\nباتشکر  ").arg(id), date, sended});
}

// "id:flag" of every row, by SMS_ID.
QStringList queueState(const QSqlDatabase &db)
{
    QStringList out;
    QSqlQuery q = Sql::run(db, "SELECT SMS_ID, SMS_Sended FROM SMSList ORDER BY SMS_ID, rowid");
    while (q.next())
        out << q.value(0).toString() + ":" + q.value(1).toString();
    return out;
}

// Runs the sender to its end; answers its closing message.
QString runToEnd(SmsQueueSender &sender)
{
    QSignalSpy done(&sender, &SmsQueueSender::finished);
    sender.start();
    if (done.isEmpty() && !done.wait(10000))
        return QStringLiteral("<no end>");
    return done.constFirst().constFirst().toString();
}

QStringList receiversOf(const SoapTestServer &server)
{
    QStringList out;
    for (const auto &r : server.posts())
        out << r.parameter("to");
    return out;
}
} // namespace

class SmsQueueSenderTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("VANTOR_KEYRING", "off"); } // also when run outside ctest

    // Every unsent row goes out once, in SMS_ID order, with the account and its own moment; the
    // rows sent, and those left sent by an earlier run, are then gone.
    void aWholeRunEmptiesTheQueue()
    {
        TestEnvironment env;
        storeAccount(env.db());
        queue(env.db(), 3, " 09123333333 ");
        queue(env.db(), 1, "09121111111");
        queue(env.db(), 2, "09122222222");
        queue(env.db(), 4, "09124444444", "TRUE"); // left by a run that stopped
        SoapTestServer server;
        SmsQueueSender sender(env.db());
        sender.setConfig(server.config());
        QSignalSpy progress(&sender, &SmsQueueSender::progress);

        QCOMPARE(runToEnd(sender), QString());
        QCOMPARE(receiversOf(server), (QStringList{"09121111111", "09122222222", "09123333333"}));
        const SoapTestServer::Request &first = server.posts().constFirst();
        QCOMPARE(first.operation(), QStringLiteral("AddSchedule"));
        QCOMPARE(first.parameter("username"), QStringLiteral("shop"));
        QCOMPARE(first.parameter("password"), QStringLiteral("pass-1234"));
        QCOMPARE(first.parameter("from"), QStringLiteral("3000123"));
        QCOMPARE(first.parameter("text"), QStringLiteral("پیام 1\nباتشکر"));
        QCOMPARE(first.parameter("isflash"), QStringLiteral("false"));
        QCOMPARE(first.parameter("period"), QStringLiteral("Once"));
        QCOMPARE(QDateTime::fromString(first.parameter("scheduleDateTime"), Qt::ISODate), kMoment);
        QVERIFY(first.parameter("scheduleDateTime").contains(QRegularExpression("[+-]\\d\\d:\\d\\d$|Z$")));
        QCOMPARE(queueState(env.db()), QStringList());
        QCOMPARE(progress.constLast(), (QVariantList{3, 3}));
    }

    // A failure at the second of three rows: the first is marked sent, the others stay queued,
    // nothing is deleted, and the reason is told without the password.
    void aFailureStopsTheRun_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        // What the failed row becomes: back in the queue when the panel surely did not take it,
        // unsure when it may have (it is then never sent again by itself).
        QTest::addColumn<QString>("failedRow");
        const QString queued = QStringLiteral("FALSE"), unsure = QStringLiteral("UNSURE");
        QTest::newRow("SOAP fault") << 0 << QStringLiteral("سامانه پیامکی درخواست را نپذیرفت: bad login for ****") << queued;
        QTest::newRow("HTML error page") << 1 << QStringLiteral("صفحه خطا") << queued;
        QTest::newRow("time-out") << 2 << QStringLiteral("در زمان مقرر پاسخ نداد") << unsure;
        QTest::newRow("wrong password") << 3 << QStringLiteral("نام کاربری یا رمز صحیح نمی باشد") << queued;
        QTest::newRow("not a number") << 4 << QStringLiteral("قابل خواندن نیست") << unsure;
        QTest::newRow("refused with a code") << 5 << QStringLiteral("(کد -7)") << queued;
        QTest::newRow("closed without an answer") << 6 << QStringLiteral("ارتباط با سامانه پیامکی برقرار نشد") << unsure;
        QTest::newRow("answer of 50 MB") << 7 << QStringLiteral("بیش از یک مگابایت") << unsure;
    }
    void aFailureStopsTheRun()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QFETCH(QString, failedRow);
        TestEnvironment env;
        storeAccount(env.db());
        for (int id = 1; id <= 3; ++id)
            queue(env.db(), id, QStringLiteral("0912000000%1").arg(id));
        SoapTestServer server;
        server.setHandler([kind](const SoapTestServer::Request &r) {
            if (r.parameter("to") != QLatin1String("09120000002"))
                return SoapTestServer::defaultReply(r);
            switch (kind) {
            case 0: return SoapTestServer::fault(QStringLiteral("bad login for ") + r.parameter("password"));
            case 1: return SoapTestServer::htmlPage(503);
            case 2: return SoapTestServer::silence();
            case 3: return SoapTestServer::result("AddSchedule", "0");
            case 4: return SoapTestServer::result("AddSchedule", "OK");
            case 5: return SoapTestServer::result("AddSchedule", "-7");
            case 6: return SoapTestServer::hangUp();
            default: {
                SoapTestServer::Reply big = SoapTestServer::result("AddSchedule", "7001");
                big.padding = 50 * 1024 * 1024;
                return big;
            }
            }
        });
        SmsQueueSender sender(env.db());
        sender.setConfig(server.config(500));
        const QString message = runToEnd(sender);
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("ارسال پیامک 2 از 3 (گیرنده 09120000002) انجام نشد.")));
        QVERIFY(!message.contains(QStringLiteral("pass-1234")));
        // Each row reached the panel once: the client never posts a request again by itself.
        QCOMPARE(receiversOf(server), (QStringList{"09120000001", "09120000002"}));
        QCOMPARE(queueState(env.db()), (QStringList{"1:TRUE", "2:" + failedRow, "3:FALSE"}));

        // The next run sends only what is still queued, then clears the sent rows; an unsure row
        // waits for the user's decision.
        server.setHandler(&SoapTestServer::defaultReply);
        SmsQueueSender again(env.db());
        again.setConfig(server.config());
        QCOMPARE(runToEnd(again), QString());
        if (failedRow == QLatin1String("FALSE")) {
            QCOMPARE(receiversOf(server).mid(2), (QStringList{"09120000002", "09120000003"}));
            QCOMPARE(queueState(env.db()), QStringList());
        } else {
            QCOMPARE(receiversOf(server).mid(2), (QStringList{"09120000003"}));
            QCOMPARE(queueState(env.db()), (QStringList{"2:UNSURE"}));
        }
    }

    // A row is stored as sent as soon as the panel took it, before the next call: a program killed
    // during the next call does not send it again, and the row of that call, which the panel may
    // have taken, is not sent again by itself either.
    void eachRowIsStoredBeforeTheNextCall()
    {
        TestEnvironment env;
        storeAccount(env.db());
        queue(env.db(), 1, "09120000001");
        queue(env.db(), 2, "09120000002");
        SoapTestServer server;
        server.setHandler([](const SoapTestServer::Request &r) {
            return r.parameter("to") == QLatin1String("09120000002") ? SoapTestServer::silence()
                                                                      : SoapTestServer::defaultReply(r);
        });
        auto *sender = new SmsQueueSender(env.db());
        sender->setConfig(server.config(60000));
        QSignalSpy done(sender, &SmsQueueSender::finished);
        sender->start();
        QTRY_COMPARE(server.posts().size(), 2);
        QVERIFY(queueState(env.db()).constLast().startsWith("2:P")); // being handed over
        QCOMPARE(queueState(env.db()).constFirst(), QStringLiteral("1:TRUE"));
        delete sender; // the program goes away mid-call
        QCOMPARE(done.size(), 0);
        QCOMPARE(queueState(env.db()), (QStringList{"1:TRUE", "2:UNSURE"}));
    }

    // Two rows under one SMS_ID (two copies of the program queued at once): only the row that went
    // out is marked sent.
    void rowsSharingANumberAreMarkedApart()
    {
        TestEnvironment env;
        OlderFileKeys::makePlain(env.db());
        storeAccount(env.db());
        queue(env.db(), 1, "09120000001");
        queue(env.db(), 1, "09120000002");
        SoapTestServer server;
        server.setHandler([](const SoapTestServer::Request &r) {
            return r.parameter("to") == QLatin1String("09120000002") ? SoapTestServer::fault("busy")
                                                                      : SoapTestServer::defaultReply(r);
        });
        SmsQueueSender sender(env.db());
        sender.setConfig(server.config());
        QVERIFY(!runToEnd(sender).isEmpty());
        QCOMPARE(queueState(env.db()), (QStringList{"1:TRUE", "1:FALSE"}));
    }

    // Receivers that can never be a mobile number are kept back without holding up the others.
    void receiversThatAreNoMobileAreKeptBack()
    {
        TestEnvironment env;
        storeAccount(env.db());
        queue(env.db(), 1, "09120000001");
        queue(env.db(), 2, "");
        queue(env.db(), 3, "0912");
        queue(env.db(), 4, "تماس");
        queue(env.db(), 5, "+98 912 000 0005");
        SoapTestServer server;
        SmsQueueSender sender(env.db());
        sender.setConfig(server.config());
        QCOMPARE(runToEnd(sender), SmsQueueSender::skippedMessage(3));
        QCOMPARE(receiversOf(server), (QStringList{"09120000001", "+98 912 000 0005"}));
        QCOMPARE(queueState(env.db()), (QStringList{"2:FALSE", "3:FALSE", "4:FALSE"}));
    }

    void aMomentThatCannotBeReadStopsTheRun()
    {
        TestEnvironment env;
        storeAccount(env.db());
        queue(env.db(), 1, "09120000001");
        queue(env.db(), 2, "09120000002", "FALSE", "1405/10/15 9:00");
        queue(env.db(), 3, "09120000003");
        SoapTestServer server;
        SmsQueueSender sender(env.db());
        sender.setConfig(server.config());
        const QString message = runToEnd(sender);
        QVERIFY2(message.contains(QStringLiteral("1405/10/15 9:00")), qPrintable(message));
        QCOMPARE(server.posts().size(), 1);
        QCOMPARE(queueState(env.db()), (QStringList{"1:TRUE", "2:FALSE", "3:FALSE"}));
    }

    // Rows of a run that is over come back: claimed ones to the queue, the one being handed over
    // as unsure. A run still going keeps its rows.
    void rowsOfARunThatIsOver_data()
    {
        QTest::addColumn<bool>("runAlive");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("run died") << false << QStringList{"1:TRUE", "2:UNSURE", "3:FALSE", "4:FALSE"};
        QTest::newRow("run still going") << true << QStringList{"1:TRUE", "2:P%1", "3:C%1", "4:FALSE"};
    }
    void rowsOfARunThatIsOver()
    {
        QFETCH(bool, runAlive);
        QFETCH(QStringList, after);
        TestEnvironment env;
        SmsRunLock lock(QFileInfo(env.db().databaseName()).absolutePath());
        QVERIFY(lock.acquire());
        const QString code = lock.code();
        if (!runAlive)
            lock.release();
        queue(env.db(), 1, "09120000001", "TRUE");
        queue(env.db(), 2, "09120000002", "P" + code);
        queue(env.db(), 3, "09120000003", "C" + code);
        queue(env.db(), 4, "09120000004");
        const QList<SmsQueueSender::Row> unsure = SmsQueueSender::recoverAbandonedRuns(env.db());
        for (QString &a : after)
            if (a.contains("%1"))
                a = a.arg(code);
        QCOMPARE(queueState(env.db()), after);
        QCOMPARE(unsure.size(), runAlive ? 0 : 1);
        if (!unsure.isEmpty())
            QCOMPARE(unsure.constFirst().to, QStringLiteral("09120000002"));
        // A second desk sending now takes only what is queued, never the live run's rows.
        storeAccount(env.db());
        SoapTestServer server;
        SmsQueueSender sender(env.db());
        sender.setConfig(server.config());
        QCOMPARE(runToEnd(sender), QString());
        QCOMPARE(receiversOf(server), runAlive ? QStringList{"09120000004"} : (QStringList{"09120000003", "09120000004"}));
    }

    // The user's decision on an unsure row: sent again, or counted as sent and never sent.
    // A run killed between making its lock file and writing its id into it leaves an empty file;
    // it must not stay forever. An empty file someone still locks is a run that is starting.
    void emptyLockFilesOfDeadRuns()
    {
        TestEnvironment env;
        const QString folder = QFileInfo(env.db().databaseName()).absolutePath();
        const QString dead = SmsRunLock::path(folder, "DEAD1");
        const QString starting = SmsRunLock::path(folder, "START");
        for (const QString &file : {dead, starting}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const int fd = ::open(QFile::encodeName(starting).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        SmsRunLock live(folder);
        QVERIFY(live.acquire());

        SmsRunLock::removeLeftovers(folder);
        QVERIFY(!QFileInfo::exists(dead));
        QVERIFY(QFileInfo::exists(starting));
        QVERIFY(QFileInfo::exists(SmsRunLock::path(folder, live.code())));
        QVERIFY(SmsRunLock::isOver(folder, "DEAD1"));
        QVERIFY(!SmsRunLock::isOver(folder, "START"));
        QVERIFY(!SmsRunLock::isOver(folder, live.code()));

        ::close(fd);
        QVERIFY(SmsRunLock::isOver(folder, "START"));
        QVERIFY(!QFileInfo::exists(starting));
    }

    void unsureRowsWaitForTheUser_data()
    {
        QTest::addColumn<bool>("resend");
        QTest::newRow("resend") << true;
        QTest::newRow("already sent") << false;
    }
    void unsureRowsWaitForTheUser()
    {
        QFETCH(bool, resend);
        TestEnvironment env;
        storeAccount(env.db());
        queue(env.db(), 1, "09120000001", SmsQueueStore::kUnsure);
        queue(env.db(), 2, "09120000002");
        SoapTestServer server;
        {
            SmsQueueSender sender(env.db());
            sender.setConfig(server.config());
            QCOMPARE(runToEnd(sender), QString());
        }
        QCOMPARE(receiversOf(server), QStringList{"09120000002"});
        QCOMPARE(queueState(env.db()), QStringList{"1:UNSURE"});
        SmsQueueStore store(env.db());
        QCOMPARE(store.unsureRows().size(), 1);
        store.decideUnsure({store.unsureRows().constFirst().rowid}, resend);
        SmsQueueSender sender(env.db());
        sender.setConfig(server.config());
        QCOMPARE(runToEnd(sender), QString());
        QCOMPARE(receiversOf(server), resend ? (QStringList{"09120000002", "09120000001"}) : QStringList{"09120000002"});
        QCOMPARE(queueState(env.db()), QStringList());
    }

    // Two desks on one file start at once: the first claims the queue, the second finds nothing.
    void twoRunsStartedTogetherShareNoRow()
    {
        TestEnvironment env;
        storeAccount(env.db());
        for (int id = 1; id <= 30; ++id)
            queue(env.db(), id, QStringLiteral("091200000%1").arg(id, 2, 10, QLatin1Char('0')));
        QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("second desk"));
        second.setDatabaseName(env.db().databaseName());
        QVERIFY(second.open());
        SoapTestServer server;
        {
            SmsQueueSender a(env.db()), b(second);
            a.setConfig(server.config());
            b.setConfig(server.config());
            QSignalSpy doneA(&a, &SmsQueueSender::finished), doneB(&b, &SmsQueueSender::finished);
            a.start();
            b.start();
            QTRY_VERIFY_WITH_TIMEOUT(!doneA.isEmpty() && !doneB.isEmpty(), 20000);
        }
        second.close();
        second = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("second desk"));
        QStringList got = receiversOf(server);
        QCOMPARE(got.size(), 30);
        got.removeDuplicates();
        QCOMPARE(got.size(), 30);
        QCOMPARE(queueState(env.db()), QStringList());
    }

    // Runs that send nothing: what they leave in the queue.
    void runsThatSendNothing_data()
    {
        QTest::addColumn<int>("settings"); // 0 none, 1 SMS switched off, 2 switched on
        QTest::addColumn<bool>("unsentRows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("panelChosen");
        QTest::newRow("no settings row") << 0 << true << QString() << QStringList{"1:FALSE"} << true;
        QTest::newRow("switched off") << 1 << true << SmsQueueSender::switchedOffMessage()
                                      << QStringList{"1:FALSE", "2:TRUE"} << true;
        QTest::newRow("empty queue") << 2 << false << QString() << QStringList() << true;
        QTest::newRow("no panel address") << 2 << true << SmsPanelConfig::missingAddressMessage()
                                          << QStringList{"1:FALSE", "2:TRUE"} << false;
    }
    void runsThatSendNothing()
    {
        QFETCH(int, settings);
        QFETCH(bool, unsentRows);
        QFETCH(QString, message);
        QFETCH(QStringList, left);
        QFETCH(bool, panelChosen);
        TestEnvironment env;
        if (settings > 0)
            storeAccount(env.db(), settings == 2);
        if (unsentRows)
            queue(env.db(), 1, "09120000001");
        queue(env.db(), 2, "09120000002", "TRUE");
        SoapTestServer server;
        SmsQueueSender sender(env.db());
        sender.setConfig(panelChosen ? server.config() : SmsPanelConfig());
        QCOMPARE(runToEnd(sender), message);
        QCOMPARE(server.posts().size(), 0);
        QCOMPARE(queueState(env.db()), left);
    }
};

QTEST_GUILESS_MAIN(SmsQueueSenderTest)
#include "tst_smsqueuesender.moc"
