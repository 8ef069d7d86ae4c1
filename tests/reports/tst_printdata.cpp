// What the printed booklet reads: the installment rows of one invoice with its customer, the first
// and last due dates, amounts in whole rials; a number nobody has (or no number at all) prints nothing.
#include "ReportRows.h"
#include "TestEnvironment.h"
#include "reports/PrintDataStore.h"

#include <QtTest>

using namespace ReportRows;

class TestPrintData : public QObject
{
    Q_OBJECT
private slots:
    void bookletRowsOfOneInvoice()
    {
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        customer(db, 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
        // A guarantor under the same code must not print every row twice.
        customer(db, 1111111111, QStringLiteral("ضامن"), QString(), QString(), QString(), QStringLiteral("SPONSOR"));
        invoice(db, 4, 1111111111, true, 10000000, 2000000, 2, 4000000, QStringLiteral("1402/01/15"));
        installment(db, 4, 1111111111, 0, QStringLiteral("1402/01/15"), 2000000); // the prepayment: not in the booklet
        installment(db, 4, 1111111111, 2, QStringLiteral("1402/03/15"), 9000000000000000003); // beyond a double's 53 bits
        installment(db, 4, 1111111111, 1, QStringLiteral("1402/02/15"), 4000000);
        installment(db, 5, 1111111111, 1, QStringLiteral("1402/09/15"), 1000000); // another invoice

        QString first, last;
        const QList<BookletRow> rows = PrintDataStore(db).booklet(QStringLiteral(" 4 "), &first, &last);
        QCOMPARE(first, QStringLiteral("1402/02/15"));
        QCOMPARE(last, QStringLiteral("1402/03/15"));
        QStringList shown;
        for (const BookletRow &r : rows)
            shown << QStringLiteral("%1|%2 %3|%4|%5|%6|%7|%8")
                         .arg(r.customerCode, r.customerName, r.customerFamily, r.invoiceNo, r.invoiceDate, r.dueDate)
                         .arg(r.row)
                         .arg(r.fee);
        QCOMPARE(shown, (QStringList{QStringLiteral("1111111111|علی رضایی|4|1402/01/15|1402/02/15|1|4000000"),
                                     QStringLiteral("1111111111|علی رضایی|4|1402/01/15|1402/03/15|2|9000000000000000003")}));
    }

    void numbersNobodyHasPrintNothing_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("no such invoice") << QStringLiteral("77");
        QTest::newRow("not a number") << QStringLiteral("abc");
        QTest::newRow("a quote") << QStringLiteral("4' OR '1'='1");
    }
    void numbersNobodyHasPrintNothing()
    {
        QFETCH(QString, number);
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        customer(db, 1111111111, QStringLiteral("علی"), QStringLiteral("رضایی"));
        invoice(db, 4, 1111111111, true);
        installment(db, 4, 1111111111, 1, QStringLiteral("1402/02/15"), 4000000);
        QString first = QStringLiteral("x"), last = QStringLiteral("x");
        const PrintDataStore store(db);
        QVERIFY(store.booklet(number, &first, &last).isEmpty());
        QVERIFY(first.isEmpty() && last.isEmpty());
        QVERIFY(store.stockDocument(number, QStringLiteral("IN")).isEmpty());
        DeliveryCustomer who;
        QVERIFY(store.deliveryDocument(number, &who).isEmpty());
    }
};

QTEST_MAIN(TestPrintData)
#include "tst_printdata.moc"
