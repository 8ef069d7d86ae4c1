// Saving an invoice with the editor's questions: nothing is asked for a save that will be refused,
// the invoice and its schedule are stored together or not at all, "no" stores the invoice alone.
#include "FailingWrite.h"
#include "SampleSale.h"
#include "TableRows.h"
#include "TestEnvironment.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "sales/InvoiceSaving.h"
#include "sales/InvoiceStore.h"

#include <QtTest>

namespace {
// The customer code used throughout. It is bound as a number in the Customers insert, while sale()
// passes this string form to SampleSale::invoice.
const QString kCode = QStringLiteral("0012345679");
// The tables whose full contents stored() snapshots. Comparing snapshots taken before and after a
// save shows any write to the invoice, its items, cheques, files, schedule or reminders. Payments
// is not in this list and is checked on its own in prepaymentReceivedAtTheSale.
const QStringList kTables = {QStringLiteral("InvoiceList"), QStringLiteral("InvoiceData"), QStringLiteral("Cheques"),
                             QStringLiteral("Files"), QStringLiteral("Installments"), QStringLiteral("SMSList")};

void seed(const QSqlDatabase &db)
{
    Sql::run(db,
             "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Sex, CUST_Mobile1, CUST_Type) "
             "VALUES (?, 'مریم', 'کاظمی', 'خانم', '09120000001', 'CUSTOMER')",
             {kCode.toLongLong()});
    Sql::run(db, "INSERT INTO Settings (SET_USE_SMS, SET_Schedule_SMS, SET_Schedule_Day, SET_Schedule_Text) VALUES (?, ?, 2, ?)",
             {Sql::flag(true), Sql::flag(true), QStringLiteral("[SEX] [NAME]، قسط [INSMNO] فاکتور [INVOICE]")});
}

// A sample sale of the seeded customer. The assertions below rely on its defaults: one item of
// quantity 2, one ملت cheque of 3000000 with no branch, and terms that yield 4 schedule rows and 3
// reminders.
InvoiceRecord sale(qint64 number) { return SampleSale::invoice(number, kCode); }

const InvoiceSaving::Shown kShown{QStringLiteral("مریم کاظمی"), QStringLiteral("09120000001"), QStringLiteral("1403/05/10"),
                                  QString()};

// The questions as the user answers them, recording which were asked.
struct Answers {
    bool schedule = true;
    bool reminders = true;
    QStringList asked;
    // Each callable appends its name to asked before returning the preset answer, so asked records
    // which questions were asked and in what order. The lambdas capture this, so the Answers
    // object must outlive the save that calls them.
    InvoiceSaving::Questions questions()
    {
        return {[this] {
                    asked << QStringLiteral("schedule");
                    return schedule;
                },
                [this] {
                    asked << QStringLiteral("reminders");
                    return reminders;
                }};
    }
};

// A text dump of every row in kTables. Equal dumps before and after a save prove the save wrote
// nothing.
QStringList stored(const QSqlDatabase &db) { return TableRows::tables(db, kTables); }
} // namespace

class TestInvoiceSaving : public QObject
{
    Q_OBJECT
private slots:
    void answersDecideWhatIsStored_data();
    void answersDecideWhatIsStored();
    void refusedSaveAsksNothing_data();
    void refusedSaveAsksNothing();
    void failingScheduleStoresNothing_data();
    void failingScheduleStoresNothing();
    void termsThatCannotBeScheduledStoreTheInvoiceAlone();
    void prepaymentReceivedAtTheSale_data();
    void prepaymentReceivedAtTheSale();
};

// offered is whether the schedule question exists at all. marked is the expected
// INVL_Installmented text. The 4 schedule rows are the prepayment row plus 3 installments, and
// they yield 3 reminders, one per installment.
void TestInvoiceSaving::answersDecideWhatIsStored_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("schedule");
    QTest::addColumn<bool>("reminders");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<int>("scheduleRows");
    QTest::addColumn<int>("reminderRows");
    QTest::newRow("schedule and reminders") << true << true << true << QStringList{"schedule", "reminders"} << "TRUE" << 4 << 3;
    QTest::newRow("schedule without reminders") << true << true << false << QStringList{"schedule", "reminders"} << "TRUE" << 4
                                                << 0;
    // Declining the schedule skips the reminders question entirely, so only "schedule" is asked.
    QTest::newRow("no schedule") << true << false << true << QStringList{"schedule"} << "FALSE" << 0 << 0;
    QTest::newRow("schedule not offered") << false << true << true << QStringList() << "FALSE" << 0 << 0;
}

void TestInvoiceSaving::answersDecideWhatIsStored()
{
    QFETCH(bool, offered);
    QFETCH(bool, schedule);
    QFETCH(bool, reminders);
    QFETCH(QStringList, asked);
    QFETCH(QString, marked);
    QFETCH(int, scheduleRows);
    QFETCH(int, reminderRows);
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    Answers answers{schedule, reminders, {}};
    InvoiceSaving::Questions questions = answers.questions();
    // Clearing the schedule callable models an editor that offers no schedule. The save then asks
    // nothing and stores the invoice unmarked.
    if (!offered)
        questions.schedule = {};
    // std::nullopt as the second argument makes this a new invoice. failingScheduleStoresNothing
    // passes 12 there to edit a stored one.
    const InvoiceSaving::Result result = InvoiceSaving(db).save(sale(12), std::nullopt, kShown, questions);
    QCOMPARE(answers.asked, asked);
    QCOMPARE(result.outcome, scheduleRows ? InvoiceSaving::Outcome::Scheduled : InvoiceSaving::Outcome::Saved);
    QCOMPARE(result.reminders, reminderRows > 0);
    QCOMPARE(TableRows::query(db, "SELECT INVL_No, INVL_Installmented FROM InvoiceList"), QStringList{"12|" + marked});
    QCOMPARE(TableRows::query(db, "SELECT INVD_Row, INVD_QTY FROM InvoiceData"), QStringList{"1|2"});
    // The cheque is stored in every row, whatever the answers. The CASE turns a NULL branch into
    // 1, so a missing branch is told apart from an empty one.
    QCOMPARE(TableRows::query(db, "SELECT CHEQ_Bank, CASE WHEN CHEQ_Branch IS NULL THEN 1 ELSE 0 END, CHEQ_Fee FROM Cheques"), QStringList{"ملت|1|3000000"});
    // All schedule rows share a single INSM_SMS_Sended value, so the expected result is "4|1" when
    // scheduled and "0|0" when not.
    QCOMPARE(TableRows::query(db, "SELECT COUNT(*), COUNT(DISTINCT INSM_SMS_Sended) FROM Installments WHERE INSM_INVL_No = 12"),
             QStringList{QStringLiteral("%1|%2").arg(scheduleRows).arg(scheduleRows ? 1 : 0)});
    // That shared value is the flag Sql::flag produces. It is true only when reminders were
    // queued.
    if (scheduleRows)
        QCOMPARE(TableRows::query(db, "SELECT DISTINCT INSM_SMS_Sended FROM Installments"),
                 QStringList{Sql::flag(reminderRows > 0)});
    // Expected reminders in SMS_ID order, numbered 1 to reminderRows, each sent to the seeded
    // mobile.
    QStringList expectedReminders;
    for (int j = 1; j <= reminderRows; ++j)
        expectedReminders << QStringLiteral("09120000001|خانم مریم کاظمی، قسط %1 فاکتور 12").arg(j);
    QCOMPARE(TableRows::query(db, "SELECT SMS_To, SMS_Message FROM SMSList ORDER BY SMS_ID"), expectedReminders);
}

void TestInvoiceSaving::refusedSaveAsksNothing_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<int>("outcome");
    QTest::newRow("unknown customer") << "unknown" << int(InvoiceSaveOutcome::UnknownCustomer);
    QTest::newRow("number of another invoice") << "taken" << int(InvoiceSaveOutcome::NumberTaken);
    QTest::newRow("edit of a scheduled invoice") << "scheduled" << int(InvoiceSaveOutcome::Installmented);
    QTest::newRow("invalid start date") << "date" << int(InvoiceSaveOutcome::InvalidDate);
}

// The refusal must come before any question is asked. The message is the store's own text for that
// outcome and invoice 12, and no table changes.
void TestInvoiceSaving::refusedSaveAsksNothing()
{
    QFETCH(QString, why);
    QFETCH(int, outcome);
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    InvoiceRecord r = sale(12);
    std::optional<qint64> opened;
    if (why == "unknown") {
        r.customerCode = QStringLiteral("1234567891");
    } else if (why == "taken") {
        // Invoice 12 is already stored while this save is a new one (opened stays empty), so its
        // number is taken.
        Sql::run(db, "INSERT INTO InvoiceList (INVL_No, INVL_CUST_Code, INVL_Installmented) VALUES (12, ?, 'FALSE')",
                 {kCode.toLongLong()});
    } else if (why == "scheduled") {
        // A default Answers says yes to both questions, so this first save schedules invoice 12.
        // Passing opened = 12 then makes the second save an edit of a scheduled invoice.
        Answers first;
        QVERIFY(InvoiceSaving(db).save(r, std::nullopt, kShown, first.questions()).outcome == InvoiceSaving::Outcome::Scheduled);
        opened = 12;
    } else {
        // Month 13 does not exist, so this start date is invalid.
        r.startDate = QStringLiteral("1403/13/01");
    }
    // The snapshot is taken after the setup writes, so only the refused save could change it.
    const QStringList before = stored(db);
    Answers answers;
    const InvoiceSaving::Result result = InvoiceSaving(db).save(r, opened, kShown, answers.questions());
    QCOMPARE(result.outcome, InvoiceSaving::Outcome::Refused);
    QCOMPARE(result.message, InvoiceStore::message(InvoiceSaveOutcome(outcome), 12));
    QCOMPARE(answers.asked, QStringList());
    QCOMPARE(stored(db), before);
}

// Each row is a place where FailingWrite makes a write fail. The first fails the second schedule
// row. The second fails the reminder for installment 3, whose text contains "قسط 3 ". The third
// targets the update of InvoiceList that marks the invoice installmented.
void TestInvoiceSaving::failingScheduleStoresNothing_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");
    QTest::newRow("a schedule row") << "BEFORE INSERT" << "Installments" << "NEW.INSM_Row = 2";
    QTest::newRow("the last reminder") << "BEFORE INSERT" << "SMSList" << "NEW.SMS_Message LIKE '%قسط 3 %'";
    QTest::newRow("the mark") << "BEFORE UPDATE" << "InvoiceList" << "";
}

// An edit of a stored, unscheduled invoice that fails in its schedule keeps the invoice as it was.
void TestInvoiceSaving::failingScheduleStoresNothing()
{
    QFETCH(QString, when);
    QFETCH(QString, table);
    QFETCH(QString, condition);
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    // Declining both questions stores invoice 12 unscheduled, so the later save is an edit that
    // may still be scheduled.
    Answers no{false, false, {}};
    QCOMPARE(InvoiceSaving(db).save(sale(12), std::nullopt, kShown, no.questions()).outcome, InvoiceSaving::Outcome::Saved);
    // The fault is installed only after the first save, so it hits only the edit.
    FailingWrite fail(db, when, table, condition);
    const QStringList before = stored(db);

    InvoiceRecord edited = sale(12);
    // The edit changes the item and the total (3 × 1500000 = 4500000), so a partial write would
    // show in stored().
    edited.items = {{1, QStringLiteral("7"), 3, 1500000}};
    edited.total = 4500000;
    Answers answers;
    // The failed write surfaces as a thrown DbError rather than as a Result.
    QVERIFY_THROWS_EXCEPTION(DbError, InvoiceSaving(db).save(edited, 12, kShown, answers.questions()));
    // Both questions are answered before the failing write, yet nothing is kept.
    QCOMPARE(answers.asked, (QStringList{"schedule", "reminders"}));
    QCOMPARE(stored(db), before);

    // The same save goes through once the fault is gone.
    fail.remove();
    // The same Answers object is reused here. Its asked list keeps growing but is not checked
    // again.
    QCOMPARE(InvoiceSaving(db).save(edited, 12, kShown, answers.questions()).outcome, InvoiceSaving::Outcome::Scheduled);
    // The new total and the TRUE mark together show that the edit and its schedule were stored as
    // one.
    QCOMPARE(TableRows::query(db, "SELECT INVL_Total_Price, INVL_Installmented FROM InvoiceList"), QStringList{"4500000|TRUE"});
    QCOMPARE(TableRows::query(db, "SELECT COUNT(*) FROM Installments"), QStringList{"4"});
    QCOMPARE(TableRows::query(db, "SELECT COUNT(*) FROM SMSList"), QStringList{"3"});
}

// A pay day of 0 is a valid invoice but no schedule: the invoice is stored, unscheduled, and the
// reminders are not asked about.
void TestInvoiceSaving::termsThatCannotBeScheduledStoreTheInvoiceAlone()
{
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    InvoiceRecord r = sale(12);
    r.payDay = 0;
    Answers answers;
    const InvoiceSaving::Result result = InvoiceSaving(db).save(r, std::nullopt, kShown, answers.questions());
    // TermsRefused means the invoice was stored but the schedule was declined for its terms.
    QCOMPARE(result.outcome, InvoiceSaving::Outcome::TermsRefused);
    QCOMPARE(result.message, InstallmentSchedule::problem(InvoiceSaving::terms(r, kShown)));
    QVERIFY(!result.message.isEmpty());
    // Only the schedule question is asked. The reminders question never comes once the terms are
    // refused.
    QCOMPARE(answers.asked, QStringList{"schedule"});
    QCOMPARE(TableRows::query(db, "SELECT INVL_No, INVL_Installmented FROM InvoiceList"), QStringList{"12|FALSE"});
    QCOMPARE(TableRows::query(db, "SELECT COUNT(*) FROM Installments"), QStringList{"0"});
}

void TestInvoiceSaving::prepaymentReceivedAtTheSale_data()
{
    // In the third row the prepayment is 0, so row 0 has nothing owed and is stored as paid.
    QTest::addColumn<bool>("received");
    QTest::addColumn<qint64>("prepayment");
    QTest::newRow("received with its tracking code") << true << qint64(600000);
    QTest::newRow("not received: it stays due") << false << qint64(600000);
    QTest::newRow("no prepayment: nothing to receive, the row is settled") << false << qint64(0);
}

// The prepayment marked received in the invoice's panel is the schedule's first ledger payment,
// with its tracking code and way of payment; otherwise it stays due like any row.
void TestInvoiceSaving::prepaymentReceivedAtTheSale()
{
    QFETCH(bool, received);
    QFETCH(qint64, prepayment);
    TestEnvironment env;
    const QSqlDatabase db = env.db();
    seed(db);
    Answers answers;
    answers.reminders = false;
    InvoiceRecord r = sale(12);
    r.prepayment = prepayment;
    // The remaining 2400000 over the three installments gives 800000 each, which matches
    // installmentFee.
    r.total = prepayment + 2400000;
    r.installmentFee = 800000;
    if (received)
        r.prepaymentAtSale = PrepaymentReceipt{QStringLiteral("1403/05/10"), QStringLiteral("12:30:00"),
                                               QStringLiteral("TR-9"), QStringLiteral("کارتخوان")};
    InvoiceSaving::Shown shown = kShown;
    // The user set on the shown values is the one recorded as PAY_User.
    shown.user = QStringLiteral("admin");
    QCOMPARE(InvoiceSaving(db).save(r, std::nullopt, shown, answers.questions()).outcome, InvoiceSaving::Outcome::Scheduled);
    // Row 0 is the prepayment row. value(0) yields an empty string if no such row exists.
    const QString row0 = TableRows::query(db, "SELECT INSM_Status, INSM_Pay_Date, INSM_Payed_Fee, INSM_Tracking_Code, "
                                              "INSM_Pay_Mode FROM Installments WHERE INSM_Row = 0").value(0);
    if (received) {
        QCOMPARE(row0, QStringLiteral("پرداخت شد|1403/05/10|600000|TR-9|کارتخوان"));
        // A received prepayment also becomes Payments entry 1 of kind PREPAYMENT, for the
        // prepayment amount.
        QCOMPARE(TableRows::query(db, "SELECT PAY_No, PAY_Kind, PAY_Amount, PAY_User FROM Payments"),
                 QStringList{QStringLiteral("1|PREPAYMENT|600000|admin")});
        // The editor shows it again when the invoice is opened.
        QCOMPARE(InvoiceStore(db).load(12)->prepaymentReceipt->trackingCode, QStringLiteral("TR-9"));
    } else {
        // Without a receipt, row 0 is unpaid when a prepayment is owed and paid when it is 0. No
        // Payments row is written in either case.
        QCOMPARE(row0.section('|', 0, 0), prepayment > 0 ? QStringLiteral("پرداخت نشده") : QStringLiteral("پرداخت شد"));
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM Payments").toInt(), 0);
    }
}

QTEST_MAIN(TestInvoiceSaving)
#include "tst_invoicesaving.moc"
