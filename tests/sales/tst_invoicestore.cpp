/*
 * Tests the invoice storage layer against a fresh database for each test: line-total arithmetic,
 * the proposed next number, saving and reloading an invoice with its items, cheques and files, and
 * the checks that refuse a save. It also covers rollback when a write fails midway, the delete
 * rules, and the invoice list's formatting, search and query plan. Each test seeds customers with
 * raw SQL, drives InvoiceStore or InvoiceListStore, and compares TableRows snapshots taken before
 * and after. invoice() builds one standard record whose total comes from its items, so most cases
 * change a single field of it to reach a single rule.
 */
#include "FailingWrite.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "sales/InvoiceListStore.h"
#include "sales/InvoiceStore.h"

#include <QtTest>
#include <limits>

// Registers InvoiceRecord as a meta-type so that refusals_data can pass whole records as a test
// column.
Q_DECLARE_METATYPE(InvoiceRecord)

namespace {
// addCustomer stores this code as the integer 12345679, which drops the leading zeros; the tests
// check that load, the customer lookup and the list still show the ten-character form.
const QString kCode = QStringLiteral("0012345679");
// refusals() stores this code only as a SPONSOR row, while the list tests store it as an ordinary
// customer.
const QString kOtherCode = QStringLiteral("1234567891");

// Writes the customer row directly. The code goes in through toLongLong, so it is stored as a
// number with no leading zeros.
void addCustomer(const QSqlDatabase &db, const QString &code, const QString &name, const QString &family,
                 const QString &type = QStringLiteral("CUSTOMER"))
{
    Sql::run(db,
             "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Type) "
             "VALUES (?, ?, ?, ?, ?, ?)",
             {code.toLongLong(), name, family, QStringLiteral("021-1"), QStringLiteral("0912"), type});
}

// Builds the standard record. Its items give 2 x 150000 = 300000, 0 x 99000 = 0 and 1 x 40000 =
// 40000, so the total is 340000. Saving drops the zero line and the zero-amount second cheque.
InvoiceRecord invoice(qint64 number, const QString &customer = kCode)
{
    InvoiceRecord r;
    r.number = number;
    r.date = QStringLiteral("1403/05/10");
    r.customerCode = customer;
    r.prepayment = 100000;
    r.installmentCount = 6;
    r.installmentFee = 90000;
    r.payDay = 5;
    r.startDate = QStringLiteral("1403/05/10");
    r.items = {{1, QStringLiteral("7"), 2, 150000}, {2, QStringLiteral("8"), 0, 99000}, {3, QStringLiteral("9"), 1, 40000}};
    // itemsTotal returns an optional; it is dereferenced without a check because these amounts
    // always fit.
    r.total = *r.itemsTotal();
    r.cheques = {{1, QStringLiteral("ملت"), QStringLiteral("مرکزی"), QStringLiteral("12-3"), QStringLiteral("555"), 500000},
                 {2, QStringLiteral("تجارت"), QString(), QString(), QStringLiteral("556"), 0}};
    r.files = {{1, QStringLiteral("a.jpg"), QStringLiteral("/tmp/a.jpg")}, {2, QStringLiteral("b.jpg"), QStringLiteral("/tmp/b.jpg")}};
    return r;
}

// Snapshot of the five tables that a save or a delete can touch. An equal snapshot afterwards
// proves that a refused or failed operation left no row behind.
QStringList invoiceTables(const QSqlDatabase &db)
{
    return TableRows::tables(db, {QStringLiteral("InvoiceList"), QStringLiteral("InvoiceData"), QStringLiteral("Cheques"),
                                  QStringLiteral("Files"), QStringLiteral("Installments")});
}

// Adds one unpaid schedule row (row 0) without setting INVL_Installmented. Tests use it to show
// that schedule rows alone block editing and deleting.
void addScheduleRow(const QSqlDatabase &db, qint64 invoiceNo)
{
    Sql::run(db, "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_INVL_No, INSM_CUST_Code, INSM_Status) VALUES (1, 0, ?, ?, ?)",
             {invoiceNo, kCode.toLongLong(), QStringLiteral("پرداخت نشده")});
}
} // namespace

class TestInvoiceStore : public QObject
{
    Q_OBJECT
private slots:
    void lineTotals_data();
    void lineTotals();
    void proposeNumber_data();
    void proposeNumber();
    void saveAndLoad();
    void remainingIsStoredOnlyWhenNotZero();
    void refusals_data();
    void refusals();
    void boundsAccepted_data();
    void boundsAccepted();
    void sameNewNumberFromTwoWindowsIsStoredOnce();
    void editSavedTwiceReplacesRows();
    void renumberedEditMovesTheInvoice();
    void failureMidSaveStoresNothing_data();
    void failureMidSaveStoresNothing();
    void deleteRules_data();
    void deleteRules();
    void listShowsInvoicesWithTheirCustomer();
    void amountsShownGrouped_data();
    void amountsShownGrouped();
    void listSearch();
    void listReadsThroughTheNumberIndex();
};

// In the expected column, -1 means the product does not fit in qint64 and lineTotal must return no
// value.
void TestInvoiceStore::lineTotals_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<qint64>("expected"); // -1: does not fit
    QTest::newRow("whole") << 2.0 << qint64(150000) << qint64(300000);
    // 2.5 x 1001 = 2502.5, which rounds to 2503.
    QTest::newRow("fraction rounds to the rial") << 2.5 << qint64(1001) << qint64(2503);
    QTest::newRow("beyond 32 bits") << 3.0 << qint64(1'000'000'000) << qint64(3'000'000'000);
    // 10 x 999,999,999,999,999,999 is about 10^19, above the qint64 maximum of about 9.22 x 10^18.
    QTest::newRow("beyond 64 bits") << 10.0 << qint64(999'999'999'999'999'999) << qint64(-1);
    // 9,000,000,000,000,000,003 has more significant digits than a double holds, so this row
    // catches a product computed in floating point, which would lose the final 3.
    QTest::newRow("exact near the top") << 3.0 << qint64(3'000'000'000'000'000'001) << qint64(9'000'000'000'000'000'003);
    QTest::newRow("zero quantity") << 0.0 << qint64(99000) << qint64(0);
}

void TestInvoiceStore::lineTotals()
{
    QFETCH(double, quantity);
    QFETCH(qint64, price);
    QFETCH(qint64, expected);
    // value_or(-1) turns a missing result into a failed comparison instead of an exception.
    const std::optional<qint64> total = InvoiceItem{1, QStringLiteral("1"), quantity, price}.lineTotal();
    if (expected < 0)
        QVERIFY(!total);
    else
        QCOMPARE(total.value_or(-1), expected);
}

// The proposal is the largest stored number plus one. With {1, 2, 7} it is 8, not the count plus
// one. After 7 is deleted, the largest is 2, so 3 is proposed.
void TestInvoiceStore::proposeNumber_data()
{
    QTest::addColumn<QList<qint64>>("stored");
    QTest::addColumn<QList<qint64>>("deleted");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty") << QList<qint64>{} << QList<qint64>{} << qint64(1);
    QTest::newRow("largest plus one, not the count") << QList<qint64>{1, 2, 7} << QList<qint64>{} << qint64(8);
    QTest::newRow("deleted last number is handed out again") << QList<qint64>{1, 2, 7} << QList<qint64>{7} << qint64(3);
    QTest::newRow("beyond 32 bits") << QList<qint64>{3'000'000'000} << QList<qint64>{} << qint64(3'000'000'001);
}

void TestInvoiceStore::proposeNumber()
{
    QFETCH(QList<qint64>, stored);
    QFETCH(QList<qint64>, deleted);
    QFETCH(qint64, expected);
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    InvoiceStore store(env.db());
    for (qint64 n : stored)
        QVERIFY(store.save(invoice(n), std::nullopt).saved());
    for (qint64 n : deleted)
        QCOMPARE(store.remove(n, 0), InvoiceDeleteOutcome::Deleted);
    QCOMPARE(store.proposeNumber(), expected);
}

// The quote characters in the bank and file names check that the values are bound as parameters
// and reach the tables unchanged.
void TestInvoiceStore::saveAndLoad()
{
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    InvoiceStore store(env.db());
    InvoiceRecord r = invoice(12);
    r.printCheques = true;
    r.cheques[0].bank = QStringLiteral("O'Brien \"Bank\"");
    r.files[0].name = QStringLiteral("it's.jpg");
    const InvoiceSaveResult result = store.save(r, std::nullopt);
    QVERIFY2(result.saved(), qPrintable(result.message));

    // Header as stored, the customer code as a number, the flag FALSE.
    QCOMPARE(TableRows::query(env.db(), "SELECT * FROM InvoiceList"),
             QStringList{"12|1403/05/10|340000|100000||6|90000|5|1403/05/10|TRUE|FALSE|12345679"});
    // The zero-total line 2 and the zero cheque are dropped; row numbers keep their gaps.
    QCOMPARE(TableRows::query(env.db(), "SELECT * FROM InvoiceData ORDER BY rowid"),
             (QStringList{"1|7|2|150000|12", "3|9|1|40000|12"}));
    // Only the first cheque is stored; the second has amount 0 and is skipped.
    QCOMPARE(TableRows::query(env.db(), "SELECT * FROM Cheques"),
             QStringList{"1|O'Brien \"Bank\"|مرکزی|12-3|555|500000|12"});
    // Each file row carries the invoice number, 12, in its last column, which is FILE_CUST_Code as
    // the later queries on that column show.
    QCOMPARE(TableRows::query(env.db(), "SELECT * FROM Files ORDER BY rowid"),
             (QStringList{"1|چک|it's.jpg|/tmp/a.jpg|INVOICE|12", "2|چک|b.jpg|/tmp/b.jpg|INVOICE|12"}));

    const std::optional<InvoiceRecord> loaded = store.load(12);
    QVERIFY(loaded);
    QCOMPARE(loaded->customerCode, kCode);
    QCOMPARE(loaded->total, qint64(340000));
    QCOMPARE(loaded->items, (QList<InvoiceItem>{r.items[0], r.items[2]}));
    QCOMPARE(loaded->cheques, QList<InvoiceCheque>{r.cheques[0]});
    QCOMPARE(loaded->files, r.files);
    QVERIFY(loaded->printCheques);
    QVERIFY(!loaded->installmented);
    QVERIFY(!loaded->prepaymentReceipt);
    // An unknown number loads as an empty optional.
    QVERIFY(!store.load(13));

    // A paid prepayment shows how it was received.
    Sql::run(env.db(),
             "INSERT INTO Installments (INSM_Row, INSM_INVL_No, INSM_CUST_Code, INSM_Pay_Date, INSM_Pay_Time, "
             "INSM_Tracking_Code, INSM_Pay_Mode) VALUES (0, 12, 12345679, '1403/05/11', '10:20:30', 'T''1', 'کارتخوان')");
    // load reports the pay fields of row 0 of the invoice's Installments as the prepayment
    // receipt. The doubled quote in 'T''1' is SQL escaping, so the stored value is T'1.
    const PrepaymentReceipt receipt{"1403/05/11", "10:20:30", "T'1", "کارتخوان"};
    QCOMPARE(store.load(12)->prepaymentReceipt.value_or(PrepaymentReceipt{}), receipt);

    // The lookup accepts the code without its leading zeros and returns it padded. The name is the
    // first name and family name joined by a space.
    const std::optional<InvoiceCustomer> c = store.customer(QStringLiteral("12345679"));
    QVERIFY(c);
    QCOMPARE(c->code, kCode);
    QCOMPARE(c->name, QStringLiteral("رضا احمدی"));
}

// A non-zero remaining amount is stored and reloaded. When the same invoice is saved again with 0,
// the column is written as NULL, not 0.
void TestInvoiceStore::remainingIsStoredOnlyWhenNotZero()
{
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    InvoiceStore store(env.db());
    InvoiceRecord r = invoice(1);
    r.remaining = 250000;
    QVERIFY(store.save(r, std::nullopt).saved());
    QCOMPARE(store.load(1)->remaining, qint64(250000));
    r.remaining = 0;
    QVERIFY(store.save(r, 1).saved());
    QCOMPARE(TableRows::query(env.db(), "SELECT CASE WHEN INVL_Remaining IS NULL THEN 'null' ELSE 'stored' END FROM InvoiceList"),
             QStringList{"null"});
}

void TestInvoiceStore::refusals_data()
{
    QTest::addColumn<InvoiceRecord>("record");
    // -1 in opened means a new invoice; any other value is the number of the invoice being edited.
    QTest::addColumn<qint64>("opened"); // -1: a new invoice
    QTest::addColumn<int>("outcome");

    InvoiceRecord r = invoice(5);
    // A code made only of whitespace counts as missing, not as unknown.
    r.customerCode = QStringLiteral("  ");
    QTest::newRow("no customer code") << r << qint64(-1) << int(InvoiceSaveOutcome::MissingCustomer);
    r = invoice(5, QStringLiteral("5550001112"));
    QTest::newRow("customer not stored") << r << qint64(-1) << int(InvoiceSaveOutcome::UnknownCustomer);
    // refusals() stores this code only with type SPONSOR, so a code that exists only for another
    // type is treated as unknown.
    r = invoice(5, kOtherCode);
    QTest::newRow("code of a guarantor only") << r << qint64(-1) << int(InvoiceSaveOutcome::UnknownCustomer);
    r = invoice(0);
    QTest::newRow("number 0") << r << qint64(-1) << int(InvoiceSaveOutcome::InvalidNumber);
    r = invoice(5);
    r.date = QStringLiteral("1403/13/01");
    QTest::newRow("invoice date") << r << qint64(-1) << int(InvoiceSaveOutcome::InvalidDate);
    r = invoice(5);
    r.startDate.clear();
    QTest::newRow("start date") << r << qint64(-1) << int(InvoiceSaveOutcome::InvalidDate);
    r = invoice(5);
    r.prepayment = -1;
    QTest::newRow("negative prepayment") << r << qint64(-1) << int(InvoiceSaveOutcome::InvalidAmount);
    r = invoice(5);
    // 2 x 9e18 overflows qint64 while the line total is computed, which yields InvalidAmount
    // rather than AmountTooLarge.
    r.items[0].unitPrice = 9'000'000'000'000'000'000;
    QTest::newRow("line total beyond 64 bits") << r << qint64(-1) << int(InvoiceSaveOutcome::InvalidAmount);
    r = invoice(5);
    r.installmentCount = 121;
    QTest::newRow("121 installments") << r << qint64(-1) << int(InvoiceSaveOutcome::TooManyInstallments);
    // The largest int value is refused the same way as 121.
    r.installmentCount = 2147483647;
    QTest::newRow("2^31-1 installments") << r << qint64(-1) << int(InvoiceSaveOutcome::TooManyInstallments);
    r = invoice(5);
    // The amount limit is 10^15 inclusive: boundsAccepted saves exactly 10^15.
    r.prepayment = 1'000'000'000'000'001;
    QTest::newRow("prepayment 10^15+1") << r << qint64(-1) << int(InvoiceSaveOutcome::AmountTooLarge);
    r = invoice(5);
    r.installmentFee = 9'000'000'000'000'000'000;
    QTest::newRow("installment of 9e18") << r << qint64(-1) << int(InvoiceSaveOutcome::AmountTooLarge);
    r = invoice(5);
    // A typed total over the limit is refused even though the items stay within it.
    r.total = 1'000'000'000'000'001;
    QTest::newRow("total typed over 10^15") << r << qint64(-1) << int(InvoiceSaveOutcome::AmountTooLarge);
    r = invoice(5);
    r.items = {{1, QStringLiteral("7"), 1, 1'000'000'000'000'001}};
    QTest::newRow("unit price 10^15+1") << r << qint64(-1) << int(InvoiceSaveOutcome::AmountTooLarge);
    r = invoice(5);
    // Each line is 6 x 10^14, within the limit, but their sum of 1.2 x 10^15 is above it.
    r.items = {{1, QStringLiteral("7"), 1, 600'000'000'000'000}, {2, QStringLiteral("8"), 1, 600'000'000'000'000}};
    QTest::newRow("lines within, their sum above 10^15") << r << qint64(-1) << int(InvoiceSaveOutcome::AmountTooLarge);
    r = invoice(5);
    r.items = {{1, QStringLiteral("7"), 1, 1'000'000'000'000'000}};
    for (int i = 2; i <= 10; ++i)
        r.items.append({i, QStringLiteral("7"), 1000, 1'000'000'000'000'000});
    QTest::newRow("line totals whose sum passes 2^63") << r << qint64(-1) << int(InvoiceSaveOutcome::AmountTooLarge);
    r = invoice(5);
    r.cheques[0].amount = 1'000'000'000'000'001;
    QTest::newRow("cheque 10^15+1") << r << qint64(-1) << int(InvoiceSaveOutcome::AmountTooLarge);
    r = invoice(1);
    // refusals() stores invoices 1 to 4 first, so a new invoice numbered 1 collides, and so does
    // invoice 2 renumbered to 1.
    QTest::newRow("new invoice on a stored number") << r << qint64(-1) << int(InvoiceSaveOutcome::NumberTaken);
    QTest::newRow("edit renumbered onto another invoice") << r << qint64(2) << int(InvoiceSaveOutcome::NumberTaken);
    r = invoice(3);
    // refusals() flags invoice 3 as installmented. Both an edit that keeps its number and one that
    // moves it to 6 are refused.
    QTest::newRow("edit of an installmented invoice") << r << qint64(3) << int(InvoiceSaveOutcome::Installmented);
    r = invoice(6);
    QTest::newRow("renumbering an installmented invoice") << r << qint64(3) << int(InvoiceSaveOutcome::Installmented);
    r = invoice(4);
    // Invoice 4 has only the schedule row added by addScheduleRow, without the flag.
    QTest::newRow("edit of an invoice with a schedule") << r << qint64(4) << int(InvoiceSaveOutcome::Installmented);
}

void TestInvoiceStore::refusals()
{
    QFETCH(InvoiceRecord, record);
    QFETCH(qint64, opened);
    QFETCH(int, outcome);
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    addCustomer(env.db(), kOtherCode, "حسن", "کریمی", QStringLiteral("SPONSOR"));
    InvoiceStore store(env.db());
    for (qint64 n : {1, 2, 3, 4})
        QVERIFY(store.save(invoice(n), std::nullopt).saved());
    Sql::run(env.db(), "UPDATE InvoiceList SET INVL_Installmented = 'TRUE' WHERE INVL_No = 3");
    addScheduleRow(env.db(), 4);
    const QStringList before = invoiceTables(env.db());

    // Maps the -1 marker to nullopt, which means a new invoice.
    const InvoiceSaveResult result = store.save(record, opened < 0 ? std::nullopt : std::optional<qint64>(opened));
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY(!result.message.isEmpty());
    // Every refusal must also carry a message and leave all five tables exactly as they were.
    QCOMPARE(invoiceTables(env.db()), before);
}

// Checks that the limits are inclusive: 0, 1 and 120 installments, and amounts of exactly 10^15,
// all save and reload unchanged.
void TestInvoiceStore::boundsAccepted_data()
{
    QTest::addColumn<int>("installments");
    QTest::addColumn<qint64>("amount"); // the prepayment, the installment, one line's price and the total
    QTest::newRow("0 installments") << 0 << qint64(1000);
    QTest::newRow("1 installment") << 1 << qint64(1000);
    QTest::newRow("120 installments") << 120 << qint64(1000);
    QTest::newRow("amounts of 10^15") << 12 << qint64(1'000'000'000'000'000);
}

void TestInvoiceStore::boundsAccepted()
{
    QFETCH(int, installments);
    QFETCH(qint64, amount);
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    InvoiceRecord r = invoice(5);
    r.installmentCount = installments;
    r.prepayment = r.installmentFee = amount;
    r.items = {{1, QStringLiteral("7"), 1, amount}};
    r.total = amount;
    r.cheques[0].amount = amount;
    InvoiceStore store(env.db());
    const InvoiceSaveResult result = store.save(r, std::nullopt);
    QVERIFY2(result.saved(), qPrintable(result.message));
    const std::optional<InvoiceRecord> back = store.load(5);
    QVERIFY(back);
    QCOMPARE(back->installmentCount, installments);
    QCOMPARE(back->installmentFee, amount);
    QCOMPARE(back->total, amount);
}

// Two stores on one connection stand in for two windows. Each proposes 1 because proposeNumber
// reads the table, and nothing is reserved.
void TestInvoiceStore::sameNewNumberFromTwoWindowsIsStoredOnce()
{
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    InvoiceStore first(env.db()), second(env.db());
    // Both windows were opened on an empty table and proposed 1.
    QCOMPARE(first.proposeNumber(), qint64(1));
    QCOMPARE(second.proposeNumber(), qint64(1));
    InvoiceRecord a = invoice(1);
    InvoiceRecord b = invoice(1);
    b.items = {{1, QStringLiteral("4"), 1, 70000}};
    QVERIFY(first.save(a, std::nullopt).saved());
    const QStringList afterFirst = invoiceTables(env.db());
    // The second save of the same new number is refused; it does not overwrite or merge with the
    // first invoice.
    const InvoiceSaveResult again = second.save(b, std::nullopt);
    QCOMPARE(again.outcome, InvoiceSaveOutcome::NumberTaken);
    // The refusal message names the number that is taken.
    QVERIFY(again.message.contains(QLatin1String("1")));
    QCOMPARE(invoiceTables(env.db()), afterFirst);
}

// Saving the same edit twice replaces the invoice's child rows instead of appending to them: one
// header, one item, one file and one cheque, since the zero cheque is still dropped.
void TestInvoiceStore::editSavedTwiceReplacesRows()
{
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    InvoiceStore store(env.db());
    QVERIFY(store.save(invoice(5), std::nullopt).saved());
    // The same invoice open in two edit windows, each saved.
    InvoiceRecord edited = invoice(5);
    edited.items.removeLast();
    edited.files.removeFirst();
    edited.files[0].id = 1;
    QVERIFY(store.save(edited, 5).saved());
    QVERIFY(store.save(edited, 5).saved());
    QCOMPARE(TableRows::query(env.db(), "SELECT COUNT(*) FROM InvoiceList"), QStringList{"1"});
    QCOMPARE(TableRows::query(env.db(), "SELECT INVD_Row FROM InvoiceData ORDER BY rowid"), QStringList{"1"});
    QCOMPARE(TableRows::query(env.db(), "SELECT FILE_ID, FILE_Name FROM Files"), QStringList{"1|b.jpg"});
    QCOMPARE(TableRows::query(env.db(), "SELECT COUNT(*) FROM Cheques"), QStringList{"1"});
}

// Saving invoice(9) with opened = 5 moves the header and every child row to number 9. Files link
// the invoice through FILE_CUST_Code.
void TestInvoiceStore::renumberedEditMovesTheInvoice()
{
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    InvoiceStore store(env.db());
    QVERIFY(store.save(invoice(5), std::nullopt).saved());
    QVERIFY(store.save(invoice(9), 5).saved());
    QVERIFY(!store.load(5));
    QCOMPARE(TableRows::query(env.db(), "SELECT DISTINCT INVD_INVL_No FROM InvoiceData UNION ALL "
                                        "SELECT DISTINCT CHEQ_INVL_No FROM Cheques UNION ALL "
                                        "SELECT DISTINCT FILE_CUST_Code FROM Files"),
             (QStringList{"9", "9", "9"}));
}

// Each row tells FailingWrite when (before an insert or a delete), on which table and under which
// condition one write fails during a save.
void TestInvoiceStore::failureMidSaveStoresNothing_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("newInvoiceFails"); // a new number has no old rows to delete
    QTest::newRow("header") << "BEFORE INSERT" << "InvoiceList" << "" << true;
    QTest::newRow("second item") << "BEFORE INSERT" << "InvoiceData" << "NEW.INVD_Row = 3" << true;
    QTest::newRow("cheque") << "BEFORE INSERT" << "Cheques" << "" << true;
    QTest::newRow("last file") << "BEFORE INSERT" << "Files" << "NEW.FILE_ID = 2" << true;
    // A failure on deleting old files can only happen when an edit replaces existing rows, hence
    // the false in the last column.
    QTest::newRow("removing the old files") << "BEFORE DELETE" << "Files" << "" << false;
}

// A failing write must surface as a DbError with a user message, and the whole save must roll
// back, leaving the snapshot equal to the one before.
void TestInvoiceStore::failureMidSaveStoresNothing()
{
    QFETCH(QString, when);
    QFETCH(QString, table);
    QFETCH(QString, condition);
    QFETCH(bool, newInvoiceFails);
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    InvoiceStore store(env.db());
    InvoiceRecord stored = invoice(5);
    stored.items = {{1, QStringLiteral("2"), 1, 1000}};
    stored.files = {{1, QStringLiteral("old.jpg"), QStringLiteral("/old.jpg")}};
    QVERIFY(store.save(stored, std::nullopt).saved());
    const QStringList before = invoiceTables(env.db());
    FailingWrite failing(env.db(), when, table, condition);

    // An edit of invoice 5 and a new invoice 6: neither leaves a trace.
    for (const auto &[record, opened] : {std::pair{invoice(5), std::optional<qint64>(5)},
                                         std::pair{invoice(6), std::optional<qint64>()}}) {
        // In the delete-only case, the new invoice 6 is skipped because it has no old rows to
        // delete.
        if (!opened && !newInvoiceFails)
            continue;
        bool thrown = false;
        try {
            store.save(record, opened);
        } catch (const DbError &e) {
            thrown = true;
            QVERIFY(!e.userMessage().isEmpty());
        }
        QVERIFY(thrown);
        QCOMPARE(invoiceTables(env.db()), before);
    }
    // Removes the failure first, so that the final save shows the earlier rollback left the
    // connection usable.
    failing.remove();
    QVERIFY(store.save(invoice(6), std::nullopt).saved()); // the connection is usable again
}

// Roles 1 and 2 are refused. Invoice 2 gets the installmented flag, invoice 3 gets only a schedule
// row, and invoice 4 is never saved.
void TestInvoiceStore::deleteRules_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("outcome");
    QTest::newRow("administrator") << qint64(1) << 0 << int(InvoiceDeleteOutcome::Deleted);
    QTest::newRow("sales manager") << qint64(1) << 1 << int(InvoiceDeleteOutcome::NotAdministrator);
    QTest::newRow("user") << qint64(1) << 2 << int(InvoiceDeleteOutcome::NotAdministrator);
    QTest::newRow("installmented") << qint64(2) << 0 << int(InvoiceDeleteOutcome::Installmented);
    QTest::newRow("schedule rows without the flag") << qint64(3) << 0 << int(InvoiceDeleteOutcome::Installmented);
    QTest::newRow("not stored") << qint64(4) << 0 << int(InvoiceDeleteOutcome::NotFound);
}

void TestInvoiceStore::deleteRules()
{
    QFETCH(qint64, number);
    QFETCH(int, role);
    QFETCH(int, outcome);
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    InvoiceStore store(env.db());
    for (qint64 n : {1, 2, 3})
        QVERIFY(store.save(invoice(n), std::nullopt).saved());
    Sql::run(env.db(), "UPDATE InvoiceList SET INVL_Installmented = 'TRUE' WHERE INVL_No = 2");
    addScheduleRow(env.db(), 3);
    const QStringList before = invoiceTables(env.db());

    // checkDelete reports the same outcome as remove without changing any table.
    QCOMPARE(int(store.checkDelete(number, role)), outcome);
    QCOMPARE(invoiceTables(env.db()), before);
    QCOMPARE(int(store.remove(number, role)), outcome);
    // The message is empty only for Deleted; every refusal has text.
    QCOMPARE(InvoiceStore::message(InvoiceDeleteOutcome(outcome)).isEmpty(), outcome == int(InvoiceDeleteOutcome::Deleted));
    if (outcome != int(InvoiceDeleteOutcome::Deleted)) {
        QCOMPARE(invoiceTables(env.db()), before);
        return;
    }
    // Header and items go; the cheques and files stay until an invoice of that number is saved again.
    QVERIFY(!store.load(1));
    QCOMPARE(TableRows::query(env.db(), "SELECT COUNT(*) FROM InvoiceData WHERE INVD_INVL_No = 1"), QStringList{"0"});
    QCOMPARE(TableRows::query(env.db(), "SELECT COUNT(*) FROM Cheques WHERE CHEQ_INVL_No = 1"), QStringList{"1"});
    QCOMPARE(TableRows::query(env.db(), "SELECT COUNT(*) FROM Files WHERE FILE_CUST_Code = 1"), QStringList{"2"});
    // Saving a new invoice 1 with no cheques or files clears the cheques and files left behind by
    // the deleted one.
    InvoiceRecord fresh = invoice(1);
    fresh.cheques.clear();
    fresh.files.clear();
    QVERIFY(store.save(fresh, std::nullopt).saved());
    QCOMPARE(TableRows::query(env.db(), "SELECT COUNT(*) FROM Cheques WHERE CHEQ_INVL_No = 1"), QStringList{"0"});
    QCOMPARE(TableRows::query(env.db(), "SELECT COUNT(*) FROM Files WHERE FILE_CUST_Code = 1"), QStringList{"0"});
}

// amountText groups thousands with commas and accepts qint64, int, numeric text and doubles,
// rounding 1500.6 to 1501. The qint64 extremes format without overflow, and null or empty text
// gives an empty string.
void TestInvoiceStore::amountsShownGrouped_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << QVariant(qint64(0)) << "0";
    QTest::newRow("three digits") << QVariant(qint64(999)) << "999";
    QTest::newRow("four digits") << QVariant(qint64(1000)) << "1,000";
    QTest::newRow("millions") << QVariant(qint64(1234567)) << "1,234,567";
    QTest::newRow("negative") << QVariant(qint64(-1234)) << "-1,234";
    QTest::newRow("smallest") << QVariant(std::numeric_limits<qint64>::min()) << "-9,223,372,036,854,775,808";
    QTest::newRow("largest") << QVariant(std::numeric_limits<qint64>::max()) << "9,223,372,036,854,775,807";
    QTest::newRow("int") << QVariant(int(25000)) << "25,000";
    QTest::newRow("text of an older file") << QVariant(QStringLiteral("2500000")) << "2,500,000";
    QTest::newRow("fraction rounded") << QVariant(1500.6) << "1,501";
    QTest::newRow("empty text") << QVariant(QString()) << "";
    QTest::newRow("null") << QVariant() << "";
}

void TestInvoiceStore::amountsShownGrouped()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QCOMPARE(InvoiceListStore::amountText(stored), shown);
}

// The list joins each invoice to its CUSTOMER row. A SPONSOR row with the same code does not
// duplicate the invoice, and invoice 5, whose customer row is missing, is left out.
void TestInvoiceStore::listShowsInvoicesWithTheirCustomer()
{
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    addCustomer(env.db(), kOtherCode, "حسن", "کریمی");
    // The same code also stored for a guarantor: the invoice is still listed once.
    addCustomer(env.db(), kCode, "ضامن", "دیگر", QStringLiteral("SPONSOR"));
    InvoiceStore store(env.db());
    InvoiceRecord r = invoice(10);
    r.remaining = 1234567;
    QVERIFY(store.save(r, std::nullopt).saved());
    QVERIFY(store.save(invoice(2, kOtherCode), std::nullopt).saved());
    QVERIFY(store.save(invoice(7), std::nullopt).saved());
    Sql::run(env.db(), "UPDATE InvoiceList SET INVL_Installmented = 'TRUE' WHERE INVL_No = 7");
    // An invoice whose customer row is gone is not listed.
    Sql::run(env.db(), "INSERT INTO InvoiceList (INVL_No, INVL_CUST_Code) VALUES (5, 999)");

    // rowCount is read only after countRows has run on the freshly opened model.
    std::unique_ptr<KeyedTableModel> model(InvoiceListStore(env.db()).openList());
    model->countRows();
    QCOMPARE(model->rowCount(), 3);
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < InvoiceListStore::FieldCount; ++c)
            cells << model->text(row, c);
        rows << cells.join(QLatin1Char('|'));
    }
    // Rows come in numeric order (2, 7, 10), the code is padded with zeros, amounts are grouped,
    // and the remaining column is empty where it was stored as NULL.
    QCOMPARE(rows, (QStringList{
                       "2|1403/05/10|1234567891|حسن کریمی|340,000|100,000||6|90,000|5|FALSE",
                       "7|1403/05/10|0012345679|رضا احمدی|340,000|100,000||6|90,000|5|TRUE",
                       "10|1403/05/10|0012345679|رضا احمدی|340,000|100,000|1,234,567|6|90,000|5|FALSE",
                   }));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("شماره فاکتور"));
    // The installmented flag is shown but cannot be searched.
    QVERIFY(!model->searchFields().contains(InvoiceListStore::Installmented));

    // Deleting the last invoice leaves one empty row.
    for (qint64 n : {2, 7, 10})
        Sql::run(env.db(), "DELETE FROM InvoiceList WHERE INVL_No = ?", {n});
    // After reload, an empty list still shows one row; isEmptyList tells that placeholder row from
    // a real one.
    model->reload();
    model->countRows();
    QVERIFY(model->isEmptyList());
    QCOMPARE(model->rowCount(), 1);
}

void TestInvoiceStore::listSearch()
{
    TestEnvironment env;
    addCustomer(env.db(), kCode, "رضا", "احمدی");
    addCustomer(env.db(), kOtherCode, "حسن", "کریمی");
    InvoiceStore store(env.db());
    for (qint64 n : {1, 2, 3})
        QVERIFY(store.save(invoice(n, n == 2 ? kOtherCode : kCode), std::nullopt).saved());
    const QList<int> fields = {InvoiceListStore::Number, InvoiceListStore::CustomerCode, InvoiceListStore::CustomerName};
    auto numbers = [&](const QString &text) {
        QStringList found;
        // search returns list positions; sortValue holds each match's invoice number.
        for (const ListPosition &p : InvoiceListStore::search(env.db(), text, false, fields))
            found << p.sortValue.toString();
        return found;
    };
    QCOMPARE(numbers(QStringLiteral("کریمی")), QStringList{"2"});
    // The code is matched as shown, zeros included, so 00123 finds invoices 1 and 3 but not
    // invoice 2 of the other customer.
    QCOMPARE(numbers(QStringLiteral("00123")), (QStringList{"1", "3"})); // the code as shown, zeros included
    // A quote and % in the search text match nothing, so they are taken literally and not as SQL
    // or LIKE syntax.
    QCOMPARE(numbers(QStringLiteral("x'%")), QStringList{});
}

// Checks that SQLite answers the list's first page from indexes. It is skipped on the server,
// whose plan output differs.
void TestInvoiceStore::listReadsThroughTheNumberIndex()
{
    if (TestEnvironment::onServer())
        QSKIP("the plan read here is SQLite's (EXPLAIN QUERY PLAN); the server plans its own way");
    TestEnvironment env;
    const KeysetList list = InvoiceListStore::keyset();
    // Rebuilds the list's page query from the keyset parts, ordered by sort column then key
    // column, with a page of 50 rows.
    const QString statement = QStringLiteral("EXPLAIN QUERY PLAN SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %2, %1 LIMIT 50")
                                  .arg(list.keyColumn, list.sortColumn, list.base, list.filter);
    QSqlQuery q = Sql::prepare(env.db(), statement, {list.filterValues.value(0)});
    Sql::exec(q);
    QStringList plan;
    while (q.next())
        plan << q.value(3).toString();
    const QString joined = plan.join(QLatin1String("; "));
    // Walks the number index in order (no sort of the whole table) and finds each customer by index.
    QVERIFY2(joined.contains(QLatin1String("UX_InvoiceList_No")), qPrintable(joined));
    // A TEMP B-TREE step would mean the ORDER BY sorts the whole table instead of reading the
    // index in order.
    QVERIFY2(!joined.contains(QLatin1String("TEMP B-TREE")), qPrintable(joined));
    QVERIFY2(joined.contains(QLatin1String("IX_Customers_Type_Code")), qPrintable(joined));
}

// QTEST_MAIN generates main(), and the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestInvoiceStore)
#include "tst_invoicestore.moc"
