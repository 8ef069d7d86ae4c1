#include "ReportRows.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "data/Sql.h"
#include "reports/ArrearsAgeingStore.h"
#include "reports/ArrearsFilter.h"
#include "reports/ArrearsListStore.h"
#include "reports/CallListStore.h"
#include "settings/OptionStore.h"
#include "sms/ReminderSteps.h"
#include "reports/TodaysDeskStore.h"
#include "sales/CustomerBalance.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

using namespace ReportRows;

namespace {
QString day(const QDate &d) { return JalaliDate::toText(d); }
} // namespace

class TestFollowUp : public QObject
{
    Q_OBJECT
private slots:
    // Today's desk and the call list read the unpaid rows from the status index alone: never every
    // row ever due (the due-date index), never a walk of every row in customer order.
    void followUpReadsOnlyUnpaidRowsByIndex_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("desk") << TodaysDeskStore::dueRowsSql();
        QTest::newRow("call list") << CallListStore::listSql(false);
        QTest::newRow("call list count") << CallListStore::listSql(true);
    }
    void followUpReadsOnlyUnpaidRowsByIndex()
    {
        QFETCH(QString, statement);
        if (TestEnvironment::onServer())
            QSKIP("SQLite's plan");
        TestEnvironment env;
        QSqlQuery q(env.db());
        QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement));
        for (qsizetype i = 0; i < statement.count(QLatin1Char('?')); ++i)
            q.addBindValue(QVariant());
        QVERIFY(q.exec());
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        const QString text = plan.join(QLatin1Char('\n'));
        QVERIFY2(!plan.filter(QRegularExpression(QStringLiteral("^SEARCH s USING COVERING INDEX IX_Installments_Arrears \\(INSM_Status>\\?\\)$"))).isEmpty(),
                 qPrintable(text));
        QVERIFY2(plan.filter(QRegularExpression(QStringLiteral("^SCAN s\\b"))).isEmpty(), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("IX_Installments_DueDate")), qPrintable(text));
    }

    // Amounts an older program stored as fractions or texts are rounded row by row, as the list
    // rounds them, whichever way the report sums them: each case's one row lands in its bucket
    // with exactly what is left of it.
    void ageingRoundsOlderAmountsRowByRow_data()
    {
        QTest::addColumn<QVariant>("fee");
        QTest::addColumn<QVariant>("paid");
        QTest::addColumn<QVariant>("delay");
        QTest::addColumn<qint64>("left");
        QTest::newRow("whole, nothing paid") << QVariant(qint64(1500000)) << QVariant("0") << QVariant("0") << qint64(1500000);
        QTest::newRow("fraction up, nothing paid") << QVariant(1500000.6) << QVariant("0") << QVariant("0") << qint64(1500001);
        QTest::newRow("fraction down, nothing paid") << QVariant(1500000.4) << QVariant("0") << QVariant("0") << qint64(1500000);
        QTest::newRow("texts with blanks and fractions") << QVariant(1000000.4) << QVariant(" 250000.5") << QVariant("1000.4")
                                                         << qint64(1000000 - (250001 - 1000));
        QTest::newRow("no amounts stored") << QVariant(qint64(800000)) << QVariant() << QVariant() << qint64(800000);
        QTest::newRow("overpaid") << QVariant(qint64(600000)) << QVariant("900000") << QVariant("0") << qint64(0);
    }
    void ageingRoundsOlderAmountsRowByRow()
    {
        QFETCH(QVariant, fee);
        QFETCH(QVariant, paid);
        QFETCH(QVariant, delay);
        QFETCH(qint64, left);
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        const QDate asOf = JalaliDate::fromText(QStringLiteral("1404/06/15"));
        const qint64 code = 1000000001, other = 1000000002;
        customer(db, code, QStringLiteral("نام"), QStringLiteral("خانواده"));
        customer(db, other, QStringLiteral("دیگری"), QStringLiteral("خانواده"));
        invoice(db, 1, code, true);
        invoice(db, 2, other, true);
        installment(db, 1, code, 1, day(asOf.addDays(-45)), 1, Unpaid);
        Sql::run(db, "UPDATE Installments SET INSM_Fee = ?, INSM_Payed_Fee = ?, INSM_Delay_Fee = ? WHERE INSM_INVL_No = 1",
                 {fee, paid, delay});
        // Another customer's plain row beside it, summed as usual.
        installment(db, 2, other, 1, day(asOf.addDays(-5)), 300000, Unpaid);

        const ArrearsAgeingStore::Result r = ArrearsAgeingStore(db).byCustomer(asOf);
        const qint64 want[2][ArrearsAgeingStore::BucketCount] = {{0, 0, left, 0, 0}, {0, 300000, 0, 0, 0}};
        QCOMPARE(r.rows.size(), left > 0 ? 2 : 1);
        for (const ArrearsAgeingStore::Row &row : r.rows) {
            const int which = row.customerCode.toLongLong() == code ? 0 : 1;
            for (int b = 0; b < ArrearsAgeingStore::BucketCount; ++b)
                QCOMPARE(row.buckets[b], want[which][b]);
        }
        QCOMPARE(r.totals.buckets[2], left);
        QCOMPARE(r.totals.total, left + 300000);
        QCOMPARE(ArrearsListStore(db).total(ArrearsFilter()), left + 300000);
        // The desk reads what is left of the same rows its own way.
        const TodaysDeskStore::Figures desk = TodaysDeskStore(db).figures(asOf);
        QCOMPARE(desk.late.amount, left + 300000);
        QCOMPARE(desk.lateBuckets[1], qint64(300000));
        QCOMPARE(desk.lateBuckets[2], left);
    }

    // A generated shop: the buckets of every customer equal an independent sum of what is left of
    // each unpaid row by its days late, and the grand total equals the arrears list's.
    void ageingEqualsAnIndependentSum()
    {
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        const QDate asOf = JalaliDate::fromText(QStringLiteral("1404/06/15"));
        QRandomGenerator rng(20261213);
        const QList<int> edges = {30, 60, 90};
        QHash<qint64, std::array<qint64, 5>> expected;
        for (qint64 c = 1; c <= 25; ++c) {
            const qint64 code = 1000000000 + c;
            customer(db, code, QStringLiteral("نام%1").arg(c), QStringLiteral("خانواده"));
            invoice(db, c, code, true);
            for (int row = 0; row < 8; ++row) {
                const int offset = int(rng.bounded(-200, 120)); // days from asOf to the due date
                const QDate due = asOf.addDays(offset);
                const qint64 fee = 100000 * qint64(rng.bounded(5, 40));
                const int kind = int(rng.bounded(4)); // 0 paid, 1 partly paid, 2-3 unpaid
                Payment pay;
                if (kind == 1)
                    pay = {fee / 2 + 7000, 3, 7000, day(due), QStringLiteral("10:00:00"), QString(), QString()};
                if (kind == 0) {
                    pay = Payment();
                    pay.paid = fee;
                }
                installment(db, c, code, row, day(due), fee, kind == 0 ? Paid : Unpaid, pay);
                if (kind == 0)
                    continue;
                // Unpaid rows an older program left without the status, with an empty one or with
                // another text, owe the same.
                if (kind == 3 && row % 3 != 0)
                    Sql::run(db, "UPDATE Installments SET INSM_Status = ? WHERE INSM_INVL_No = ? AND INSM_Row = ?",
                             {row % 3 == 1 ? QVariant() : QVariant(row % 2 ? QStringLiteral("معوق") : QString(QStringLiteral(""))),
                              c, row});
                const qint64 left = kind == 1 ? fee - fee / 2 : fee;
                const qint64 late = due.daysTo(asOf);
                const int bucket = late <= 0 ? 0 : late <= edges[0] ? 1 : late <= edges[1] ? 2 : late <= edges[2] ? 3 : 4;
                expected[code][bucket] += left;
            }
        }
        // A guarantor's rows under the same code as nobody's customer are not a customer's debt.
        customer(db, 1999999999, QStringLiteral("ضامن"), QString(), QString(), QString(), QStringLiteral("SPONSOR"));
        installment(db, 99, 1999999999, 1, day(asOf.addDays(-10)), 5000000);

        const ArrearsAgeingStore::Result r = ArrearsAgeingStore(db).byCustomer(asOf);
        qint64 grand = 0;
        int owing = 0;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            qint64 sum = 0;
            for (qint64 v : it.value())
                sum += v;
            owing += sum > 0;
        }
        QCOMPARE(r.rows.size(), owing);
        for (int i = 1; i < r.rows.size(); ++i)
            QVERIFY(r.rows.at(i - 1).customerCode < r.rows.at(i).customerCode);
        for (const ArrearsAgeingStore::Row &row : r.rows) {
            const auto &want = expected.value(row.customerCode.toLongLong());
            for (int b = 0; b < ArrearsAgeingStore::BucketCount; ++b)
                QCOMPARE(row.buckets[b], want[b]);
            grand += row.total;
        }
        QCOMPARE(r.totals.total, grand);
        // Every report counts the same rows as not paid, the older files' rows included: the arrears
        // list (all of it, and what is due so far, also by its printed rows) and each customer's balance.
        ArrearsFilter all;
        QCOMPARE(ArrearsListStore(db).total(all), r.totals.total);
        ArrearsFilter upTo;
        upTo.dueTo = day(asOf.addDays(-1));
        QCOMPARE(ArrearsListStore(db).total(upTo), r.totals.total - r.totals.buckets[0]);
        qint64 listed = 0;
        for (const QVariant &row : ArrearsListStore(db).pageData(all).value(QStringLiteral("rows")).toList())
            listed += row.toMap().value(QStringLiteral("Left")).toString().remove(QLatin1Char(',')).toLongLong();
        QCOMPARE(listed, r.totals.total);
        for (const ArrearsAgeingStore::Row &row : r.rows) {
            const CustomerBalance balance = CustomerBalance::of(db, row.customerCode, asOf);
            QCOMPARE(balance.left, row.total);
            QCOMPARE(balance.late, row.total - row.buckets[0]);
        }
    }

    // Today's desk: what falls due today and this week, what is late by bucket (the same money as the
    // ageing report), and the payments taken today by way of payment, a reversed one left out.
    void todaysDesk()
    {
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        const QDate today = JalaliDate::fromText(QStringLiteral("1404/06/15"));
        customer(db, 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"), QString(), QStringLiteral("0912"));
        customer(db, 2222222222, QStringLiteral("سارا"), QStringLiteral("کریمی"), QString(), QStringLiteral("0913"));
        installment(db, 1, 1111111111, 1, day(today.addDays(-45)), 1000000);
        installment(db, 1, 1111111111, 2, day(today.addDays(-10)), 1000000);
        installment(db, 1, 1111111111, 3, day(today), 1000000);
        installment(db, 1, 1111111111, 4, day(today.addDays(6)), 1000000);
        installment(db, 1, 1111111111, 5, day(today.addDays(7)), 1000000); // next week
        installment(db, 2, 2222222222, 1, day(today.addDays(-3)), 800000);
        installment(db, 2, 2222222222, 2, day(today.addDays(27)), 800000);
        PaymentLedger ledger(db);
        auto pay = [&](qint64 invoice, const QString &code, qint64 amount, int mode) {
            PaymentRequest r;
            r.invoiceNo = invoice;
            r.customerCode = code;
            r.payDate = today;
            r.payTime = QTime(9, 0);
            r.amount = amount;
            r.payMode = InstallmentPayment::payModes().at(mode);
            return ledger.pay(r);
        };
        QVERIFY(pay(2, QStringLiteral("2222222222"), 300000, 0).stored());  // part of a late row
        QVERIFY(pay(1, QStringLiteral("1111111111"), 200000, 2).stored());
        const PaymentOutcome wrong = pay(1, QStringLiteral("1111111111"), 50000, 2);
        QVERIFY(ledger.reverse(wrong.receiptNo, QStringLiteral("x"), QString(), 0, today, QTime(9, 30)).stored());

        const TodaysDeskStore::Figures f = TodaysDeskStore(db).figures(today);
        QCOMPARE(f.dueToday.rows, qint64(1));
        QCOMPARE(f.dueToday.amount, qint64(1000000));
        QCOMPARE(f.dueThisWeek.rows, qint64(1));
        QCOMPARE(f.late.rows, qint64(3));
        QCOMPARE(f.late.amount, qint64(800000 + 1000000 + 500000)); // 200,000 paid of the oldest, 300,000 of sara's
        QCOMPARE(f.lateBuckets[1], qint64(1000000 + 500000));
        QCOMPARE(f.lateBuckets[2], qint64(800000));
        const ArrearsAgeingStore::Result ageing = ArrearsAgeingStore(db).byCustomer(today);
        QCOMPARE(f.lateBuckets[1] + f.lateBuckets[2] + f.lateBuckets[3] + f.lateBuckets[4],
                 ageing.totals.total - ageing.totals.buckets[0]);
        QCOMPARE(f.paymentsToday, qint64(2));
        QCOMPARE(f.paidToday, qint64(500000));
        QCOMPARE(f.paidByMode.size(), 2);
        QCOMPARE(f.toCall, qint64(2));
    }

    void edgesFromTheShop_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("edges");
        QTest::newRow("usual") << "30,60,90" << QList<int>{30, 60, 90};
        QTest::newRow("weeks") << " 7, 14 ,28" << QList<int>{7, 14, 28};
        QTest::newRow("not increasing") << "30,30,90" << QList<int>{};
        QTest::newRow("two only") << "30,60" << QList<int>{};
        QTest::newRow("letters") << "a,b,c" << QList<int>{};
    }
    void edgesFromTheShop()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, edges);
        QCOMPARE(ArrearsAgeingStore::parseEdges(text), edges);
        TestEnvironment env;
        ArrearsAgeingStore store(env.db());
        QCOMPARE(store.edges(), (QList<int>{30, 60, 90}));
        if (!edges.isEmpty()) {
            store.setEdges(edges);
            QCOMPARE(store.edges(), edges);
        }
    }

    // Late customers are on the list with their phones and their guarantors'; a promise keeps one off
    // it until the promised day has passed; paying what is late takes one off.
    void callListAndPromises()
    {
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        const QDate today = JalaliDate::fromText(QStringLiteral("1404/06/15"));
        customer(db, 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("021-1"), QStringLiteral("0912"));
        customer(db, 2222222222, QStringLiteral("سارا"), QStringLiteral("کریمی"), QString(), QStringLiteral("0913"));
        customer(db, 3333333333, QStringLiteral("رضا"), QStringLiteral("احمدی"), QString(), QStringLiteral("0914"));
        Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Mobile1, CUST_Type, CUST_CUST_Sponser_Code) "
                     "VALUES (1234567891, 'حسن', 'ضامنی', '0915', 'SPONSOR', 1111111111)");
        installment(db, 1, 1111111111, 1, day(today.addDays(-40)), 1500000);
        installment(db, 1, 1111111111, 2, day(today.addDays(-10)), 1500000);
        installment(db, 2, 2222222222, 1, day(today.addDays(-3)), 900000);
        installment(db, 3, 3333333333, 1, day(today.addDays(5)), 900000); // not due: not called

        CallListStore calls(db);
        QList<CallListStore::Entry> list = calls.forDay(today);
        QCOMPARE(list.size(), 2);
        QCOMPARE(calls.countForDay(today), qint64(2));
        QCOMPARE(list.at(0).customerCode, QStringLiteral("1111111111"));
        QCOMPARE(list.at(0).daysLate, qint64(40));
        QCOMPARE(list.at(0).amountLate, qint64(3000000));
        QVERIFY(list.at(0).phones.contains(QStringLiteral("0912")));
        QCOMPARE(list.at(0).guarantorPhones, QStringList{QStringLiteral("حسن ضامنی: 0915")});

        QVERIFY(!calls.record(QStringLiteral("1111111111"), CallListStore::Promised, today.addDays(-1), QString(),
                              QStringLiteral("u"), today, QTime(10, 0)).isEmpty()); // a promise in the past
        QCOMPARE(calls.record(QStringLiteral("1111111111"), CallListStore::Promised, today.addDays(3),
                              QStringLiteral("تا آخر هفته"), QStringLiteral("u"), today, QTime(10, 0)),
                 QString());
        QCOMPARE(calls.record(QStringLiteral("2222222222"), CallListStore::NoAnswer, QDate(), QString(), QStringLiteral("u"),
                              today, QTime(10, 5)),
                 QString());
        for (int d = 0; d <= 3; ++d) {
            list = calls.forDay(today.addDays(d));
            QCOMPARE(list.size(), 1); // the promise holds through its day
            QCOMPARE(list.at(0).lastOutcome, CallListStore::NoAnswer);
        }
        list = calls.forDay(today.addDays(4));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).promiseDate, day(today.addDays(3)));
        QCOMPARE(calls.calls(QStringLiteral("1111111111")).size(), 1);

        // Paid: off the list.
        PaymentRequest r;
        r.invoiceNo = 2;
        r.customerCode = QStringLiteral("2222222222");
        r.payDate = today;
        r.payTime = QTime(11, 0);
        r.amount = 900000;
        r.payMode = InstallmentPayment::payModes().first();
        QVERIFY(PaymentLedger(db).pay(r).stored());
        list = calls.forDay(today.addDays(4));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).customerCode, QStringLiteral("1111111111"));

        // A reminder step five days before the due date brings a customer on the list that early,
        // with what falls due apart from what is late.
        QCOMPARE(calls.daysAhead(), 0);
        OptionStore(db).setValue(ReminderSteps::OptionName,
                                 ReminderSteps::encode({{-5, QStringLiteral("x")}, {7, QStringLiteral("y")}}));
        QCOMPARE(calls.daysAhead(), 5);
        list = calls.forDay(today); // customer 1 promised to pay by the 18th
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).customerCode, QStringLiteral("3333333333"));
        QCOMPARE(list.at(0).amountLate, qint64(0));
        QCOMPARE(list.at(0).amountDueSoon, qint64(900000));
        QCOMPARE(list.at(0).daysLate, qint64(0));
        QCOMPARE(calls.countForDay(today), qint64(1));
        // A day earlier customer 3's row is six days ahead, and customer 1 has still promised.
        QVERIFY(calls.forDay(today.addDays(-1)).isEmpty());
    }
};

QTEST_MAIN(TestFollowUp)
#include "tst_followup.moc"
