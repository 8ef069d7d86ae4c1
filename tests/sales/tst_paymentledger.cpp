/*
 * Tests for PaymentLedger against a fresh database. Each test builds invoice 40 with addSchedule,
 * sets a delay formula and collection rules, and usually pays the prepayment first so that row 1
 * is the first open installment. The test then calls account, pay, payoff, reverse or record and
 * compares the Installments, Payments, PaymentAllocations and AuditLog tables as text rows.
 * Refusals are checked by showing that those tables are unchanged. The last tests cover upgrading
 * a first-schema SQLite file and parsing typed amounts with AmountInput.
 */
#include "TableRows.h"
#include "TestEnvironment.h"
#include "../data/Version1File.h"
#include "common/AmountInput.h"
#include "common/JalaliDate.h"
#include "data/AppFolders.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "sales/CollectionRules.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"

#include <QtTest>

// Registers PaymentRequest with Qt's metatype system so it can be used as a QTest data column in
// refusalsStoreNothing_data.
Q_DECLARE_METATYPE(PaymentRequest)

namespace {
// The customer code as requests carry it, with leading zeros. addSchedule stores the same customer
// as the integer 12345679.
const QString kCode = QStringLiteral("0012345679");
const QString kUnpaid = QStringLiteral("پرداخت نشده");
const QString kPaid = QStringLiteral("پرداخت شد");

// Parses Latin-digit Jalali text such as "1403/05/22" into a QDate through JalaliDate.
QDate jalali(const char *text) { return JalaliDate::fromText(QString::fromLatin1(text)); }

// A customer and invoice 40: the prepayment (row 0, `prepayment`) due 1403/04/10, then `count`
// installments of `fee` due on the 10th of the following months, stored out of row order.
void addSchedule(const QSqlDatabase &db, qint64 prepayment = 2000000, int count = 3, qint64 fee = 1500000)
{
    // The invoice's rows name this customer through INSM_CUST_Code.
    Sql::run(db,
             "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Type) "
             "VALUES (12345679, 'رضا', 'احمدی', '021-1', '0912', 'CUSTOMER')");
    // Row numbers run from count down to 0, so the rows are inserted in reverse order. Any code
    // that assumes table order equals row order would fail here.
    QList<int> rows;
    for (int r = count; r >= 0; --r)
        rows << r;
    // IDs rise while rows fall. With count 3, row 3 gets ID 1 and row 0 gets ID 4.
    int id = 1;
    for (int row : rows)
        Sql::run(db,
                 "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Date, INSM_Fee, INSM_TDate, INSM_Status, INSM_Pay_Date, "
                 "INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, INSM_Pay_Time, INSM_Tracking_Code, INSM_Pay_Mode, "
                 "INSM_Pay_Description, INSM_INVL_No, INSM_CUST_Code) "
                 "VALUES (?, ?, '1403/04/10', ?, ?, ?, '', '0', '0', '0', '', '', '', '', 40, 12345679)",
                 {id++, row, row == 0 ? prepayment : fee, JalaliDate::compose(1403, 4 + row, 10), kUnpaid});
}

// Keeps exactly one Settings row. An empty formula is stored as empty text, which the "no formula"
// case expects to charge no delay.
void setDelayFormula(const QSqlDatabase &db, const QString &formula)
{
    // Without this delete, a second insert would leave two Settings rows.
    Sql::run(db, "DELETE FROM Settings");
    Sql::run(db, "INSERT INTO Settings (SET_Co_Name, SET_Delay) VALUES ('فروشگاه', ?)", {formula});
}

// Paid rows are made by paying them through the ledger, as the shop would.
void payPrepayment(PaymentLedger &ledger)
{
    PaymentRequest r;
    r.invoiceNo = 40;
    r.customerCode = kCode;
    r.payDate = jalali("1403/04/10");
    r.payTime = QTime(9, 0);
    r.amount = 2000000;
    // The prepayment is exactly 2,000,000, paid on its own due date, so it accrues no delay. Row 0
    // closes and row 1 becomes the first open row.
    r.payMode = InstallmentPayment::payModes().first();
    QVERIFY(ledger.pay(r).stored());
}

// Builds a payment on invoice 40 for the given date and amount. Callers change single fields to
// build refusal cases.
PaymentRequest request(const char *date, qint64 amount)
{
    PaymentRequest r;
    r.invoiceNo = 40;
    r.customerCode = kCode;
    r.payDate = jalali(date);
    r.payTime = QTime(14, 5, 9);
    r.amount = amount;
    // Uses the third entry, so payModes() must list at least three modes.
    r.payMode = InstallmentPayment::payModes().at(2);
    // The apostrophe goes through to storage, and receiptRecord expects it back unchanged.
    r.trackingCode = QStringLiteral("TR'1");
    r.description = QStringLiteral("شرح");
    r.user = QStringLiteral("admin");
    return r;
}

// Snapshot of the whole schedule in row order, compared before and after to show a call changed
// nothing.
QStringList schedule(const QSqlDatabase &db) { return TableRows::query(db, "SELECT * FROM Installments ORDER BY INSM_Row"); }
// Payments followed by their allocations, each in a fixed order, so two snapshots compare equal
// only when the ledger is unchanged.
QStringList ledgerRows(const QSqlDatabase &db)
{
    return TableRows::query(db, "SELECT * FROM Payments ORDER BY PAY_No") +
           TableRows::query(db, "SELECT * FROM PaymentAllocations ORDER BY PAYA_PAY_No, PAYA_INSM_Row");
}
// Reads one column of one row of invoice 40 as text. The column name is spliced into the SQL and
// the row number is bound.
QString rowField(const QSqlDatabase &db, int row, const char *column)
{
    return Sql::text(Sql::scalar(db, QStringLiteral("SELECT %1 FROM Installments WHERE INSM_INVL_No = 40 AND INSM_Row = ?")
                                         .arg(QLatin1String(column)),
                                 {row}));
}
} // namespace

class TestPaymentLedger : public QObject
{
    Q_OBJECT
private slots:
    void delayCountsFromTheDueDate_data();
    void delayCountsFromTheDueDate();
    void allocation_data();
    void allocation();
    void partialPaymentLeavesTheRestOwed();
    void refusalsStoreNothing_data();
    void refusalsStoreNothing();
    void changedSinceShownIsRefused();
    void shownAccountPaysAsReadAgain_data();
    void shownAccountPaysAsReadAgain();
    void payReversePayAgain();
    void reversalRules();
    void payoffClosesTheInvoice();
    void receiptRecord();
    void olderFileCarriesItsPayments();
    void amountInput_data();
    void amountInput();
};

void TestPaymentLedger::delayCountsFromTheDueDate_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("grace");
    QTest::addColumn<QString>("cap");
    QTest::addColumn<QString>("payDate");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<qint64>("fee");
    // Delay equals days late times the installment fee times 0.001. For 1,500,000 this is 1,500
    // per day.
    const QString f = QStringLiteral("[DLYDAY]*[INSMFEE]*0.001");
    // Installment 1 of 1,500,000 falls due on 1403/05/10.
    QTest::newRow("on the last day of grace") << f << 3 << QString() << "1403/05/13" << qint64(3) << qint64(0);
    // One day past a grace of 3 charges all 4 days from the due date, not just the day past grace:
    // 4 × 1,500 = 6,000.
    QTest::newRow("a day past grace counts every day") << f << 3 << QString() << "1403/05/14" << qint64(4) << qint64(6000);
    QTest::newRow("early") << f << 3 << QString() << "1403/05/09" << qint64(0) << qint64(0);
    QTest::newRow("on the due date") << f << 0 << QString() << "1403/05/10" << qint64(0) << qint64(0);
    // 1403 is a leap year: 366 days to 1404/05/10.
    QTest::newRow("a year late, capped") << f << 3 << "[INSMFEE]*0.1" << "1404/05/10" << qint64(366) << qint64(150000);
    QTest::newRow("a year late, no cap") << f << 3 << QString() << "1404/05/10" << qint64(366) << qint64(549000);
    QTest::newRow("no formula") << QString() << 0 << QString() << "1404/05/10" << qint64(366) << qint64(0);
    // 12 × 1,500,000 × 0.0009 = 16,200, which the expected value shows rounded up to 17,000.
    QTest::newRow("12 days rounds up to thousands") << "[DLYDAY]*[INSMFEE]*0.0009" << 0 << QString() << "1403/05/22"
                                                   << qint64(12) << qint64(17000);
}

void TestPaymentLedger::delayCountsFromTheDueDate()
{
    QFETCH(QString, formula);
    QFETCH(int, grace);
    QFETCH(QString, cap);
    QFETCH(QString, payDate);
    QFETCH(qint64, days);
    QFETCH(qint64, fee);
    TestEnvironment env;
    addSchedule(env.db());
    setDelayFormula(env.db(), formula);
    // Loads the rules that match the formula just stored, overrides grace and cap, and saves them
    // before the ledger is built, so the ledger reads these options.
    CollectionRules rules = CollectionRules::load(env.db());
    rules.graceDays = grace;
    rules.capFormula = cap;
    rules.saveOptions(env.db());

    PaymentLedger ledger(env.db());
    // After the prepayment, row 1 is expected as the first row of the account.
    payPrepayment(ledger);
    // The account is worked out as of the pay date. Days late and delay due are checked against
    // that date.
    const std::optional<InvoiceAccount> acc = ledger.account(40, kCode, JalaliDate::fromText(payDate));
    QVERIFY(acc);
    QCOMPARE(acc->rows.first().row, 1);
    QCOMPARE(acc->rows.first().daysLate, days);
    QCOMPARE(acc->rows.first().delayDue, fee);
    // Paid in full on that day: the fee is what the row records.
    const PaymentOutcome out = ledger.pay(request(qPrintable(payDate), 1500000 + fee));
    // On a refusal, the reason text becomes the failure message.
    QVERIFY2(out.stored(), qPrintable(out.refusal));
    QCOMPARE(rowField(env.db(), 1, "INSM_Status"), kPaid);
    QCOMPARE(rowField(env.db(), 1, "INSM_Delay_Fee"), QString::number(fee));
    QCOMPARE(rowField(env.db(), 1, "INSM_Delay_Day"), QString::number(days));
    QCOMPARE(rowField(env.db(), 1, "INSM_Payed_Fee"), QString::number(1500000 + fee));
}

void TestPaymentLedger::allocation_data()
{
    QTest::addColumn<bool>("feeLast");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QList<qint64>>("leftAfter"); // rows 1 to 3
    QTest::addColumn<QList<qint64>>("toDelay");
    // Row 1 is 12 days late on 1403/05/22 (fee 18,000); rows 2 and 3 are not yet due.
    QTest::newRow("fee first, two rows and part of a third")
        << false << qint64(3100000) << QList<qint64>{0, 0, 1418000} << QList<qint64>{18000, 0, 0};
    // Fee-last gives the same result here because 3,100,000 covers row 1's fee and its installment
    // either way.
    QTest::newRow("fee last, same amount") << true << qint64(3100000) << QList<qint64>{0, 0, 1418000}
                                           << QList<qint64>{18000, 0, 0};
    // With the fee taken first, all 10,000 goes to the 18,000 fee. Row 1 still owes 1,500,000 +
    // 18,000 − 10,000 = 1,508,000.
    QTest::newRow("fee first, less than the fee") << false << qint64(10000) << QList<qint64>{1508000, 1500000, 1500000}
                                                  << QList<qint64>{10000, 0, 0};
    // With the fee last, 1,500,000 covers only the installment. The 18,000 fee stays owed, so the
    // row stays unpaid with no delay fee recorded.
    QTest::newRow("fee last, the installment only") << true << qint64(1500000) << QList<qint64>{18000, 1500000, 1500000}
                                                    << QList<qint64>{0, 0, 0};
    // The whole debt: 18,000 + 3 × 1,500,000 = 4,518,000.
    QTest::newRow("everything") << false << qint64(4518000) << QList<qint64>{0, 0, 0} << QList<qint64>{18000, 0, 0};
}

void TestPaymentLedger::allocation()
{
    QFETCH(bool, feeLast);
    QFETCH(qint64, amount);
    QFETCH(QList<qint64>, leftAfter);
    QFETCH(QList<qint64>, toDelay);
    TestEnvironment env;
    addSchedule(env.db());
    setDelayFormula(env.db(), QStringLiteral("[DLYDAY]*[INSMFEE]*0.001"));
    CollectionRules rules = CollectionRules::load(env.db());
    rules.feeLast = feeLast;
    rules.saveOptions(env.db());
    PaymentLedger ledger(env.db());
    payPrepayment(ledger);

    const PaymentOutcome out = ledger.pay(request("1403/05/22", amount));
    QVERIFY2(out.stored(), qPrintable(out.refusal));
    // The allocation lines in the outcome must add up to the amount paid. The stored allocations
    // are then checked the same way.
    qint64 sum = 0;
    for (const AllocationLine &l : out.lines)
        sum += l.total();
    QCOMPARE(sum, amount);
    QCOMPARE(Sql::scalar(env.db(), "SELECT SUM(PAYA_Installment + PAYA_Delay_Fee) FROM PaymentAllocations WHERE PAYA_PAY_No = ?",
                         {out.receiptNo}).toLongLong(),
             amount);
    // Exactly one payment carries this amount. The prepayment's 2,000,000 differs from every
    // amount in the table.
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Payments WHERE PAY_Amount = ?", {amount}).toInt(), 1);

    const std::optional<InvoiceAccount> acc = ledger.account(40, kCode, jalali("1403/05/22"));
    for (int row = 1; row <= 3; ++row) {
        // A row with nothing left must read as paid. A row with something left must read as unpaid
        // and show that remainder in the account.
        const qint64 left = leftAfter.at(row - 1);
        QCOMPARE(rowField(env.db(), row, "INSM_Status"), left == 0 ? kPaid : kUnpaid);
        if (left > 0) {
            QVERIFY(acc);
            // The account may not list every row (paid rows), so the row is looked up by number
            // rather than by position.
            const auto it = std::find_if(acc->rows.cbegin(), acc->rows.cend(), [&](const LedgerRow &r) { return r.row == row; });
            QVERIFY(it != acc->rows.cend());
            QCOMPARE(it->left(), left);
        }
        QCOMPARE(rowField(env.db(), row, "INSM_Delay_Fee"), QString::number(toDelay.at(row - 1)));
    }
}

void TestPaymentLedger::partialPaymentLeavesTheRestOwed()
{
    TestEnvironment env;
    addSchedule(env.db());
    setDelayFormula(env.db(), QStringLiteral("[DLYDAY]*[INSMFEE]*0.001"));
    PaymentLedger ledger(env.db());
    payPrepayment(ledger);
    // 31 days late: 1,500,000 + 47,000 payable, 750,000 paid.
    const std::optional<InvoiceAccount> before = ledger.account(40, kCode, jalali("1403/06/10"));
    QVERIFY(before);
    // 31 days from 1403/05/10 to 1403/06/10 gives 31 × 1,500 = 46,500, which is expected as
    // 47,000.
    QCOMPARE(before->rows.first().left(), qint64(1547000));
    QCOMPARE(before->dueLeft, qint64(1547000 + 1500000)); // row 2 falls due that day too
    QVERIFY(ledger.pay(request("1403/06/10", 750000)).stored());
    QCOMPARE(rowField(env.db(), 1, "INSM_Status"), kUnpaid);
    QCOMPARE(rowField(env.db(), 1, "INSM_Payed_Fee"), QStringLiteral("750000"));

    // The next opening offers the same row with what is left of it.
    std::optional<InvoiceAccount> acc = ledger.account(40, kCode, jalali("1403/06/10"));
    QVERIFY(acc);
    QCOMPARE(acc->rows.first().row, 1);
    // 1,547,000 − 750,000 = 797,000. The partial payment is subtracted from the row's total, fee
    // included.
    QCOMPARE(acc->rows.first().left(), qint64(797000));
    // Later the delay has grown on the installment still owed; paying it all closes the row.
    acc = ledger.account(40, kCode, jalali("1403/06/20"));
    // 41 days by 1403/06/20 gives 41 × 1,500 = 61,500, which is expected as 62,000. The delay
    // keeps growing while the row is open.
    QCOMPARE(acc->rows.first().delayDue, qint64(62000));
    // The 750,000 already paid still counts, so 812,000 is left.
    QCOMPARE(acc->rows.first().left(), qint64(1562000 - 750000));
    QVERIFY(ledger.pay(request("1403/06/20", 812000)).stored());
    QCOMPARE(rowField(env.db(), 1, "INSM_Status"), kPaid);
    QCOMPARE(rowField(env.db(), 1, "INSM_Delay_Fee"), QStringLiteral("62000"));
    QCOMPARE(rowField(env.db(), 1, "INSM_Payed_Fee"), QStringLiteral("1562000"));
    QCOMPARE(ledger.account(40, kCode, jalali("1403/06/20"))->rows.first().row, 2);
}

void TestPaymentLedger::refusalsStoreNothing_data()
{
    QTest::addColumn<PaymentRequest>("r");
    QTest::newRow("nothing") << request("1403/04/10", 0);
    QTest::newRow("negative") << request("1403/04/10", -5);
    // The invoice owes 2,000,000 + 3 × 1,500,000 = 6,500,000, so one more is refused.
    QTest::newRow("more than the invoice owes") << request("1403/04/10", 6500001);
    // The largest qint64 must be refused without overflowing any sum the ledger forms.
    QTest::newRow("beyond any amount") << request("1403/04/10", std::numeric_limits<qint64>::max());
    PaymentRequest mode = request("1403/04/10", 1000);
    mode.payMode = QStringLiteral("بیت کوین");
    QTest::newRow("unknown pay mode") << mode;
    PaymentRequest date = request("1403/04/10", 1000);
    date.payDate = QDate();
    QTest::newRow("no date") << date;
    PaymentRequest other = request("1403/04/10", 1000);
    other.invoiceNo = 41;
    // Invoice 41 has no Installments rows.
    QTest::newRow("invoice without schedule") << other;
}

void TestPaymentLedger::refusalsStoreNothing()
{
    QFETCH(PaymentRequest, r);
    TestEnvironment env;
    addSchedule(env.db());
    const QStringList before = schedule(env.db());
    const PaymentOutcome out = PaymentLedger(env.db()).pay(r);
    // A refusal must store nothing: no stored outcome, a reason given, and no change to the
    // schedule, the ledger or the audit log.
    QVERIFY(!out.stored());
    QVERIFY(!out.refusal.isEmpty());
    QCOMPARE(schedule(env.db()), before);
    QCOMPARE(ledgerRows(env.db()), QStringList());
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM AuditLog").toInt(), 0);
}

void TestPaymentLedger::changedSinceShownIsRefused()
{
    TestEnvironment env;
    addSchedule(env.db());
    PaymentLedger ledger(env.db());
    // The stamp is taken before any payment, from a ledger object that is reused later.
    const QString shown = ledger.account(40, kCode, jalali("1403/04/10"))->stamp;
    // Another window pays meanwhile.
    QVERIFY(PaymentLedger(env.db()).pay(request("1403/04/10", 2000000)).stored());
    const QStringList before = ledgerRows(env.db());
    PaymentRequest r = request("1403/04/10", 2000000);
    r.expectedStamp = shown;
    const PaymentOutcome out = ledger.pay(r);
    QVERIFY(!out.stored());
    // A changed stamp is reported through the stale flag, and nothing is added to the ledger.
    QVERIFY(out.stale);
    QCOMPARE(ledgerRows(env.db()), before);
    // Once the current stamp is read again, the same request is stored.
    r.expectedStamp = ledger.account(40, kCode, jalali("1403/04/10"))->stamp;
    QVERIFY(ledger.pay(r).stored());
}

void TestPaymentLedger::shownAccountPaysAsReadAgain_data()
{
    QTest::addColumn<QString>("change"); // run between the account shown and the payment; empty: none
    QTest::addColumn<bool>("stale");
    QTest::newRow("unchanged") << QString() << false;
    // Each update changes a field of a row that the account showed, and each is expected to make
    // the shown stamp stale.
    QTest::newRow("a fee changed") << "UPDATE Installments SET INSM_Fee = 1400000 WHERE INSM_Row = 2" << true;
    QTest::newRow("a due date moved") << "UPDATE Installments SET INSM_TDate = '1403/05/20' WHERE INSM_Row = 1" << true;
    QTest::newRow("days late changed") << "UPDATE Installments SET INSM_Delay_Day = '4' WHERE INSM_Row = 1" << true;
    QTest::newRow("a row marked paid") << "UPDATE Installments SET INSM_Status = 'پرداخت شد' WHERE INSM_Row = 3" << true;
    QTest::newRow("a row's id changed") << "UPDATE Installments SET INSM_ID = 90 WHERE INSM_Row = 2" << true;
    // Not a change of the rows: the fees are worked out again by the new formula.
    QTest::newRow("delay formula changed") << "UPDATE Settings SET SET_Delay = '[DLYDAY]*[INSMFEE]*0.002'" << false;
}

void TestPaymentLedger::shownAccountPaysAsReadAgain()
{
    QFETCH(QString, change);
    QFETCH(bool, stale);
    // The dialog's payment, once with the account it showed and once without it (the rows read
    // again inside the transaction), on two equal files: both store the same or refuse alike.
    struct Result {
        bool stored = false, stale = false;
        QStringList rows;
    };
    // Runs the whole scenario in a fresh environment, so the two calls work on equal files.
    auto pay = [&](bool withAccount) {
        TestEnvironment env;
        addSchedule(env.db());
        setDelayFormula(env.db(), QStringLiteral("[DLYDAY]*[INSMFEE]*0.001"));
        PaymentLedger first(env.db());
        payPrepayment(first);
        const std::optional<InvoiceAccount> shown = PaymentLedger(env.db()).account(40, kCode, jalali("1403/06/10"));
        Result result;
        if (!shown)
            return result;
        if (!change.isEmpty())
            Sql::run(env.db(), change);
        // On 1403/06/10 this is 1,547,000 + 1,500,000 − 5,000 = 3,042,000, which leaves row 2
        // partly paid.
        PaymentRequest r = request("1403/06/10", shown->rows.at(0).left() + shown->rows.at(1).left() - 5000);
        r.expectedStamp = shown->stamp;
        if (withAccount)
            r.account = shown;
        const PaymentOutcome out = PaymentLedger(env.db()).pay(r);
        result.stored = out.stored();
        result.stale = out.stale;
        result.rows = schedule(env.db()) + ledgerRows(env.db());
        return result;
    };
    // fast passes the shown account along. readAgain leaves the ledger to read the rows itself.
    const Result fast = pay(true), readAgain = pay(false);
    QCOMPARE(fast.stale, stale);
    QCOMPARE(fast.stored, !stale);
    QCOMPARE(readAgain.stale, stale);
    // Equal tables show that a supplied account gives the same result as reading the rows again,
    // even after the formula changed.
    QCOMPARE(fast.rows, readAgain.rows);
    QVERIFY(!fast.rows.isEmpty());
}

void TestPaymentLedger::payReversePayAgain()
{
    TestEnvironment env;
    addSchedule(env.db());
    setDelayFormula(env.db(), QStringLiteral("[DLYDAY]*[INSMFEE]*0.001"));
    PaymentLedger ledger(env.db());
    payPrepayment(ledger);
    const QStringList unpaid = schedule(env.db());
    const PaymentOutcome first = ledger.pay(request("1403/05/22", 3100000));
    QVERIFY(first.stored());
    const QStringList paidOnce = schedule(env.db());

    // Reverses with a reason, the user, role 0, and the reversal's own date and time.
    const PaymentOutcome back = ledger.reverse(first.receiptNo, QStringLiteral("مبلغ اشتباه"), QStringLiteral("admin"), 0,
                                               jalali("1403/05/23"), QTime(10, 0));
    QVERIFY2(back.stored(), qPrintable(back.refusal));
    QCOMPARE(schedule(env.db()), unpaid);
    // Nothing is deleted: the payment stays, marked, beside its reversal.
    QCOMPARE(Sql::scalar(env.db(), "SELECT PAY_Reversed_By FROM Payments WHERE PAY_No = ?", {first.receiptNo}).toLongLong(),
             back.receiptNo);
    // The payment and its reversal cancel out in the sum, leaving only the prepayment's 2,000,000.
    QCOMPARE(Sql::scalar(env.db(), "SELECT SUM(PAY_Amount) FROM Payments WHERE PAY_INVL_No = 40").toLongLong(), qint64(2000000));
    QCOMPARE(Sql::scalar(env.db(), "SELECT AUD_Reason FROM AuditLog WHERE AUD_PAY_No = ?", {back.receiptNo}).toString(),
             QStringLiteral("مبلغ اشتباه"));

    const PaymentOutcome again = ledger.pay(request("1403/05/22", 3100000));
    QVERIFY(again.stored());
    // Paying again on the same date rebuilds the exact schedule of the first payment.
    QCOMPARE(schedule(env.db()), paidOnce);
    // Receipt numbers follow one another without a gap.
    QCOMPARE(TableRows::query(env.db(), "SELECT PAY_No FROM Payments ORDER BY PAY_No"),
             QStringList({"1", "2", "3", "4"}));
}

void TestPaymentLedger::reversalRules()
{
    TestEnvironment env;
    addSchedule(env.db());
    PaymentLedger ledger(env.db());
    // Without a delay formula, receipt a pays row 0 and receipt b pays part of row 1.
    const qint64 a = ledger.pay(request("1403/04/10", 2000000)).receiptNo;
    const qint64 b = ledger.pay(request("1403/05/10", 700000)).receiptNo;
    QVERIFY(a > 0 && b > 0);
    const QStringList before = ledgerRows(env.db()) + schedule(env.db());
    auto reverse = [&](qint64 no, const QString &reason, int role) {
        return ledger.reverse(no, reason, QStringLiteral("u"), role, jalali("1403/05/11"), QTime(8, 0));
    };
    QVERIFY(!reverse(a, QStringLiteral("x"), 0).stored());              // not the latest
    QVERIFY(!reverse(b, QStringLiteral("  "), 0).stored());             // no reason
    // Role 0 and role 1 may reverse, as later calls show. Role 2 is refused.
    QVERIFY(!reverse(b, QStringLiteral("x"), 2).stored());              // a user of role 2
    QVERIFY(!reverse(99, QStringLiteral("x"), 0).stored());             // no such receipt
    QCOMPARE(ledgerRows(env.db()) + schedule(env.db()), before);
    const PaymentOutcome back = reverse(b, QStringLiteral("x"), 1);
    QVERIFY(back.stored());
    QVERIFY(!reverse(b, QStringLiteral("x"), 0).stored());              // twice
    QVERIFY(!reverse(back.receiptNo, QStringLiteral("x"), 0).stored()); // a reversal itself
    // Reversing a reopens row 0, whose status then reads unpaid.
    QVERIFY(reverse(a, QStringLiteral("x"), 0).stored());               // now a is the latest
    QCOMPARE(rowField(env.db(), 0, "INSM_Status"), kUnpaid);
}

void TestPaymentLedger::payoffClosesTheInvoice()
{
    TestEnvironment env;
    addSchedule(env.db());
    setDelayFormula(env.db(), QStringLiteral("[DLYDAY]*[INSMFEE]*0.001"));
    CollectionRules rules = CollectionRules::load(env.db());
    rules.payoffDiscountFormula = QStringLiteral("[MANDE]*0.05*[GESTMANDE]/3");
    rules.saveOptions(env.db());
    PaymentLedger ledger(env.db());
    payPrepayment(ledger);
    QVERIFY(ledger.pay(request("1403/05/22", 600000)).stored());

    // On 1403/05/22: row 1 owes 918,000 (fee 18,000 paid), rows 2 and 3 are not due.
    const std::optional<InvoiceAccount> acc = ledger.account(40, kCode, jalali("1403/05/22"));
    // Row 1 has 582,000 of 600,000 on its installment after the 18,000 fee, so 918,000 is left.
    // Adding 2 × 1,500,000 gives 3,918,000.
    QCOMPARE(acc->totalLeft, qint64(3918000));
    QCOMPARE(acc->rowsNotDue, 2);
    // [MANDE] is taken as the total left and [GESTMANDE] as the rows not yet due: 3,918,000 × 0.05
    // × 2 / 3 = 130,600.
    const qint64 discount = ledger.payoffDiscount(*acc);
    QCOMPARE(discount, qint64(130600)); // 3,918,000 × 5% × 2/3
    PaymentRequest r = request("1403/05/22", ledger.payoffAmount(*acc));
    r.expectedStamp = acc->stamp;
    PaymentRequest wrong = r;
    wrong.amount += 1;
    // A payoff must match payoffAmount exactly. One more is refused.
    QVERIFY(!ledger.payoff(wrong).stored());
    const PaymentOutcome out = ledger.payoff(r);
    QVERIFY2(out.stored(), qPrintable(out.refusal));
    // With every row paid, account returns no value for the invoice.
    QVERIFY(!ledger.account(40, kCode, jalali("1403/05/22")));
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Installments WHERE INSM_Status <> ?", {kPaid}).toInt(), 0);
    // The discount is recorded as waived on the payoff's allocations, not as money received.
    QCOMPARE(Sql::scalar(env.db(), "SELECT SUM(PAYA_Waived) FROM PaymentAllocations WHERE PAYA_PAY_No = ?", {out.receiptNo})
                 .toLongLong(),
             discount);
    QCOMPARE(ledger.record(out.receiptNo)->invoiceLeftAfter, qint64(0));
    // Reversed, the invoice owes again what it owed.
    QVERIFY(ledger.reverse(out.receiptNo, QStringLiteral("x"), QString(), 0, jalali("1403/05/22"), QTime(9, 0)).stored());
    QCOMPARE(ledger.account(40, kCode, jalali("1403/05/22"))->totalLeft, qint64(3918000));
}

void TestPaymentLedger::receiptRecord()
{
    TestEnvironment env;
    addSchedule(env.db());
    PaymentLedger ledger(env.db());
    payPrepayment(ledger);
    const PaymentOutcome out = ledger.pay(request("1403/05/10", 2000000));
    const std::optional<PaymentRecord> rec = ledger.record(out.receiptNo);
    QVERIFY(rec);
    // Receipt 1 is the prepayment, so this payment is receipt 2.
    QCOMPARE(rec->receiptNo, qint64(2));
    QCOMPARE(rec->kind, PaymentLedger::KindPayment);
    QCOMPARE(rec->date, QStringLiteral("1403/05/10"));
    QCOMPARE(rec->trackingCode, QStringLiteral("TR'1"));
    QCOMPARE(rec->customerCode, kCode);
    QCOMPARE(rec->lines.size(), 2);
    QCOMPARE(rec->lines.at(0).row, 1);
    // No delay formula is set and row 1 is paid on its due date, so 1,500,000 goes to row 1 and
    // the other 500,000 goes to row 2.
    QCOMPARE(rec->lines.at(0).toInstallment, qint64(1500000));
    QCOMPARE(rec->lines.at(1).toInstallment, qint64(500000));
    // 1,000,000 left on row 2 plus 1,500,000 on row 3.
    QCOMPARE(rec->invoiceLeftAfter, qint64(2500000));
    QCOMPARE(ledger.payments(40).size(), 2);
}

// A file of the first schema with paid rows (one paid below what it owed) upgrades into a ledger
// with one carried-over payment per paid row, the amounts kept and the rows still paid.
void TestPaymentLedger::olderFileCarriesItsPayments()
{
    // This test builds the old file directly as SQLite, so it is skipped when the environment runs
    // on a server database.
    if (TestEnvironment::onServer())
        QSKIP("files of older versions are SQLite files; a server database starts at the current version");
    TestEnvironment env(false);
    AppFolders::PrepareFolders();
    QVERIFY(Version1File::withConnection(AppFolders::DatabaseFile(), [](QSqlDatabase &db) {
        // Marks the file as schema version 1 before creating that version's tables.
        bool ok = Version1File::exec(db, QStringLiteral("PRAGMA user_version = 1"));
        for (const DatabaseSchema::Table &t : DatabaseSchema::tables(1))
            ok = ok && Version1File::exec(db, DatabaseSchema::createStatement(t));
        // Invoice 7 has row 1 marked paid with only 750,000, including a 15,000 delay fee. Invoice
        // 8's paid text is "900000.0".
        const char *rows[] = {
            "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Fee, INSM_TDate, INSM_Status, INSM_Pay_Date, INSM_Pay_Time, "
            "INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, INSM_Pay_Mode, INSM_INVL_No, INSM_CUST_Code) VALUES "
            "(1, 0, 2000000, '1400/01/10', 'پرداخت شد', '1400/01/10', '10:00:00', '2000000', '0', '0', 'سایر', 7, 11),"
            "(2, 1, 1500000, '1400/02/10', 'پرداخت شد', '1400/02/20', '11:00:00', '750000', '10', '15000', 'سایر', 7, 11),"
            "(3, 2, 1500000, '1400/03/10', 'پرداخت نشده', '', '', '0', '0', '0', '', 7, 11),"
            "(4, 0, 900000, '1399/12/01', 'پرداخت شد', '1399/12/01', '09:00:00', '900000.0', '0', '0', 'سایر', 8, 12)",
        };
        for (const char *r : rows)
            ok = ok && Version1File::exec(db, QString::fromUtf8(r));
        return ok;
    }));
    // Opening the file is expected to upgrade it and create the Payments ledger.
    QVERIFY2(TDM::instance().open(), qPrintable(TDM::instance().lastError()));
    const QSqlDatabase db = TDM::instance().db();
    // Carried payments are numbered by pay date across invoices, so invoice 8's 1399/12/01 payment
    // comes first. "900000.0" is stored as 900000.
    QCOMPARE(TableRows::query(db, "SELECT PAY_No, PAY_Kind, PAY_Date, PAY_Amount, PAY_INVL_No FROM Payments ORDER BY PAY_No"),
             QStringList({"1|CARRIED|1399/12/01|900000|8", "2|CARRIED|1400/01/10|2000000|7", "3|CARRIED|1400/02/20|750000|7"}));
    // The underpaid row splits its 750,000 into 15,000 of delay fee and 735,000 of installment.
    QCOMPARE(TableRows::query(db, "SELECT PAYA_PAY_No, PAYA_INSM_Row, PAYA_Installment, PAYA_Delay_Fee FROM PaymentAllocations "
                                  "ORDER BY PAYA_PAY_No"),
             QStringList({"1|0|900000|0", "2|0|2000000|0", "3|1|735000|15000"}));
    QCOMPARE(TableRows::query(db, "SELECT INSM_Row, INSM_Status, INSM_Payed_Fee FROM Installments WHERE INSM_INVL_No = 7 "
                                  "ORDER BY INSM_Row"),
             QStringList({"0|پرداخت شد|2000000", "1|پرداخت شد|750000", "2|پرداخت نشده|0"}));
    // The next receipt follows the carried ones; the underpaid row stays paid.
    PaymentLedger ledger(db);
    PaymentRequest r = request("1400/03/10", 1500000);
    r.invoiceNo = 7;
    r.customerCode = QStringLiteral("11");
    const PaymentOutcome out = ledger.pay(r);
    QVERIFY2(out.stored(), qPrintable(out.refusal));
    // The new receipt follows the three carried ones. It can only go to row 2, the one unpaid row.
    QCOMPARE(out.receiptNo, qint64(4));
    QCOMPARE(out.lines.size(), 1);
    QCOMPARE(out.lines.first().row, 2);
    // A carried payment reversed reopens its row with what it owed.
    QVERIFY(ledger.reverse(4, QStringLiteral("x"), QString(), 0, jalali("1400/03/10"), QTime(9, 0)).stored());
    // Receipt 4 is reversed first because only the latest receipt may be reversed. Then carried
    // receipt 3 reopens row 1.
    QVERIFY(ledger.reverse(3, QStringLiteral("x"), QString(), 0, jalali("1400/03/10"), QTime(9, 0)).stored());
    QCOMPARE(Sql::text(Sql::scalar(db, "SELECT INSM_Status FROM Installments WHERE INSM_INVL_No = 7 AND INSM_Row = 1")), kUnpaid);
    TDM::instance().close();
}

void TestPaymentLedger::amountInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("amount");
    QTest::newRow("plain") << "1500000" << true << qint64(1500000);
    QTest::newRow("separators") << "1,500,000" << true << qint64(1500000);
    // Persian digits with Arabic thousands separators are read like Latin digits with commas.
    QTest::newRow("persian digits and separators") << "۱٬۵۰۰٬۰۰۰" << true << qint64(1500000);
    QTest::newRow("arabic digits") << "٣٠٠" << true << qint64(300);
    // 10^15 is accepted and equals AmountInput::MaxAmount. Anything above it is refused.
    QTest::newRow("the bound") << "1000000000000000" << true << AmountInput::MaxAmount;
    QTest::newRow("past the bound") << "1000000000000001" << false << qint64(0);
    // Too many digits for 64 bits must be refused rather than wrapping around.
    QTest::newRow("beyond 64 bits") << "99999999999999999999999" << false << qint64(0);
    QTest::newRow("negative") << "-100" << false << qint64(0);
    QTest::newRow("letters") << "12a" << false << qint64(0);
    QTest::newRow("fraction") << "12.5" << false << qint64(0);
    // Whitespace alone counts as empty.
    QTest::newRow("empty") << "  " << false << qint64(0);
    QTest::newRow("separators only") << ",,," << false << qint64(0);
}

void TestPaymentLedger::amountInput()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, amount);
    qint64 got = 0;
    QString why;
    QCOMPARE(AmountInput::parse(text, QStringLiteral("مبلغ"), &got, &why), ok);
    // A reason is given exactly when parsing fails.
    QCOMPARE(why.isEmpty(), ok);
    if (ok)
        QCOMPARE(got, amount);
}

QTEST_MAIN(TestPaymentLedger)
#include "tst_paymentledger.moc"
