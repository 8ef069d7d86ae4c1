// Invoices by the state of their installments: in progress, not installmented, closed (every
// schedule row paid, the prepayment included), and the printed lists against the grids.
#include "ReportRows.h"
#include "TestEnvironment.h"
#include "lists/KeyedTableModel.h"
#include "reports/InvoiceStateListStore.h"

#include <QtTest>
#include <memory>

using namespace ReportRows;
using State = InvoiceStateListStore::State;

namespace {
const qint64 kAli = 1111111111;

// Builds the fixture that every seeded test reads: one customer and seven invoices, one for each
// case the state lists must sort apart. Invoice 5 is marked installmented but has no schedule, and
// invoice 6 has an unpaid row but no customer, so they sit in none of the three expected lists.
void seed(const QSqlDatabase &db)
{
    customer(db, kAli, QStringLiteral("علی"), QStringLiteral("رضایی"));
    // One payment record shared by every paid schedule row below.
    const Payment paid{2000000, 0, 0, QStringLiteral("1402/02/01"), QStringLiteral("10:00:00"), QString(), QString()};
    invoice(db, 1, kAli, false);                  // no schedule yet
    invoice(db, 2, kAli, true);                   // prepayment paid, two installments open
    installment(db, 2, kAli, 0, QStringLiteral("1402/01/15"), 2000000, Paid, paid);
    installment(db, 2, kAli, 1, QStringLiteral("1402/02/05"), 1500000, Paid, paid);
    installment(db, 2, kAli, 2, QStringLiteral("1402/03/05"), 1500000);
    installment(db, 2, kAli, 3, QStringLiteral("1402/04/05"), 1750000);
    invoice(db, 3, kAli, true);                   // everything paid
    installment(db, 3, kAli, 0, QStringLiteral("1402/01/15"), 2000000, Paid, paid);
    installment(db, 3, kAli, 1, QStringLiteral("1402/02/05"), 1500000, Paid, paid);
    invoice(db, 4, kAli, true);                   // installments paid, the prepayment not
    installment(db, 4, kAli, 0, QStringLiteral("1402/01/15"), 3000000);
    installment(db, 4, kAli, 1, QStringLiteral("1402/02/05"), 1500000, Paid, paid);
    invoice(db, 5, kAli, true);                   // marked installmented but its schedule is missing
    // This customer code is never passed to customer(), so the invoice has no matching customer.
    invoice(db, 6, 9999999999, true);             // its customer is gone
    installment(db, 6, 9999999999, 0, QStringLiteral("1402/01/15"), 3000000);
    invoice(db, 7, kAli, false);
}

// Returns column 0 of every row, so a test can compare the set and order of invoice numbers a list
// holds.
QStringList numbers(KeyedTableModel *model)
{
    // countRows() runs before rowCount() is read, as every test here does before reading rows.
    model->countRows();
    QStringList out;
    // An empty list still shows one placeholder row (see emptyLists), so isEmptyList() stops that
    // row being read as an invoice number.
    for (int r = 0; !model->isEmptyList() && r < model->rowCount(); ++r)
        out << model->text(r, 0);
    return out;
}
} // namespace

class TestInvoiceStates : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a state, the invoice numbers expected in order from the seed, and the column
    // count. Closed lists have 9 columns and the other two have 11.
    void listsByState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("invoices");
        QTest::addColumn<int>("columns");
        // Invoice 4's installment is paid but its prepayment (row 0) is not, so it stays in
        // progress rather than closed.
        QTest::newRow("in progress: a row unpaid, the prepayment counts too")
            << int(InvoiceStateListStore::InProgress) << QStringList{"2", "4"} << 11;
        QTest::newRow("not installmented") << int(InvoiceStateListStore::NotInstallmented) << QStringList{"1", "7"} << 11;
        QTest::newRow("closed: every row paid, prepayment included")
            << int(InvoiceStateListStore::Closed) << QStringList{"3"} << 9;
    }
    void listsByState()
    {
        QFETCH(int, state);
        QFETCH(QStringList, invoices);
        QFETCH(int, columns);
        TestEnvironment env;
        seed(env.db());
        // openList() returns a model the test owns, so unique_ptr frees it.
        std::unique_ptr<KeyedTableModel> model(InvoiceStateListStore(env.db()).openList(State(state)));
        QCOMPARE(numbers(model.get()), invoices);
        QCOMPARE(model->columnCount(), columns);
        // columnWidths() must give one width per grid column for the same state.
        QCOMPARE(InvoiceStateListStore::columnWidths(State(state)).size(), columns);
    }

    // What is still owed on an invoice in progress: the unpaid rows' sum and how many installments are left.
    void inProgressFigures()
    {
        TestEnvironment env;
        seed(env.db());
        std::unique_ptr<KeyedTableModel> model(InvoiceStateListStore(env.db()).openList(InvoiceStateListStore::InProgress));
        QStringList first, second;
        for (int c = 0; c < model->columnCount(); ++c) {
            first << model->text(0, c);
            second << model->text(1, c);
        }
        // Invoice 2's unpaid rows are 1,500,000 + 1,750,000 = 3,250,000, with 2 installments left.
        // The prepayment's 2,000,000 is shown on its own in column 9.
        QCOMPARE(first, (QStringList{"2", "1402/01/15", "1111111111", "علی رضایی", "10,000,000", "2,000,000", "4", "2",
                                     "3,250,000", "2,000,000", "5"}));
        // Invoice 4 has only its 3,000,000 prepayment unpaid, so the remaining count (column 7) is
        // 0 while the owed sum (column 8) is 3,000,000.
        QCOMPARE(second.mid(6, 3), (QStringList{"4", "0", "3,000,000"}));
    }

    // Paying the last open row moves an invoice from in progress to closed.
    void lastPaymentClosesTheInvoice()
    {
        TestEnvironment env;
        seed(env.db());
        // Marking every row of invoice 4 paid, its prepayment included, is what moves it to
        // closed.
        Sql::run(env.db(), "UPDATE Installments SET INSM_Status = ? WHERE INSM_INVL_No = 4", {Paid});
        InvoiceStateListStore store(env.db());
        std::unique_ptr<KeyedTableModel> progress(store.openList(InvoiceStateListStore::InProgress));
        std::unique_ptr<KeyedTableModel> closed(store.openList(InvoiceStateListStore::Closed));
        // One store opens both lists, so each list reads the database as updated.
        QCOMPARE(numbers(progress.get()), QStringList{"2"});
        QCOMPARE(numbers(closed.get()), (QStringList{"3", "4"}));
    }

    // The keys give, in grid column order, the page-row field each grid column must equal. The
    // title is the printed heading expected for that state.
    void printedRowsEqualTheGrid_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("keys"); // the page's key of each grid column
        QTest::addColumn<QString>("title");
        QTest::newRow("in progress") << int(InvoiceStateListStore::InProgress)
                                     << QStringList{"INVL_No", "INVL_Date", "INVL_CUST_Code", "CUST_Name",
                                                    "INVL_Total_Price", "INVL_Pay_Fee", "INVL_INSM_Num", "Mande_QTY",
                                                    "INSM_Fee_Sum", "INVL_INSM_Fee", "INVL_Pay_Day"}
                                     << QStringLiteral("لیست فاکتورهای در جریان");
        QTest::newRow("not installmented")
            << int(InvoiceStateListStore::NotInstallmented)
            << QStringList{"INVL_No",        "INVL_Date",     "INVL_CUST_Code", "CUST_Name",    "INVL_Total_Price", "INVL_Pay_Fee",
                           "INVL_Remaining", "INVL_INSM_Num", "INVL_INSM_Fee",  "INVL_Pay_Day", "INVL_Installmented"}
            << QStringLiteral("لیست فاکتورهای تقسیط نشده");
        QTest::newRow("closed") << int(InvoiceStateListStore::Closed)
                                << QStringList{"INVL_No", "INVL_Date", "INVL_CUST_Code", "CUST_Name", "INVL_Total_Price",
                                               "INVL_Pay_Fee", "INVL_Remaining", "INVL_INSM_Num", "INVL_INSM_Fee"}
                                << QStringLiteral("لیست فاکتورهای بسته شده");
    }
    void printedRowsEqualTheGrid()
    {
        QFETCH(int, state);
        QFETCH(QStringList, keys);
        QFETCH(QString, title);
        TestEnvironment env;
        seed(env.db());
        InvoiceStateListStore store(env.db());
        std::unique_ptr<KeyedTableModel> model(store.openList(State(state)));
        // The row count is settled first, so rows.size() is compared against the final rowCount().
        model->countRows();
        const QVariantMap page = store.pageData(State(state));
        QCOMPARE(page.value("title").toString(), title);
        const QVariantList rows = page.value("rows").toList();
        QCOMPARE(rows.size(), model->rowCount());
        for (int r = 0; r < rows.size(); ++r) {
            const QVariantMap row = rows.at(r).toMap();
            // Printed rows carry a "Line" number that starts at 1: row r prints as r + 1.
            QCOMPARE(row.value("Line").toString(), QString::number(r + 1));
            for (int c = 0; c < keys.size(); ++c)
                QCOMPARE(row.value(keys.at(c)).toString(), model->text(r, c));
        }
    }

    // An empty database gives every list with its headings and one empty line.
    void emptyLists()
    {
        // Nothing is seeded here, so the database is left empty.
        TestEnvironment env;
        for (State s : {InvoiceStateListStore::InProgress, InvoiceStateListStore::NotInstallmented,
                        InvoiceStateListStore::Closed}) {
            std::unique_ptr<KeyedTableModel> model(InvoiceStateListStore(env.db()).openList(s));
            // The grid holds one placeholder row and reports itself empty.
            QVERIFY(model->isEmptyList());
            QCOMPARE(model->rowCount(), 1);
            // The first heading is checked the same way for all three states.
            QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("شماره فاکتور"));
            // The printed page gets no rows at all, while the grid shows its single placeholder
            // row.
            QVERIFY(InvoiceStateListStore(env.db()).pageData(s).value("rows").toList().isEmpty());
        }
    }
};

QTEST_MAIN(TestInvoiceStates)
#include "tst_invoicestates.moc"
