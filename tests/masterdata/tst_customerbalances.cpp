// The amount left and the amount late beside each customer of the customers list: equal to an
// independent sum of a generated shop, worked out only for the customers read.
#include "../reports/ReportRows.h"
#include "ServerPlan.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "masterdata/CustomerListStore.h"
#include "sales/CustomerBalance.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace ReportRows;

namespace {
struct Owed {
    qint64 left = 0, late = 0;
};

qint64 amountOf(const QString &text)
{
    bool ok = false;
    const qint64 n = QString(text).remove(QLatin1Char(',')).toLongLong(&ok);
    if (!ok)
        qFatal("not an amount: %s", qPrintable(text));
    return n;
}

// Code -> (left, late) as the list shows them.
QHash<QString, Owed> listed(const QSqlDatabase &db)
{
    QHash<QString, Owed> out;
    for (const ListRow &r : CustomerListStore::keyset().fromStart(db, 0, 10000))
        out.insert(r.texts.at(0), {amountOf(r.texts.at(CustomerListStore::BalanceLeftField)),
                                   amountOf(r.texts.at(CustomerListStore::BalanceLateField))});
    return out;
}
} // namespace

class CustomerBalancesTest : public QObject
{
    Q_OBJECT
private slots:
    // Paid rows, partly paid ones (part of the payment went to the delay fee), unpaid ones due
    // before, on and after today; one customer paying through the ledger with a reversed payment;
    // one with no invoice at all. The list and the invoice editor's balance agree with the sums.
    void balancesEqualAnIndependentSum()
    {
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        const QDate today = QDate::currentDate();
        QRandomGenerator rng(20261213);
        QHash<QString, Owed> expected;
        for (qint64 c = 1; c <= 12; ++c) {
            const qint64 code = 1000000000 + c;
            customer(db, code, QStringLiteral("نام%1").arg(c), QStringLiteral("خانواده"));
            Owed &owed = expected[QString::number(code)];
            for (int inv = 0; inv < int(c % 3); ++inv) {
                const qint64 no = c * 10 + inv;
                invoice(db, no, code, true);
                for (int row = 1; row <= 6; ++row) {
                    const int offset = row == 1 ? 0 : int(rng.bounded(-150, 150)); // row 1 falls due today
                    const QDate due = today.addDays(offset);
                    const qint64 fee = 100000 * qint64(rng.bounded(5, 40));
                    const int kind = int(rng.bounded(4)); // 0 paid, 1 partly paid, 2-3 unpaid
                    Payment pay;
                    if (kind == 0)
                        pay.paid = fee;
                    if (kind == 1)
                        pay = {fee / 2 + 7000, 3, 7000, JalaliDate::toText(due), QStringLiteral("10:00:00"), QString(), QString()};
                    installment(db, no, code, row, JalaliDate::toText(due), fee, kind == 0 ? Paid : Unpaid, pay);
                    const qint64 left = kind == 0 ? 0 : kind == 1 ? fee - fee / 2 : fee;
                    owed.left += left;
                    if (offset < 0)
                        owed.late += left;
                }
            }
        }
        // Paid through the ledger: the oldest row in full and a quarter of the next; a further
        // payment reversed.
        const qint64 payer = 2000000001;
        customer(db, payer, QStringLiteral("پرداخت"), QStringLiteral("کننده"));
        invoice(db, 500, payer, true);
        installment(db, 500, payer, 1, JalaliDate::toText(today.addDays(-40)), 1000000);
        installment(db, 500, payer, 2, JalaliDate::toText(today.addDays(-10)), 1000000);
        installment(db, 500, payer, 3, JalaliDate::toText(today.addDays(20)), 1000000);
        PaymentLedger ledger(db);
        auto pay = [&](qint64 amount) {
            PaymentRequest r;
            r.invoiceNo = 500;
            r.customerCode = QString::number(payer);
            r.payDate = today;
            r.payTime = QTime(9, 0);
            r.amount = amount;
            r.payMode = InstallmentPayment::payModes().at(0);
            return ledger.pay(r);
        };
        QVERIFY(pay(1250000).stored());
        const PaymentOutcome reversed = pay(600000);
        QVERIFY(reversed.stored());
        QVERIFY(ledger.reverse(reversed.receiptNo, QStringLiteral("اشتباه"), QString(), 0, today, QTime(9, 30)).stored());
        expected.insert(QString::number(payer), {1750000, 750000});
        // A guarantor is not listed; his rows are nobody's balance.
        customer(db, 3000000001, QStringLiteral("ضامن"), QString(), QString(), QString(), QStringLiteral("SPONSOR"));
        installment(db, 900, 3000000001, 1, JalaliDate::toText(today.addDays(-5)), 5000000);
        QVERIFY(expected.value(QStringLiteral("1000000003")).left == 0); // c % 3 == 0: no invoice

        const QHash<QString, Owed> shown = listed(db);
        QCOMPARE(shown.size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(shown.contains(it.key()), qPrintable(it.key()));
            QCOMPARE(shown.value(it.key()).left, it.value().left);
            QCOMPARE(shown.value(it.key()).late, it.value().late);
            // One rule: the invoice editor's balance of the customer is the same.
            const CustomerBalance one = CustomerBalance::of(db, it.key(), today);
            QCOMPARE(one.left, it.value().left);
            QCOMPARE(one.late, it.value().late);
        }
        // The list's texts are grouped as the other money columns are.
        QCOMPARE(CustomerListStore::keyset().fromStart(db, 0, 10000).last().texts.at(CustomerListStore::BalanceLeftField),
                 QStringLiteral("1,750,000"));
    }

    // The balances are summed from each read customer's own rows through an index: no statement of
    // the list walks the installments.
    void balancesReadNoInstallmentScan()
    {
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        const SqlDialect dialect = SqlDialect::of(db);
        const KeysetList list = CustomerListStore::keyset();
        const QStringList columns = list.columns + list.engineColumns(dialect);
        if (dialect.isServer()) {
            // With sequential reads ruled out, the plan must still find each customer's rows by index.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("SET enable_seqscan = off")));
            QString why;
            const QString plan = ServerPlan::of(db,
                                                QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %5, %6 LIMIT 50")
                                                    .arg(list.keyColumn, columns.join(QStringLiteral(", ")), list.base,
                                                         list.filter, list.sortColumn, list.keyColumn),
                                                list.columnValues() + list.filterValues, &why);
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("RESET enable_seqscan")));
            QVERIFY2(plan.contains(QRegularExpression(QStringLiteral("Index Cond: .*insm_cust_code = customers.cust_code"))) &&
                         !plan.contains(QStringLiteral("Seq Scan on installments")),
                     qPrintable(plan + why));
            return;
        }
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %5, %6 LIMIT 50")
                              .arg(list.keyColumn, columns.join(QStringLiteral(", ")), list.base, list.filter,
                                   list.sortColumn, list.keyColumn)));
        for (const QVariant &v : list.columnValues() + list.filterValues)
            q.addBindValue(v);
        QVERIFY(q.exec());
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        const QString text = plan.join(QLatin1Char('\n'));
        QCOMPARE(plan.filter(QRegularExpression(QStringLiteral("^SEARCH s USING (COVERING )?INDEX IX_Installments_Customer"))).size(), 2);
        QVERIFY2(plan.filter(QRegularExpression(QStringLiteral("^SCAN"))).isEmpty(), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")), qPrintable(text));
    }
};

QTEST_MAIN(CustomerBalancesTest)
#include "tst_customerbalances.moc"
