// Several desks on one database file: a save waits its turn behind another desk's write instead of
// failing with "database is locked"; numbers are handed out once, without gaps, also to desks in
// two processes (the test runs itself again as the second desk: "--child-invoices <folder> <n> <date>");
// an edit saved over a record another desk changed since it was loaded is refused, not stored; a desk
// killed in the middle of its saves leaves nothing half-saved.
#include "SampleSale.h"
#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/ChangedElsewhere.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "data/TDM.h"
#include "masterdata/CustomerStore.h"
#include "sales/InvoiceSaving.h"
#include "sales/InvoiceStore.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"
#include "common/JalaliDate.h"
#include "settings/SettingsStore.h"
#include "stock/StockDocumentStore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QUuid>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <memory>
#include <functional>
#include <future>
#include <thread>

namespace {
const QString kCode = QStringLiteral("0012345679");

// A connection of its own to the program's file, as another desk has; removed at the end.
class DeskConnection
{
public:
    DeskConnection() : m_name(QStringLiteral("desk-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        // The program's file, or the same server database the test's desk is open on.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(QLatin1String(TDM::ConnectionName), m_name);
        if (!db.open() || (!SqlDialect::of(db).isServer() && !TDM::configureConnection(db)))
            qFatal("second desk could not open the database");
    }
    ~DeskConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Another desk, on a thread of its own, in the middle of a save: it holds the write lock with a
// row written (so that a reader's snapshot taken meanwhile is stale) for `hold`, then commits.
class BusyDesk
{
public:
    explicit BusyDesk(std::chrono::milliseconds hold)
    {
        std::promise<void> locked;
        std::future<void> isLocked = locked.get_future();
        m_thread = std::thread([this, hold, &locked] {
            DeskConnection desk;
            QSqlQuery q(desk.db());
            const SqlDialect dialect = SqlDialect::of(desk.db());
            m_ok = q.exec(dialect.beginWrite());
            if (m_ok && dialect.isServer()) {
                m_ok = q.prepare(dialect.writeLock());
                q.addBindValue(SqlDialect::writeLockKey());
                m_ok = m_ok && q.exec();
            }
            m_ok = m_ok && q.exec(QStringLiteral("INSERT INTO CallLog (CALL_ID, CALL_Note) VALUES (999, 'other desk')"));
            locked.set_value();
            std::this_thread::sleep_for(hold);
            m_ok = m_ok && q.exec(QStringLiteral("COMMIT"));
        });
        isLocked.wait();
    }
    ~BusyDesk() { finish(); }
    // Waits for the other desk's commit; true when its write went through.
    bool finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_ok;
    }

private:
    std::thread m_thread;
    bool m_ok = false;
};

void seed(const QSqlDatabase &db)
{
    Sql::run(db,
             "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Sex, CUST_Mobile1, CUST_Type) "
             "VALUES (?, 'مریم', 'کاظمی', 'خانم', '09120000001', 'CUSTOMER')",
             {kCode.toLongLong()});
    Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Scale) VALUES (7, 'یخچال', 'عدد')");
}

CustomerData customer(const QString &mobile)
{
    CustomerData d;
    d.Customer.Code = kCode;
    d.Customer.Name = QStringLiteral("مریم");
    d.Customer.Family = QStringLiteral("کاظمی");
    d.Customer.Mobile1 = mobile;
    return d;
}

InvoiceRecord sale(qint64 number) { return SampleSale::invoice(number, kCode); }

const InvoiceSaving::Shown kShown{QStringLiteral("مریم کاظمی"), QStringLiteral("09120000001"), QStringLiteral("1403/05/10"),
                                  QString()};

// A desk of its own process: waits for "go" on its input, then saves `count` new invoices with
// their schedules and reminders as the invoice editor does, each under the number proposed to it.
// Prints how many saves were refused or failed.
int runInvoiceDesk(const QString &base, int count, const QString &day)
{
    AppFolders::setBase(base);
    if (!TDM::instance().open())
        return 2;
    std::fputs("READY\n", stdout);
    std::fflush(stdout);
    char go[8] = {};
    if (!std::fgets(go, sizeof go, stdin))
        return 3;
    const QSqlDatabase db = TDM::instance().db();
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        // A moment between two sales; flat out, the desk that holds the lock takes it again
        // before the other's busy wait looks, and the desks would not take turns.
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(500, 3000)));
        try {
            InvoiceRecord invoice = sale(InvoiceStore(db).proposeNumber());
            invoice.date = day;
            const InvoiceSaving::Result r =
                InvoiceSaving(db).save(invoice, std::nullopt, kShown, {[] { return true; }, [] { return true; }},
                                       InvoiceNumbering::Proposed);
            if (r.outcome != InvoiceSaving::Outcome::Scheduled) {
                ++failed;
                std::fprintf(stderr, "refused: %s\n", qPrintable(r.message));
            }
        } catch (const DbError &e) {
            ++failed;
            std::fprintf(stderr, "failed: %s\n", qPrintable(e.detail()));
        }
    }
    std::printf("FAILED %d\n", failed);
    std::fflush(stdout);
    return 0;
}

// `day` marks the desk's invoices (their date).
std::unique_ptr<QProcess> startInvoiceDesk(const QString &base, int count, const QString &day)
{
    auto desk = std::make_unique<QProcess>();
    desk->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    desk->start(QCoreApplication::applicationFilePath(), {"--child-invoices", base, QString::number(count), day});
    return desk;
}

// The line of the desk's output that begins with `word`; empty when the desk ended without one.
QByteArray lineOf(QProcess &desk, const QByteArray &word)
{
    while (desk.waitForReadyRead(120000) || desk.canReadLine()) {
        while (desk.canReadLine()) {
            const QByteArray line = desk.readLine().trimmed();
            if (line.startsWith(word))
                return line;
        }
    }
    return {};
}

using Save = std::function<void(const QSqlDatabase &)>;

// One kind of record as two desks edit it: `load` reads it on a desk and `save` stores that desk's
// edit of what it read (throwing ChangedElsewhere when refused); `shown` is what is stored now.
struct EditedRecord {
    std::function<void(const QSqlDatabase &)> store; // the record as both desks first see it
    std::function<QVariant(const QSqlDatabase &)> load;
    std::function<void(const QSqlDatabase &, const QVariant &loaded, const QString &edit)> save;
    std::function<QString(const QSqlDatabase &)> shown;
};

QString storedText(const QSqlDatabase &db, const char *statement) { return Sql::scalar(db, QLatin1String(statement)).toString(); }

void throwUnlessSaved(const InvoiceSaveResult &r)
{
    if (r.outcome == InvoiceSaveOutcome::ChangedElsewhere)
        throw ChangedElsewhere();
    if (!r.saved())
        throw DbError(r.message, r.message);
}
} // namespace
Q_DECLARE_METATYPE(Save)
Q_DECLARE_METATYPE(EditedRecord)

class TestDesks : public QObject
{
    Q_OBJECT
private slots:
    void saveWaitsForAnotherDesk_data()
    {
        QTest::addColumn<Save>("save");
        QTest::addColumn<QString>("check");
        QTest::newRow("customer") << Save([](const QSqlDatabase &db) { CustomerStore(db).save(customer("09121111111")); })
                                  << "SELECT COUNT(*) FROM Customers WHERE CUST_Mobile1 = '09121111111'";
        QTest::newRow("invoice") << Save([](const QSqlDatabase &db) {
            const InvoiceSaveResult r = InvoiceStore(db).save(sale(1), std::nullopt);
            if (!r.saved())
                throw DbError(r.message, r.message);
        }) << "SELECT COUNT(*) FROM InvoiceList WHERE INVL_No = 1";
        QTest::newRow("settings") << Save([](const QSqlDatabase &db) {
            SettingsRecord r = SettingsStore::defaults();
            r.coName = QStringLiteral("فروشگاه");
            SettingsStore(db).save(r);
        }) << "SELECT COUNT(*) FROM Settings WHERE SET_Co_Name = 'فروشگاه'";
        QTest::newRow("stock document") << Save([](const QSqlDatabase &db) {
            StockDocument d;
            d.kind = StockKind::Purchase;
            d.number = 1;
            d.date = QStringLiteral("1403/05/10");
            d.lines = {{QStringLiteral("7"), QStringLiteral("S1"), QString(), 4}};
            const StockSaveResult r = StockDocumentStore(db).save(d, std::nullopt);
            if (!r.saved())
                throw DbError(r.message, r.message);
        }) << "SELECT COUNT(*) FROM Stocks WHERE STOK_DOC_No = 1";
    }
    // Before, the save began deferred, read, then found the other desk's lock at its first write
    // and failed at once, not waiting for the busy timeout.
    void saveWaitsForAnotherDesk()
    {
        QFETCH(Save, save);
        QFETCH(QString, check);
        TestEnvironment env;
        seed(env.db());
        BusyDesk other(std::chrono::milliseconds(400));
        try {
            save(env.db());
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.detail()));
        }
        QVERIFY(other.finish());
        QCOMPARE(Sql::scalar(env.db(), check).toInt(), 1);
        QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM CallLog WHERE CALL_ID = 999").toInt(), 1);
    }

    void staleEditIsRefused_data()
    {
        QTest::addColumn<EditedRecord>("record");
        QTest::newRow("customer") << EditedRecord{
            [](const QSqlDatabase &db) { CustomerStore(db).save(customer("09120000001")); },
            [](const QSqlDatabase &db) { return QVariant::fromValue(CustomerStore(db).load(kCode).Stamp); },
            [](const QSqlDatabase &db, const QVariant &stamp, const QString &edit) {
                CustomerData d = customer("09120000001");
                d.Customer.HomeAddress = edit;
                d.Stamp = stamp.toString();
                CustomerStore(db).save(d);
            },
            [](const QSqlDatabase &db) {
                return storedText(db, "SELECT CUST_Home_Address FROM Customers WHERE CUST_Type = 'CUSTOMER'");
            }};
        QTest::newRow("invoice") << EditedRecord{
            [](const QSqlDatabase &db) { throwUnlessSaved(InvoiceStore(db).save(sale(4), std::nullopt)); },
            [](const QSqlDatabase &db) { return QVariant::fromValue(InvoiceStore(db).load(4)->stamp); },
            [](const QSqlDatabase &db, const QVariant &stamp, const QString &edit) {
                InvoiceRecord r = sale(4);
                r.items.append({2, edit, 1, 1000});
                r.stamp = stamp.toString();
                throwUnlessSaved(InvoiceStore(db).save(r, 4));
            },
            [](const QSqlDatabase &db) { return storedText(db, "SELECT INVD_ART_Code FROM InvoiceData WHERE INVD_Row = 2"); }};
        QTest::newRow("settings") << EditedRecord{
            [](const QSqlDatabase &db) { SettingsStore(db).save(SettingsStore::defaults()); },
            [](const QSqlDatabase &db) { return QVariant::fromValue(SettingsStore(db).stamp()); },
            [](const QSqlDatabase &db, const QVariant &stamp, const QString &edit) {
                SettingsRecord r = SettingsStore(db).loadOrDefaults();
                r.address = edit;
                SettingsStore(db).save(r, stamp.toString());
            },
            [](const QSqlDatabase &db) { return storedText(db, "SELECT SET_Address FROM Settings"); }};
    }
    // Desk A and desk B load the same record; B saves first; A's save of its older copy is refused
    // and B's edit stays. Loaded again, A's edit goes through.
    void staleEditIsRefused()
    {
        QFETCH(EditedRecord, record);
        TestEnvironment env;
        seed(env.db());
        DeskConnection other;
        record.store(env.db());
        const QVariant loadedByA = record.load(env.db());
        const QVariant loadedByB = record.load(other.db());
        record.save(other.db(), loadedByB, QStringLiteral("11"));
        QVERIFY_THROWS_EXCEPTION(ChangedElsewhere, record.save(env.db(), loadedByA, QStringLiteral("22")));
        QCOMPARE(record.shown(env.db()), QStringLiteral("11"));

        record.save(env.db(), record.load(env.db()), QStringLiteral("22"));
        QCOMPARE(record.shown(other.db()), QStringLiteral("22"));
        // Saving again what was just loaded, with nothing changed meanwhile, is no conflict.
        record.save(other.db(), record.load(other.db()), QStringLiteral("22"));
    }

    // Two desks, each in its own process, saving new invoices flat out at the same time: every
    // number is handed out once and none is skipped, every schedule and its reminders are whole and
    // carry the number the invoice was stored under.
    void twoProcessesSavingInvoicesShareOneSequence()
    {
        // On a server as many as a busy morning of two desks brings.
        const int kEach = TestEnvironment::onServer() ? 500 : 100;
        TestEnvironment env;
        seed(env.db());
        Sql::run(env.db(), "INSERT INTO Settings (SET_USE_SMS, SET_Schedule_SMS, SET_Schedule_Day, SET_Schedule_Text) "
                           "VALUES ('TRUE', 'TRUE', 2, ?)",
                 {QStringLiteral("قسط [INSMNO] فاکتور [INVOICE]")});
        const auto a = startInvoiceDesk(env.folder(), kEach, QStringLiteral("1403/05/10"));
        const auto b = startInvoiceDesk(env.folder(), kEach, QStringLiteral("1403/05/11"));
        QVERIFY(!lineOf(*a, "READY").isEmpty());
        QVERIFY(!lineOf(*b, "READY").isEmpty());
        a->write("go\n");
        b->write("go\n");
        QVERIFY(a->waitForBytesWritten(5000) && b->waitForBytesWritten(5000));
        QCOMPARE(lineOf(*a, "FAILED"), QByteArray("FAILED 0"));
        QCOMPARE(lineOf(*b, "FAILED"), QByteArray("FAILED 0"));
        QVERIFY(a->waitForFinished(60000) && b->waitForFinished(60000));

        const QSqlDatabase db = env.db();
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM InvoiceList").toInt(), 2 * kEach);
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(DISTINCT INVL_No) FROM InvoiceList").toInt(), 2 * kEach);
        QCOMPARE(Sql::scalar(db, "SELECT MIN(INVL_No) || '-' || MAX(INVL_No) FROM InvoiceList").toString(),
                 QStringLiteral("1-%1").arg(2 * kEach));
        // The desks did save at the same time: their numbers alternate often.
        const int turns = Sql::scalar(db, "SELECT COUNT(*) FROM InvoiceList a JOIN InvoiceList b ON b.INVL_No = a.INVL_No + 1 "
                                          "WHERE a.INVL_Date <> b.INVL_Date")
                              .toInt();
        QVERIFY2(turns >= kEach / 4, qPrintable(QString::number(turns)));
        // Each invoice: rows 0 to 3 under consecutive installment ids, and three reminders that
        // name the invoice's own number.
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM InvoiceList WHERE INVL_Installmented <> 'TRUE' OR "
                                 "(SELECT COUNT(DISTINCT INSM_Row) || ':' || MIN(INSM_Row) || ':' || MAX(INSM_Row) || ':' || "
                                 "(MAX(INSM_ID) - MIN(INSM_ID)) FROM Installments WHERE INSM_INVL_No = INVL_No) <> '4:0:3:3'")
                     .toInt(),
                 0);
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(DISTINCT INSM_ID) FROM Installments").toInt(), 4 * 2 * kEach);
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(DISTINCT SMS_ID) FROM SMSList").toInt(), 3 * 2 * kEach);
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM SmsReminders JOIN SMSList ON SMS_ID = SMSR_SMS_ID "
                                 "WHERE SMS_Message = 'قسط ' || SMSR_INSM_Row || ' فاکتور ' || SMSR_INVL_No")
                     .toInt(),
                 3 * 2 * kEach);
    }

    // A desk killed outright in the middle of its saves (power cut, killed process): every invoice
    // stored is whole with its schedule and reminders, the numbers still run without a gap, and the
    // next save on another desk goes through at once (no lock is left behind).
    void deskKilledDuringSavesLeavesNothingHalfSaved()
    {
        TestEnvironment env;
        seed(env.db());
        Sql::run(env.db(), "INSERT INTO Settings (SET_USE_SMS, SET_Schedule_SMS, SET_Schedule_Day, SET_Schedule_Text) "
                           "VALUES ('TRUE', 'TRUE', 2, ?)",
                 {QStringLiteral("قسط [INSMNO] فاکتور [INVOICE]")});
        const auto desk = startInvoiceDesk(env.folder(), 100000, QStringLiteral("1403/05/10"));
        QVERIFY(!lineOf(*desk, "READY").isEmpty());
        desk->write("go\n");
        QVERIFY(desk->waitForBytesWritten(5000));
        // Killed at a moment the test does not choose: after a few saves, at a random delay.
        QElapsedTimer waited;
        waited.start();
        while (Sql::scalar(env.db(), "SELECT COUNT(*) FROM InvoiceList").toInt() < 10 && waited.elapsed() < 60000)
            QTest::qWait(5);
        QTest::qWait(QRandomGenerator::global()->bounded(1, 40));
        desk->kill(); // SIGKILL: no handler, no rollback by the desk itself
        QVERIFY(desk->waitForFinished(10000));
        QCOMPARE(desk->exitStatus(), QProcess::CrashExit);

        const QSqlDatabase db = env.db();
        const int stored = Sql::scalar(db, "SELECT COUNT(*) FROM InvoiceList").toInt();
        QVERIFY(stored >= 10);
        QCOMPARE(Sql::scalar(db, "SELECT MAX(INVL_No) FROM InvoiceList").toInt(), stored);
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM InvoiceList WHERE INVL_Installmented <> 'TRUE' OR "
                                 "(SELECT COUNT(*) FROM Installments WHERE INSM_INVL_No = INVL_No) <> 4")
                     .toInt(),
                 0);
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM Installments").toInt(), 4 * stored);
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM SmsReminders").toInt(), 3 * stored);
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM SMSList").toInt(), 3 * stored);

        // Another desk saves the next invoice under the next number, without waiting on the dead one.
        QElapsedTimer took;
        took.start();
        const InvoiceRecord next = sale(InvoiceStore(db).proposeNumber());
        const InvoiceSaving::Result r = InvoiceSaving(db).save(next, std::nullopt, kShown,
                                                               {[] { return true; }, [] { return true; }},
                                                               InvoiceNumbering::Proposed);
        QVERIFY2(r.outcome == InvoiceSaving::Outcome::Scheduled, qPrintable(r.message));
        QCOMPARE(r.number, qint64(stored + 1));
        QVERIFY2(took.elapsed() < 4000, qPrintable(QString::number(took.elapsed())));
    }

    // Two desks pay the same installment at the same moment, each against the account as it
    // showed it: one payment is stored, the other desk is told the invoice changed meanwhile and
    // stores nothing; the installment is paid once.
    void twoDesksPayingOneInstallmentAtOnce()
    {
        TestEnvironment env;
        seed(env.db());
        InvoiceRecord invoice = sale(1);
        const InvoiceSaving::Result saved = InvoiceSaving(env.db()).save(
            invoice, std::nullopt, kShown, {[] { return true; }, [] { return true; }}, InvoiceNumbering::Proposed);
        QVERIFY2(saved.outcome == InvoiceSaving::Outcome::Scheduled, qPrintable(saved.message));
        const QDate today = JalaliDate::fromText(QStringLiteral("1403/06/05"));
        const QString shown = PaymentLedger(env.db()).account(1, kCode, today)->stamp;
        QVERIFY(!shown.isEmpty());

        std::promise<void> go;
        const std::shared_future<void> start = go.get_future().share();
        auto pay = [&start, &shown, today] {
            DeskConnection desk;
            PaymentRequest r;
            r.invoiceNo = 1;
            r.customerCode = kCode;
            r.payDate = today;
            r.payTime = QTime(10, 0);
            r.amount = 1000;
            r.payMode = InstallmentPayment::payModes().at(0);
            r.user = QStringLiteral("admin");
            r.expectedStamp = shown;
            start.wait();
            return PaymentLedger(desk.db()).pay(r);
        };
        auto a = std::async(std::launch::async, pay);
        auto b = std::async(std::launch::async, pay);
        go.set_value();
        const PaymentOutcome first = a.get();
        const PaymentOutcome second = b.get();
        QCOMPARE(int(first.stored()) + int(second.stored()), 1);
        const PaymentOutcome &told = first.stored() ? second : first;
        QVERIFY(told.stale);
        QVERIFY(told.refusal.contains(QStringLiteral("در این فاصله")));
        QCOMPARE(Sql::scalar(env.db(), "SELECT SUM(PAY_Amount) FROM Payments").toLongLong(), qint64(1000));
    }
};

int main(int argc, char *argv[])
{
    if (argc >= 5 && QByteArray(argv[1]) == "--child-invoices") {
        QCoreApplication app(argc, argv);
        return runInvoiceDesk(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    TestDesks test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_desks.moc"
