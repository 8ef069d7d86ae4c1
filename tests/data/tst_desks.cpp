// Several desks on one database file: a save waits its turn behind another desk's write instead of
// failing with "database is locked".
#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "masterdata/CustomerStore.h"
#include "sales/InvoiceStore.h"
#include "settings/SettingsStore.h"
#include "stock/StockDocumentStore.h"

#include <QSqlError>
#include <QUuid>
#include <QtTest>

#include <chrono>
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
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(AppFolders::DatabaseFile());
        if (!db.open() || !TDM::configureConnection(db))
            qFatal("second desk could not open the file");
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
            m_ok = q.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                   q.exec(QStringLiteral("INSERT INTO CallLog (CALL_ID, CALL_Note) VALUES (999, 'other desk')"));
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

InvoiceRecord sale(qint64 number)
{
    InvoiceRecord r;
    r.number = number;
    r.date = QStringLiteral("1403/05/10");
    r.customerCode = kCode;
    r.items = {{1, QStringLiteral("7"), 2, 1500000}};
    r.total = 3000000;
    r.prepayment = 600000;
    r.installmentCount = 3;
    r.installmentFee = 900000;
    r.payDay = 5;
    r.startDate = QStringLiteral("1403/05/10");
    return r;
}

using Save = std::function<void(const QSqlDatabase &)>;
} // namespace
Q_DECLARE_METATYPE(Save)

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
};

QTEST_GUILESS_MAIN(TestDesks)
#include "tst_desks.moc"
