// Moving a shop between its SQLite file and a PostgreSQL server: the copy to an empty server
// database and back into a new file, each row equal with its row key and every money sum equal;
// a target that is not empty is refused; a failure or a cancellation half-way leaves the server
// as it was; a server's backup is a file of the program's own format that restores into a file
// and into another server database alike.
#include "EngineEnvironment.h"
#include "PgTestServer.h"
#include "TestEnvironment.h"
#include "data/AppFolders.h"
#include "data/AutoBackup.h"
#include "data/DatabaseBackup.h"
#include "data/DatabaseCopy.h"
#include "data/DatabaseSchema.h"
#include "data/DatabaseSettings.h"
#include "data/DatabaseTransfer.h"
#include "data/Sql.h"
#include "data/TDM.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

#include <cmath>

namespace {

// A small shop with what tends to go wrong in a copy: Persian texts with quotes, empty and absent
// values, amounts near the top of what a shop stores, pictures, paid amounts kept as text, gaps
// in the row keys (deleted rows), a reversal with a negative amount.
void fillShop(const QSqlDatabase &db, quint32 seed)
{
    QRandomGenerator rng(seed);
    const QStringList names{QStringLiteral("علی"), QStringLiteral("مریم"), QStringLiteral("رضا 'قاسمی'"),
                            QStringLiteral("زهرا \"نیک\""), QStringLiteral("O'Brien")};
    QByteArray picture(3000, '\0');
    for (char &c : picture)
        c = char(rng.bounded(256));
    Sql::run(db, "INSERT INTO Settings (SET_Co_Name, SET_Logo, SET_Logo_FileName, SET_Schedule_Day, SET_Installment_Precent) "
                 "VALUES (?, ?, ?, ?, ?)",
             {QStringLiteral("فروشگاه نمونه"), picture, QStringLiteral("logo.png"), 3, 2.5});
    Sql::run(db, "INSERT INTO Users (USER_No, USER_ID, USER_Name, USER_Password, USER_Roll, USER_Photo) VALUES (?, ?, ?, ?, ?, ?)",
             {1, QStringLiteral("admin"), QStringLiteral("مدیریت"), QStringLiteral("$argon2id$x"), QStringLiteral("0"),
              picture.left(500)});
    for (int a = 1; a <= 6; ++a)
        Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Fee, ART_ARTG_Code) VALUES (?, ?, ?, ?)",
                 {a, QStringLiteral("کالای %1").arg(a), qint64(rng.bounded(1000, 90000)) * 1000, 1});
    for (int c = 1; c <= 25; ++c)
        Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Mobile1, CUST_Home_Address, CUST_Type, "
                     "CUST_Work_Salary) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {c, names.at(c % names.size()), QStringLiteral("خانواده %1").arg(c), QStringLiteral("0912%1").arg(c, 7, 10, QLatin1Char('0')),
                  c % 4 ? QVariant(QStringLiteral("تهران، خیابان %1\nپلاک ۲").arg(c)) : QVariant(),
                  QStringLiteral("مشتری"), c % 3 ? QVariant(qint64(c) * 10000000) : QVariant()});
    // Rows deleted long ago: the keys have gaps, which the copy keeps.
    Sql::run(db, "DELETE FROM Customers WHERE CUST_Code IN (4, 11)");
    qint64 payNo = 0;
    for (int i = 1; i <= 20; ++i) {
        const qint64 total = i == 20 ? Q_INT64_C(900000000000) : qint64(rng.bounded(5000, 500000)) * 1000;
        const int n = 6;
        const qint64 fee = total / n;
        Sql::run(db, "INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_Total_Price, INVL_Pay_Fee, INVL_Remaining, "
                     "INVL_INSM_Num, INVL_INSM_Fee, INVL_CUST_Code, INVL_Installmented) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {i, QStringLiteral("1403/05/%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')), total, 0, total, n, fee,
                  i % 25 + 1, QStringLiteral("TRUE")});
        Sql::run(db, "INSERT INTO InvoiceData (INVD_Row, INVD_ART_Code, INVD_QTY, INVD_Fee, INVD_INVL_No) VALUES (?, ?, ?, ?, ?)",
                 {1, i % 6 + 1, 1, total, i});
        for (int r = 1; r <= n; ++r) {
            const bool paid = r <= i % 4;
            Sql::run(db, "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Fee, INSM_INVL_No, INSM_CUST_Code, INSM_Status, "
                         "INSM_Payed_Fee, INSM_TDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {i * 100 + r, r, fee, i, i % 25 + 1, paid ? QStringLiteral("پرداخت شد") : QStringLiteral("پرداخت نشده"),
                      paid ? QVariant(QString::number(fee)) : QVariant(QString()), QStringLiteral("1403/06/05")});
            if (!paid)
                continue;
            ++payNo;
            Sql::run(db, "INSERT INTO Payments (PAY_No, PAY_Kind, PAY_Amount, PAY_Discount, PAY_INVL_No, PAY_CUST_Code) "
                         "VALUES (?, ?, ?, ?, ?, ?)",
                     {payNo, QStringLiteral("PAY"), fee, 0, i, i % 25 + 1});
            Sql::run(db, "INSERT INTO PaymentAllocations (PAYA_PAY_No, PAYA_INVL_No, PAYA_INSM_Row, PAYA_INSM_ID, "
                         "PAYA_Installment, PAYA_Delay_Fee, PAYA_Waived, PAYA_Delay_Day, PAYA_Fee_Due) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {payNo, i, r, i * 100 + r, fee, 0, 0, 0, 0});
        }
    }
    ++payNo;
    Sql::run(db, "INSERT INTO Payments (PAY_No, PAY_Kind, PAY_Amount, PAY_Discount, PAY_INVL_No, PAY_Reverses) VALUES (?, ?, ?, ?, ?, ?)",
             {payNo, QStringLiteral("REVERSAL"), -5000, 0, 1, 1});
    Sql::run(db, "INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Message, SMS_Date, SMS_Sended) VALUES (?, ?, ?, ?, ?)",
             {1, QStringLiteral("09120000001"), QStringLiteral("جناب آقای «علی»\nسررسید قسط"), QStringLiteral("1403/06/01 10:00"),
              QStringLiteral("FALSE")});
    Sql::run(db, "INSERT INTO Options (OPT_Name, OPT_Value) VALUES (?, ?)", {QStringLiteral("kept"), QStringLiteral("نوشته")});
    Sql::run(db, "INSERT INTO SmsReminders (SMSR_SMS_ID, SMSR_INVL_No, SMSR_INSM_Row, SMSR_Step, SMSR_Moment) VALUES (?, ?, ?, ?, ?)",
             {0, 1, 1, -3, QStringLiteral("2024-08-23 10:00")});
    // The search index, as the customer store keeps it.
    Sql::run(db, "INSERT INTO CustomerSearch (rowid, CUST_Code, CUST_Name) VALUES (?, ?, ?)",
             {1, QStringLiteral("1"), QStringLiteral("علي")});
}

// One value as both engines must agree on it: numbers by their value (an integer stored by SQLite
// and the server's NUMERIC text alike), texts as they are, pictures by their bytes.
QString cell(const QVariant &v, bool numeric)
{
    if (v.isNull())
        return QStringLiteral("∅");
    if (v.metaType().id() == QMetaType::QByteArray)
        return QStringLiteral("b:") + QString::fromLatin1(v.toByteArray().toHex());
    const QString text = v.toString();
    if (numeric) {
        if (text.trimmed().isEmpty())
            return QStringLiteral("∅"); // an empty text in a number column is no number: stored as none
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok && d == std::trunc(d) && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
        if (ok)
            return QString::number(d, 'g', 17);
    }
    return QStringLiteral("t:") + text;
}

// Every row of every table with its row key, in key order.
QStringList dump(const QSqlDatabase &db)
{
    QStringList out;
    auto one = [&](const QString &table, const QStringList &columns, const QList<bool> &numeric) {
        QSqlQuery q(db);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(columns.join(QStringLiteral(", ")), table))) {
            out << table + QStringLiteral(": unreadable ") + q.lastError().text();
            return;
        }
        while (q.next()) {
            QStringList cells{QString::number(q.value(0).toLongLong())};
            for (int c = 0; c < columns.size(); ++c)
                cells << cell(q.value(c + 1), numeric.at(c));
            out << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    };
    for (const DatabaseSchema::Table &t : DatabaseSchema::tables()) {
        QStringList columns;
        QList<bool> numeric;
        for (const DatabaseSchema::Column &c : t.columns) {
            columns << c.name;
            numeric << (c.type == QLatin1String("NUMBER"));
        }
        one(t.name, columns, numeric);
    }
    for (const DatabaseSchema::SearchTable &t : DatabaseSchema::searchTables())
        one(t.name, t.columns, QList<bool>(t.columns.size(), false));
    return out;
}

void compareDumps(const QStringList &actual, const QStringList &expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
}

// A connection of the test to a database on the test server.
class ServerConnection
{
public:
    ServerConnection(const PgTestServer &server, const QString &database)
        : m_name(QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(server.host());
        db.setPort(server.port());
        db.setDatabaseName(database);
        db.setUserName(server.user());
        db.open();
    }
    ~ServerConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    qint64 tables() const
    {
        return Sql::scalar(db(), "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()")
            .toLongLong();
    }

private:
    QString m_name;
};

} // namespace

class TestDatabaseCopy : public QObject
{
    Q_OBJECT
    PgTestServer m_server;

    DatabaseSettings serverSettings(const QString &database) const
    {
        DatabaseSettings s;
        s.engine = DatabaseSettings::Engine::PostgreSql;
        s.host = m_server.host();
        s.port = m_server.port();
        s.database = database;
        s.user = m_server.user();
        return s;
    }
    QString newServerDatabase()
    {
        return m_server.createDatabase(QStringLiteral("copy_") + QUuid::createUuid().toString(QUuid::Id128).left(16));
    }

private slots:
    void initTestCase()
    {
        if (!m_server.start()) {
            // Nothing here runs without the server: the whole program counts as skipped.
            if (!m_server.skipReason().isEmpty()) {
                std::fprintf(stderr, "SKIP: %s\n", qPrintable(m_server.skipReason()));
                std::_Exit(TestEnvironment::SkipExitCode);
            }
            QFAIL(qPrintable(QStringLiteral("the PostgreSQL test server did not start: ") + m_server.error()));
        }
    }

    // The shop's file onto an empty server database and from there into a new file: every row of
    // every table equal with its row key, the sums reported equal, and the server numbering new rows
    // after the copied ones.
    void copyToTheServerAndBack()
    {
        TestEnvironment env;
        fillShop(env.db(), 7);
        const QStringList original = dump(env.db());
        const QString database = newServerDatabase();
        QVERIFY(!database.isEmpty());

        DatabaseCopy::Comparison checked;
        QString why;
        QList<qint64> steps;
        const DatabaseCopy::Outcome outcome = DatabaseTransfer::moveFileToServer(
            AppFolders::DatabaseFile(), serverSettings(database), &checked, &why,
            [&steps](qint64 done, qint64) { steps << done; });
        QVERIFY2(outcome == DatabaseCopy::Outcome::Done, qPrintable(why));
        QVERIFY(checked.equal());
        QVERIFY(!steps.isEmpty() && std::is_sorted(steps.cbegin(), steps.cend()));
        // The report names the money with its sum on the server.
        QVERIFY2(checked.report().contains(QStringLiteral("جمع مبلغ فاکتورها: ")), qPrintable(checked.report()));
        const qint64 invoiced = Sql::scalar(env.db(), "SELECT SUM(INVL_Total_Price) FROM InvoiceList").toLongLong();
        QLocale grouped = QLocale::c();
        grouped.setNumberOptions({});
        QVERIFY2(checked.report().contains(QStringLiteral("جمع مبلغ فاکتورها: %1 ریال").arg(grouped.toString(invoiced))),
                 qPrintable(checked.report()));

        {
            ServerConnection server(m_server, database);
            compareDumps(dump(server.db()), original);
            // A desk's next customer gets a row key after the copied ones, not one of theirs.
            const qint64 before = Sql::scalar(server.db(), "SELECT MAX(rowid) FROM Customers").toLongLong();
            Sql::run(server.db(), "INSERT INTO Customers (CUST_Code, CUST_Name) VALUES (?, ?)", {99, QStringLiteral("تازه")});
            QVERIFY(Sql::scalar(server.db(), "SELECT rowid FROM Customers WHERE CUST_Code = 99").toLongLong() > before);
            Sql::run(server.db(), "DELETE FROM Customers WHERE CUST_Code = 99");
        }

        const QString back = env.folder() + QStringLiteral("back.db");
        QVERIFY2(DatabaseTransfer::snapshotServer(serverSettings(database), back, &why), qPrintable(why));
        QVERIFY2(TDM::IsProgramDatabase(back, &why), qPrintable(why));
        {
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("back"));
            file.setDatabaseName(back);
            QVERIFY(file.open());
            compareDumps(dump(file), original);
            file.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("back"));

        // A desk set to the server opens the moved database as the program's own.
        DatabaseSettings::setCurrent(serverSettings(database));
        const bool opened = TDM::instance().open();
        const QString error = TDM::instance().lastError();
        const QString driver = TDM::instance().db().driverName();
        TDM::instance().close();
        DatabaseSettings::setCurrent(std::nullopt);
        QVERIFY2(opened, qPrintable(error));
        QCOMPARE(driver, QStringLiteral("QPSQL"));
    }

    // A database that already holds tables (the program's, or another program's) is refused and
    // left as it was.
    void nonEmptyTargetIsRefused()
    {
        TestEnvironment env;
        fillShop(env.db(), 3);
        const QString ours = newServerDatabase();
        QString why;
        QCOMPARE(DatabaseTransfer::moveFileToServer(AppFolders::DatabaseFile(), serverSettings(ours), nullptr, &why),
                 DatabaseCopy::Outcome::Done);
        Sql::run(env.db(), "INSERT INTO Options (OPT_Name, OPT_Value) VALUES (?, ?)", {QStringLiteral("later"), QStringLiteral("x")});
        QCOMPARE(DatabaseTransfer::moveFileToServer(AppFolders::DatabaseFile(), serverSettings(ours), nullptr, &why),
                 DatabaseCopy::Outcome::NotEmpty);
        QCOMPARE(why, DatabaseCopy::notEmptyMessage());
        {
            ServerConnection server(m_server, ours);
            QCOMPARE(Sql::scalar(server.db(), "SELECT COUNT(*) FROM Options").toLongLong(), 1);
        }

        const QString other = newServerDatabase();
        {
            ServerConnection server(m_server, other);
            QVERIFY(QSqlQuery(server.db()).exec(QStringLiteral("CREATE TABLE accounts (id INTEGER)")));
        }
        QCOMPARE(DatabaseTransfer::moveFileToServer(AppFolders::DatabaseFile(), serverSettings(other), nullptr, &why),
                 DatabaseCopy::Outcome::NotEmpty);
        ServerConnection server(m_server, other);
        QCOMPARE(server.tables(), 1);
    }

    // A row the server cannot take half-way through (a text in a number column, from a file an
    // older version wrote), or a cancellation half-way: the server is left empty, no table made.
    void failureHalfWayLeavesTheServerEmpty_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("a row the server refuses") << false;
        QTest::newRow("cancelled") << true;
    }
    void failureHalfWayLeavesTheServerEmpty()
    {
        QFETCH(bool, cancel);
        TestEnvironment env;
        fillShop(env.db(), 5);
        if (!cancel) // the last table copied
            Sql::run(env.db(), "UPDATE SmsReminders SET SMSR_Step = 'سه'");
        const QString database = newServerDatabase();
        QString why;
        qint64 seen = 0;
        const DatabaseCopy::Outcome outcome = DatabaseTransfer::moveFileToServer(
            AppFolders::DatabaseFile(), serverSettings(database), nullptr, &why,
            [&seen](qint64 done, qint64) { seen = done; }, [&seen, cancel] { return cancel && seen > 0; });
        QCOMPARE(outcome, cancel ? DatabaseCopy::Outcome::Cancelled : DatabaseCopy::Outcome::Failed);
        QVERIFY(seen > 0); // rows were already written when it stopped
        if (!cancel)
            QVERIFY2(why.contains(QStringLiteral("SmsReminders")), qPrintable(why));
        ServerConnection server(m_server, database);
        QCOMPARE(server.tables(), 0);
    }

    // The check tells a difference: a row missing, an amount changed, an amount that is no number.
    void comparisonTellsWhatDiffers()
    {
        TestEnvironment env;
        fillShop(env.db(), 9);
        const QString database = newServerDatabase();
        QString why;
        QCOMPARE(DatabaseTransfer::moveFileToServer(AppFolders::DatabaseFile(), serverSettings(database), nullptr, &why),
                 DatabaseCopy::Outcome::Done);
        ServerConnection server(m_server, database);
        QVERIFY(DatabaseCopy::compare(env.db(), server.db()).equal());

        Sql::run(server.db(), "UPDATE Installments SET INSM_Fee = INSM_Fee + 1 WHERE INSM_ID = 101");
        Sql::run(server.db(), "DELETE FROM CallLog");
        Sql::run(server.db(), "DELETE FROM Payments WHERE PAY_Kind = 'REVERSAL'");
        Sql::run(env.db(), "UPDATE Installments SET INSM_Payed_Fee = 'نیم' WHERE INSM_ID = 1501");
        const DatabaseCopy::Comparison c = DatabaseCopy::compare(env.db(), server.db());
        QVERIFY(!c.equal());
        const QString differences = c.differences();
        QVERIFY2(differences.contains(QStringLiteral("جمع مبلغ اقساط")), qPrintable(differences));
        QVERIFY2(differences.contains(QStringLiteral("Payments: ")), qPrintable(differences));
        QVERIFY2(differences.contains(QStringLiteral("جمع مبلغ دریافت ها")), qPrintable(differences));
        QVERIFY2(differences.contains(QStringLiteral("جمع مبلغ پرداخت شده اقساط")), qPrintable(differences));
        QVERIFY2(!differences.contains(QStringLiteral("CallLog")), qPrintable(differences)); // it held no rows
    }

    // A backup made while the program runs on a server is a file of the program's own format: the
    // restore's checks pass, and it restores into a new file and into another server database
    // with every row equal to the server it came from.
    void serverBackupRestoresIntoEitherEngine()
    {
        QTemporaryDir backups;
        QStringList source;
        QString backup;
        {
            EngineEnvironment env(QStringLiteral("postgresql"), &m_server);
            QVERIFY2(env.ready(), qPrintable(env.why()));
            fillShop(env.db(), 11);
            source = dump(env.db());
            QString why;
            QVERIFY2(DatabaseBackup::Backup(env.db(), backups.path(), &why), qPrintable(why));
            backup = DatabaseBackup::BackupFile(backups.path());
            QVERIFY2(DatabaseBackup::VerifyBackup(backup, &why), qPrintable(why));
            QVERIFY(QDir(backups.path()).entryList(QDir::Files).size() == 2); // the backup and its digest
            // The automatic backups of a desk on the server are made the same way and join the rolling set.
            QVERIFY2(AutoBackup::Make(env.db().databaseName(), BackupClock::system(), &why), qPrintable(why));
            const QList<AutoBackup::Entry> automatic = AutoBackup::List();
            QCOMPARE(automatic.size(), 1);
            QVERIFY2(DatabaseBackup::VerifyBackup(automatic.constFirst().file, &why), qPrintable(why));
        }
        {
            // Each environment is another program folder with a backup key of its own: the digest's
            // contents are still checked, its key is another computer's.
            EngineEnvironment file(QStringLiteral("sqlite"), &m_server);
            QVERIFY2(file.ready(), qPrintable(file.why()));
            QString why;
            QVERIFY2(DatabaseBackup::RestoreFile(backup, true, &why), qPrintable(why));
            compareDumps(dump(TDM::instance().db()), source);
        }
        {
            EngineEnvironment server(QStringLiteral("postgresql"), &m_server);
            QVERIFY2(server.ready(), qPrintable(server.why()));
            Sql::run(server.db(), "INSERT INTO Options (OPT_Name, OPT_Value) VALUES (?, ?)",
                     {QStringLiteral("replaced"), QStringLiteral("x")});
            QString why;
            QVERIFY2(DatabaseBackup::RestoreFile(backup, true, &why), qPrintable(why));
            compareDumps(dump(TDM::instance().db()), source);
        }
    }
};

QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "tst_databasecopy.moc"
