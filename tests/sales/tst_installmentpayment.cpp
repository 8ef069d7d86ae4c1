/*
 * Checks InstallmentPayment: finding an invoice's earliest unpaid installment for a customer,
 * counting delay days, computing the delay fee from the settings formula, building a payment
 * proposal, and storing a payment. addSchedule seeds one customer and the schedule of invoice 40.
 * schedule() snapshots the whole table in rowid order. Comparing two snapshots shows that a
 * payment changed exactly one row, or that a refused payment changed nothing.
 */
#include "TableRows.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "sales/FormulaError.h"
#include "sales/InstallmentPayment.h"

#include <QtTest>

// Lets PaymentEntry be used as a QTest data column in refusedPaymentsStoreNothing_data.
Q_DECLARE_METATYPE(PaymentEntry)

namespace {
// The customer code with leading zeros. The customer is stored under the integer 12345679.
const QString kCode = QStringLiteral("0012345679");
const QString kUnpaid = QStringLiteral("پرداخت نشده");
const QString kPaid = QStringLiteral("پرداخت شد");

// A customer and the schedule of invoice 40 made on 1395/07/01: the prepayment (row 0, 2,000,000)
// and three installments of 1,500,000, stored out of row order.
void addSchedule(const QSqlDatabase &db)
{
    Sql::run(db,
             "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Type) "
             "VALUES (12345679, 'رضا', 'احمدی', '021-1', '0912', 'CUSTOMER')");
    int id = 1;
    // Rows are inserted in the order 2, 0, 3, 1 with ids 1 to 4, so the earliest unpaid row must
    // be chosen by row number, not by id. Row r is due on day 5 of month 7+r, and row 0 is due on
    // the day the schedule was made.
    for (int row : {2, 0, 3, 1}) {
        Sql::run(db,
                 "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Date, INSM_Fee, INSM_TDate, INSM_Status, "
                 "INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, INSM_INVL_No, INSM_CUST_Code) "
                 "VALUES (?, ?, '1395/07/01', ?, ?, ?, '0', '0', '0', 40, 12345679)",
                 {id++, row, row == 0 ? 2000000 : 1500000,
                  row == 0 ? QStringLiteral("1395/07/01") : JalaliDate::compose(1395, 7 + row, 5), kUnpaid});
    }
}

// Deletes any settings row first, so exactly one row holds the given delay formula.
void setDelayFormula(const QSqlDatabase &db, const QString &formula)
{
    Sql::run(db, "DELETE FROM Settings");
    Sql::run(db, "INSERT INTO Settings (SET_Co_Name, SET_Delay) VALUES ('فروشگاه', ?)", {formula});
}

QDate jalali(const char *text)
{
    return JalaliDate::fromText(QString::fromLatin1(text));
}

// Builds a valid payment of the full due fee, made on 1395/08/01 at 14:05:09 with the first listed
// pay mode. Tests change one field of it at a time.
PaymentEntry entryFor(const DueInstallment &due)
{
    PaymentEntry e;
    e.invoiceNo = due.invoiceNo;
    e.customerCode = due.customerCode;
    e.row = due.row;
    e.payDate = QStringLiteral("1395/08/01");
    e.payTime = QTime(14, 5, 9);
    e.paidAmount = due.fee;
    e.payMode = InstallmentPayment::payModes().first();
    return e;
}

// Each row comes back as one string, in rowid order, so two snapshots can be compared position by
// position.
QStringList schedule(const QSqlDatabase &db)
{
    return TableRows::query(db, "SELECT * FROM Installments ORDER BY rowid");
}
} // namespace

class TestInstallmentPayment : public QObject
{
    Q_OBJECT
private slots:
    void prepaymentComesFirst();
    void noUnpaidInstallmentIsRefused();
    void delayDays_data();
    void delayDays();
    void delayFee_data();
    void delayFee();
    void brokenFormulaGivesNoFee();
    void proposal_data();
    void proposal();
    void paymentIsStoredAsTyped_data();
    void paymentIsStoredAsTyped();
    void paidRowIsNeverPaidAgain();
    void refusedPaymentsStoreNothing_data();
    void refusedPaymentsStoreNothing();
};

// Row 0, the prepayment, comes first. rowText shows the prepayment label for row 0 and the plain
// number for other rows. The customer name is the first name and family name joined by a space.
void TestInstallmentPayment::prepaymentComesFirst()
{
    TestEnvironment env;
    addSchedule(env.db());
    InstallmentPayment payment(env.db());
    std::optional<DueInstallment> due = payment.earliestUnpaid(40, kCode);
    QVERIFY(due);
    QCOMPARE(due->row, 0);
    QCOMPARE(InstallmentPayment::rowText(due->row), QStringLiteral("پیش پرداخت"));
    QCOMPARE(due->fee, qint64(2000000));
    QCOMPARE(due->customerCode, kCode);
    QCOMPARE(due->customerName, QStringLiteral("رضا احمدی"));
    QCOMPARE(due->scheduleDate, QStringLiteral("1395/07/01"));

    QCOMPARE(payment.pay(entryFor(*due)), QString());
    due = payment.earliestUnpaid(40, QStringLiteral("12345679")); // the code without its zeros names the same customer
    QVERIFY(due);
    QCOMPARE(due->row, 1);
    QCOMPARE(InstallmentPayment::rowText(due->row), QStringLiteral("1"));
    QCOMPARE(due->fee, qint64(1500000));
}

// propose returns nothing for an invoice without rows, for a customer who does not own the
// invoice, and once every row is paid.
void TestInstallmentPayment::noUnpaidInstallmentIsRefused()
{
    TestEnvironment env;
    addSchedule(env.db());
    InstallmentPayment payment(env.db());
    QVERIFY(!payment.propose(41, kCode, QDate::currentDate())); // an invoice without a schedule
    QVERIFY(!payment.propose(40, QStringLiteral("1234567891"), QDate::currentDate())); // another customer
    // Pays the earliest unpaid row until none is left. The loop ends because each successful
    // payment removes that row from the unpaid ones.
    while (const std::optional<DueInstallment> due = payment.earliestUnpaid(40, kCode))
        QCOMPARE(payment.pay(entryFor(*due)), QString());
    QVERIFY(!payment.propose(40, kCode, QDate::currentDate()));
    QVERIFY(!InstallmentPayment::noUnpaidMessage().isEmpty());
}

// Days are counted between Jalali dates without sign. Month 7 has 30 days and month 1 has 31.
// 1395/12/29 to 1396/01/01 is 2 days because Esfand of 1395 has 30 days. A made date that is not a
// date gives 0.
void TestInstallmentPayment::delayDays_data()
{
    QTest::addColumn<QString>("made");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<qint64>("days");
    QTest::newRow("one month of 30 days") << "1395/07/01" << jalali("1395/08/01") << qint64(30);
    QTest::newRow("one month of 31 days") << "1395/01/01" << jalali("1395/02/01") << qint64(31);
    QTest::newRow("same day") << "1395/07/01" << jalali("1395/07/01") << qint64(0);
    QTest::newRow("across the year, leap 1395") << "1395/12/29" << jalali("1396/01/01") << qint64(2);
    QTest::newRow("today before the schedule counts without sign") << "1395/08/01" << jalali("1395/07/01") << qint64(30);
    QTest::newRow("not a date") << "1395/13/01" << jalali("1395/07/01") << qint64(0);
}

void TestInstallmentPayment::delayDays()
{
    QFETCH(QString, made);
    QFETCH(QDate, today);
    QFETCH(qint64, days);
    QCOMPARE(InstallmentPayment::delayDays(made, today), days);
}

// The formula's result is rounded up to a whole thousand. 12*1,500,000*0.001 = 18,000 stays, while
// 12*1,400,000*0.001 = 16,800 becomes 17,000. An empty or blank formula gives 0.
// 100*90,000,000,000 = 9,000,000,000,000 must come out exactly, beyond 32 bits.
void TestInstallmentPayment::delayFee_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<qint64>("fee");
    QTest::addColumn<qint64>("expected");
    const QString perMille = QStringLiteral("[DLYDAY]*[INSMFEE]*0.001");
    QTest::newRow("whole thousands stay") << perMille << qint64(12) << qint64(1500000) << qint64(18000);
    QTest::newRow("rounded up to thousands") << perMille << qint64(12) << qint64(1400000) << qint64(17000);
    QTest::newRow("no delay") << perMille << qint64(0) << qint64(1400000) << qint64(0);
    QTest::newRow("no formula") << QString() << qint64(30) << qint64(1500000) << qint64(0);
    QTest::newRow("blank formula") << QStringLiteral("  ") << qint64(30) << qint64(1500000) << qint64(0);
    QTest::newRow("beyond 32 bits") << QStringLiteral("[INSMFEE]*[DLYDAY]") << qint64(100) << qint64(90'000'000'000)
                                    << qint64(9'000'000'000'000);
}

void TestInstallmentPayment::delayFee()
{
    QFETCH(QString, formula);
    QFETCH(qint64, days);
    QFETCH(qint64, fee);
    QFETCH(qint64, expected);
    QCOMPARE(InstallmentPayment::delayFee(formula, days, fee), expected);
}

// delayFee itself throws FormulaError on a division by zero. The stored formula divides by
// [DLYDAY]-30, and 1395/07/01 to 1395/08/01 is exactly 30 days. propose does not throw: it reports
// the problem, sets the delay fee to 0, and the payable is the 2,000,000 fee alone.
void TestInstallmentPayment::brokenFormulaGivesNoFee()
{
    TestEnvironment env;
    addSchedule(env.db());
    setDelayFormula(env.db(), QStringLiteral("[INSMFEE]/([DLYDAY]-30)"));
    QVERIFY_THROWS_EXCEPTION(FormulaError, InstallmentPayment::delayFee(QStringLiteral("[INSMFEE]/0"), 1, 1));
    const std::optional<PaymentProposal> p = InstallmentPayment(env.db()).propose(40, kCode, jalali("1395/08/01"));
    QVERIFY(p);
    QVERIFY(!p->formulaProblem.isEmpty());
    QCOMPARE(p->delayFee, qint64(0));
    QCOMPARE(p->payable, qint64(2000000));
}

void TestInstallmentPayment::proposal_data()
{
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<qint64>("delayFee");
    QTest::newRow("no settings row") << false << QString() << qint64(0);
    QTest::newRow("empty formula") << true << QString() << qint64(0);
    // 30 days x 2,000,000 x 0.001 = 60,000; the trimmed formula is used.
    QTest::newRow("per mille a day") << true << QStringLiteral(" [DLYDAY]*[INSMFEE]*0.001 ") << qint64(60000);
    // 30 days times 7 is 210, which rounds up to 1000.
    QTest::newRow("rounded up") << true << QStringLiteral("[DLYDAY]*7") << qint64(1000);
}

void TestInstallmentPayment::proposal()
{
    QFETCH(bool, withSettings);
    QFETCH(QString, formula);
    QFETCH(qint64, delayFee);
    TestEnvironment env;
    addSchedule(env.db());
    if (withSettings)
        setDelayFormula(env.db(), formula);
    const std::optional<PaymentProposal> p = InstallmentPayment(env.db()).propose(40, kCode, jalali("1395/08/01"));
    QVERIFY(p);
    QCOMPARE(p->due.row, 0);
    QCOMPARE(p->delayDays, qint64(30)); // from the day the schedule was made, whatever the due date
    QCOMPARE(p->delayFee, delayFee);
    QCOMPARE(p->payable, 2000000 + delayFee);
    QVERIFY(p->formulaProblem.isEmpty());
}

// Quotes, SQL-like text, Persian digits and padding must all come back as typed, except for
// trimming.
void TestInstallmentPayment::paymentIsStoredAsTyped_data()
{
    QTest::addColumn<QString>("tracking");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("mode");
    QTest::newRow("quotes") << "AB'12\"3" << "it's paid; '); DROP TABLE Installments; --" << "کارت به کارت";
    QTest::newRow("persian, blanks trimmed") << "  ۱۲۳۴  " << "  پرداخت 'کامل'\nبا تاخیر  " << "حواله بین بانکی (ساتنا)";
    QTest::newRow("empty") << "" << "" << "سایر";
}

void TestInstallmentPayment::paymentIsStoredAsTyped()
{
    QFETCH(QString, tracking);
    QFETCH(QString, description);
    QFETCH(QString, mode);
    TestEnvironment env;
    addSchedule(env.db());
    InstallmentPayment payment(env.db());
    const std::optional<DueInstallment> due = payment.earliestUnpaid(40, kCode);
    QVERIFY(due);
    PaymentEntry e = entryFor(*due);
    e.trackingCode = tracking;
    e.description = description;
    e.payMode = mode;
    e.paidAmount = 1'999'000; // less than payable: stored as entered
    // The delay days and fee in the entry are stored as given.
    e.delayDays = 30;
    e.delayFee = 60000;
    QStringList before = schedule(env.db());
    QCOMPARE(payment.pay(e), QString());

    // The stored row holds the paid status, the entry's date, amount, delay figures and time as
    // HH:mm:ss, the trimmed tracking code, and the mode.
    const QStringList expected = {kPaid, "1395/08/01", "1999000", "30", "60000", "14:05:09", tracking.trimmed(), mode};
    QCOMPARE(TableRows::query(env.db(),
                              "SELECT INSM_Status, INSM_Pay_Date, INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, INSM_Pay_Time, "
                              "INSM_Tracking_Code, INSM_Pay_Mode FROM Installments WHERE INSM_Row = 0"),
             QStringList{expected.join(QLatin1Char('|'))});
    // The description is read on its own and compared trimmed, with its inner line break kept.
    QCOMPARE(Sql::text(Sql::scalar(env.db(), "SELECT INSM_Pay_Description FROM Installments WHERE INSM_Row = 0")),
             description.trimmed());
    // Exactly one row changed.
    QStringList after = schedule(env.db());
    // Counts the positions whose row string differs between the two snapshots.
    QCOMPARE(after.size(), before.size());
    int changed = 0;
    for (int i = 0; i < after.size(); ++i)
        changed += after[i] != before[i];
    QCOMPARE(changed, 1);
}

// Two InstallmentPayment objects read the same unpaid row. The second pay returns an error text
// and leaves the table exactly as the first payment left it.
void TestInstallmentPayment::paidRowIsNeverPaidAgain()
{
    TestEnvironment env;
    addSchedule(env.db());
    InstallmentPayment first(env.db()), second(env.db());
    // Two dialogs opened on the same installment; both confirm.
    const std::optional<DueInstallment> due = first.earliestUnpaid(40, kCode);
    QVERIFY(due);
    PaymentEntry a = entryFor(*due), b = entryFor(*due);
    b.trackingCode = QStringLiteral("second");
    QCOMPARE(first.pay(a), QString());
    const QStringList afterFirst = schedule(env.db());
    QVERIFY(!second.pay(b).isEmpty());
    QCOMPARE(schedule(env.db()), afterFirst);
}

// The entries are built from a throwaway environment. Each case breaks one field of a valid entry:
// day 32 in a 30-day month, a null time, a mode outside payModes, a negative amount, or a row the
// schedule lacks.
void TestInstallmentPayment::refusedPaymentsStoreNothing_data()
{
    QTest::addColumn<PaymentEntry>("entry");
    TestEnvironment env; // only for building the entries
    addSchedule(env.db());
    const PaymentEntry good = entryFor(*InstallmentPayment(env.db()).earliestUnpaid(40, kCode));
    PaymentEntry e = good;
    e.payDate = QStringLiteral("1395/07/32");
    QTest::newRow("pay date") << e;
    e = good;
    e.payTime = QTime();
    QTest::newRow("pay time") << e;
    e = good;
    e.payMode = QStringLiteral("چک");
    QTest::newRow("pay mode not in the list") << e;
    e = good;
    e.paidAmount = -5;
    QTest::newRow("negative amount") << e;
    e = good;
    e.row = 9;
    QTest::newRow("no such row") << e;
}

// A refused payment returns a non-empty message and leaves every row unchanged.
void TestInstallmentPayment::refusedPaymentsStoreNothing()
{
    QFETCH(PaymentEntry, entry);
    TestEnvironment env;
    addSchedule(env.db());
    const QStringList before = schedule(env.db());
    QVERIFY(!InstallmentPayment(env.db()).pay(entry).isEmpty());
    QCOMPARE(schedule(env.db()), before);
}

QTEST_MAIN(TestInstallmentPayment)
#include "tst_installmentpayment.moc"
