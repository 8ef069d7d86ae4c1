#include "TableRows.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "data/Sql.h"
#include "sales/InstallmentPayment.h"
#include "sales/InstallmentSchedule.h"
#include "sales/PaymentLedger.h"
#include "settings/OptionStore.h"
#include "sms/ReminderQueue.h"
#include "sms/ReminderSteps.h"

#include <QtTest>

namespace {
// A shop with SMS and reminders on: three days before the due date, then on the day and a week after.
void storeShop(const QSqlDatabase &db)
{
    Sql::run(db, "INSERT INTO Settings (SET_Co_Name, SET_USE_SMS, SET_Schedule_SMS, SET_Schedule_Day, SET_Schedule_Text) "
                 "VALUES ('فروشگاه', 'TRUE', 'TRUE', 3, 'T [INSMNO]')");
    OptionStore(db).setValue(ReminderSteps::OptionName,
                             ReminderSteps::encode({{7, QStringLiteral("L [INSMNO] [NAME]")}, {0, QStringLiteral("Z [INSMNO]")}}));
    Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Sex, CUST_Mobile1, CUST_Type) "
                 "VALUES (12345679, 'رضا', 'احمدی', 'آقا', '09121234567', 'CUSTOMER')");
    Sql::run(db, "INSERT INTO InvoiceList (INVL_No, INVL_CUST_Code, INVL_Installmented) VALUES (40, 12345679, 'FALSE')");
}

// Invoice 40: no prepayment, three installments of 1,500,000 due on the 10th of the months after
// next, so that every reminder lies ahead of today.
QDate scheduleInvoice(const QSqlDatabase &db)
{
    const JalaliDate::Parts start = JalaliDate::split(JalaliDate::toText(QDate::currentDate().addDays(40)));
    InstallmentSchedule::Terms t;
    t.invoiceNo = QStringLiteral("40");
    t.customerCode = QStringLiteral("12345679");
    t.customerName = QStringLiteral("رضا احمدی");
    t.customerSex = QStringLiteral("آقا");
    t.mobile = QStringLiteral("09121234567");
    t.total = 4500000;
    t.installmentCount = 3;
    t.installmentFee = 1500000;
    t.payDay = 10;
    t.startDate = JalaliDate::compose(start.year, start.month, 1);
    [&] { QVERIFY(InstallmentSchedule(db).GenerateInstallmentSchedule(t, [] { return true; })); }();
    return JalaliDate::fromText(Sql::text(Sql::scalar(db, "SELECT INSM_TDate FROM Installments WHERE INSM_Row = 1")));
}

QDateTime at(const QDate &day, int hour) { return QDateTime(day, QTime(hour, 0)); }

// "row:step:state" of every reminder, state "wait", "sms <message>" or "dropped".
QStringList reminders(const QSqlDatabase &db)
{
    QStringList out;
    QSqlQuery q = Sql::run(db, "SELECT r.SMSR_INSM_Row, r.SMSR_Step, r.SMSR_SMS_ID, s.SMS_Message FROM SmsReminders r "
                               "LEFT JOIN SMSList s ON s.SMS_ID = r.SMSR_SMS_ID ORDER BY r.SMSR_INSM_Row, r.SMSR_Step");
    while (q.next()) {
        const qint64 id = q.value(2).toLongLong();
        out << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toInt())
                   .arg(id == 0 ? QStringLiteral("wait") : id < 0 ? QStringLiteral("dropped") : "sms " + q.value(3).toString());
    }
    return out;
}
} // namespace

class RemindersTest : public QObject
{
    Q_OBJECT
private slots:
    void stepsAreChecked_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("problem"); // a part of the message; empty: accepted
        const QString ok = ReminderSteps::encode({{-5, "a"}, {0, "b"}, {30, "c"}});
        QTest::newRow("before, on and after") << ok << "";
        QTest::newRow("same day as the first reminder") << ReminderSteps::encode({{-3, "a"}}) << "بیش از یک";
        QTest::newRow("twice the same day") << ReminderSteps::encode({{7, "a"}, {7, "b"}}) << "بیش از یک";
        QTest::newRow("empty text") << ReminderSteps::encode({{7, "  "}}) << "خالی";
        QTest::newRow("a year and a day late") << ReminderSteps::encode({{366, "a"}}) << "باید بین";
        QTest::newRow("too early") << ReminderSteps::encode({{-31, "a"}}) << "باید بین";
    }
    void stepsAreChecked()
    {
        QFETCH(QString, stored);
        QFETCH(QString, problem);
        const QList<ReminderStep> steps = ReminderSteps::decode(stored);
        QVERIFY(!steps.isEmpty());
        QCOMPARE(ReminderSteps::decode(ReminderSteps::encode(steps)), steps);
        const QString why = ReminderSteps::problem(steps, -3);
        QVERIFY2(problem.isEmpty() ? why.isEmpty() : why.contains(problem), qPrintable(why));
        // Text that is not a list of steps gives none rather than half of one.
        QVERIFY(ReminderSteps::decode(QStringLiteral("[{\"day\":1}]")).isEmpty());
        QVERIFY(ReminderSteps::decode(QStringLiteral("-3,0,7")).isEmpty());
    }

    // Waiting steps are queued on their day only while the row is unpaid; a payment in full takes
    // back what the queue still holds, a reversal lets the later steps go out again.
    void stepsFollowTheRowsPayments()
    {
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        storeShop(db);
        const QDate due = scheduleInvoice(db);
        QVERIFY(due.isValid());
        // The reminder before the due date is queued at once, as it always was; the others wait.
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM SMSList").toInt(), 3);
        QCOMPARE(reminders(db).mid(0, 3), (QStringList{"1:-3:sms T 1", "1:0:wait", "1:7:wait"}));

        QCOMPARE(ReminderQueue::releaseDue(db, at(due.addDays(-3), 12)), 0); // not yet the day before
        QCOMPARE(ReminderQueue::releaseDue(db, at(due.addDays(-1), 12)), 1);
        QCOMPARE(reminders(db).mid(0, 3), (QStringList{"1:-3:sms T 1", "1:0:sms Z 1", "1:7:wait"}));
        QCOMPARE(Sql::text(Sql::scalar(db, "SELECT SMS_Date FROM SMSList WHERE SMS_Message = 'Z 1'")),
                 QLocale::c().toString(at(due, 9), QStringLiteral("yyyy-MM-dd HH:mm:ss")));

        // A send run has taken the first reminder already; the one on the day is still ours.
        Sql::run(db, "UPDATE SMSList SET SMS_Sended = 'CABCDE' WHERE SMS_Message = 'T 1'");
        PaymentLedger ledger(db);
        PaymentRequest pay;
        pay.invoiceNo = 40;
        pay.customerCode = QStringLiteral("12345679");
        pay.payDate = due.addDays(-1);
        pay.payTime = QTime(10, 0);
        pay.amount = 1500000;
        pay.payMode = InstallmentPayment::payModes().first();
        pay.user = QStringLiteral("admin");
        const PaymentOutcome paid = ledger.pay(pay);
        QVERIFY2(paid.stored(), qPrintable(paid.refusal));
        QCOMPARE(reminders(db).mid(0, 3), (QStringList{"1:-3:sms T 1", "1:0:wait", "1:7:wait"}));
        QCOMPARE(Sql::scalar(db, "SELECT COUNT(*) FROM SMSList WHERE SMS_Message = 'Z 1'").toInt(), 0);

        // Paid: its day comes and goes without a reminder.
        QCOMPARE(ReminderQueue::releaseDue(db, at(due.addDays(-1), 13)), 0);

        // The payment was a mistake: the week-late reminder goes out on its day; the one on the
        // due date is by then too late and is dropped.
        QVERIFY(ledger.reverse(paid.receiptNo, QStringLiteral("اشتباه"), QStringLiteral("admin"), 0, due.addDays(5),
                               QTime(9, 0)).stored());
        QCOMPARE(ReminderQueue::releaseDue(db, at(due.addDays(6), 12)), 1);
        QCOMPARE(reminders(db).mid(0, 3),
                 (QStringList{"1:-3:sms T 1", "1:0:dropped", QStringLiteral("1:7:sms L 1 رضا احمدی")}));

        // Rows 2 and 3 still wait for their days.
        QCOMPARE(reminders(db).mid(3), (QStringList{"2:-3:sms T 2", "2:0:wait", "2:7:wait", "3:-3:sms T 3", "3:0:wait", "3:7:wait"}));
    }

    // Steps the shop has since removed, and everything while SMS is off, are not sent.
    void settingsDecideAtTheMoment()
    {
        TestEnvironment env;
        const QSqlDatabase db = env.db();
        storeShop(db);
        const QDate due = scheduleInvoice(db);
        Sql::run(db, "UPDATE Settings SET SET_USE_SMS = 'FALSE'");
        QCOMPARE(ReminderQueue::releaseDue(db, at(due.addDays(-1), 12)), 0);
        QVERIFY(reminders(db).contains("1:0:wait"));
        Sql::run(db, "UPDATE Settings SET SET_USE_SMS = 'TRUE'");
        OptionStore(db).setValue(ReminderSteps::OptionName, ReminderSteps::encode({{0, QStringLiteral("N [INSMNO]")}}));
        QCOMPARE(ReminderQueue::releaseDue(db, at(due.addDays(6), 12)), 0); // the day's one is too late by now
        QCOMPARE(reminders(db).mid(0, 3), (QStringList{"1:-3:sms T 1", "1:0:dropped", "1:7:dropped"}));
        const QDate second =
            JalaliDate::fromText(Sql::text(Sql::scalar(db, "SELECT INSM_TDate FROM Installments WHERE INSM_Row = 2")));
        QCOMPARE(ReminderQueue::releaseDue(db, at(second.addDays(-1), 12)), 1);
        QVERIFY(reminders(db).contains("2:0:sms N 2"));
    }
};

QTEST_GUILESS_MAIN(RemindersTest)
#include "tst_reminders.moc"
