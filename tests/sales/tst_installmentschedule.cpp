/*
 * Checks InstallmentSchedule::GenerateInstallmentSchedule, which writes a prepayment row plus one
 * row per installment for an invoice and marks the invoice as installmented. It can also queue SMS
 * reminders after asking through a callback. terms() builds valid terms with a padded invoice
 * number and mobile, and the tests show both stored trimmed. storeInvoice and storeSmsSettings
 * seed the invoice and the reminder settings. FailingWrite adds a trigger that makes one write
 * fail, which shows that a run failing partway leaves every table as it was.
 */
#include "FailingWrite.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "sales/InstallmentSchedule.h"
#include "sms/SmsTemplates.h"
#include "sms/ui/InstallmentReminderPrompt.h"

#include <QtTest>

namespace {
// Used as the terms' today: the prepayment row's due date and every row's made date.
const QString kToday = QStringLiteral("1395/07/16");

InstallmentSchedule::Terms terms(const QString &start, int payDay, int count)
{
    InstallmentSchedule::Terms t;
    // The padded invoice number is stored as 12, and the mobile as 09121234567 without its blanks.
    t.invoiceNo = QStringLiteral(" 12 ");
    t.customerCode = QStringLiteral("0012345679");
    t.customerName = QStringLiteral("علی رضایی");
    t.customerSex = QStringLiteral("آقا");
    t.mobile = QStringLiteral(" 09121234567 ");
    t.total = 20000000;
    t.prepayment = 2000000;
    t.installmentCount = count;
    t.installmentFee = 1500000;
    t.payDay = payDay;
    t.startDate = start;
    t.today = kToday;
    return t;
}

void storeInvoice(const QSqlDatabase &db, qint64 no = 12, const QString &installmented = QStringLiteral("FALSE"))
{
    Sql::run(db, "INSERT INTO InvoiceList (INVL_No, INVL_CUST_Code, INVL_Installmented) VALUES (?, ?, ?)",
             {no, 12345679LL, installmented});
}

// The settings row as far as reminders go.
void storeSmsSettings(const QSqlDatabase &db, bool useSms, bool scheduleSms, int day,
                      const QString &text = QStringLiteral("[INSMNO]"))
{
    Sql::run(db, "DELETE FROM Settings");
    Sql::run(db, "INSERT INTO Settings (SET_USE_SMS, SET_Schedule_SMS, SET_Schedule_Day, SET_Schedule_Text) "
                 "VALUES (?, ?, ?, ?)",
             {Sql::flag(useSms), Sql::flag(scheduleSms), day, text});
}

QString installmented(const QSqlDatabase &db, qint64 no = 12)
{
    return Sql::scalar(db, "SELECT INVL_Installmented FROM InvoiceList WHERE INVL_No = ?", {no}).toString();
}

int count(const QSqlDatabase &db, const QString &table)
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// "row:year/month/day=tdate fee" of every stored row, in row order.
QStringList scheduleRows(const QSqlDatabase &db)
{
    QStringList rows;
    QSqlQuery q = Sql::run(db, "SELECT INSM_Row, INSM_Year, INSM_Month, INSM_Day, INSM_TDate, INSM_Fee "
                               "FROM Installments ORDER BY INSM_Row");
    while (q.next())
        rows << QStringLiteral("%1:%2/%3/%4=%5 %6")
                    .arg(Sql::text(q, "INSM_Row"), Sql::text(q, "INSM_Year"), Sql::text(q, "INSM_Month"),
                         Sql::text(q, "INSM_Day"), Sql::text(q, "INSM_TDate"), Sql::text(q, "INSM_Fee"));
    return rows;
}

// Reads installment rows only, leaving out prepayment row 0.
QStringList storedDueDates(const QSqlDatabase &db)
{
    QStringList dates;
    QSqlQuery q = Sql::run(db, "SELECT INSM_TDate FROM Installments WHERE INSM_Row > 0 ORDER BY INSM_Row");
    while (q.next())
        dates << q.value(0).toString();
    return dates;
}
} // namespace

class InstallmentScheduleTest : public QObject
{
    Q_OBJECT
private slots:
    void dueDates_data();
    void dueDates();
    void storesEveryColumnOfTheRows();
    void zeroInstallmentsStillMarkTheInvoice();
    void boundaryCountsAreScheduled_data();
    void boundaryCountsAreScheduled();
    void numbersFollowTheLargestStoredId();
    void reminders_data();
    void reminders();
    void userAnswersTheReminderQuestion_data();
    void userAnswersTheReminderQuestion();
    void reminderMomentsAndTexts_data();
    void reminderMomentsAndTexts();
    void refusedBeforeAnythingIsWritten_data();
    void refusedBeforeAnythingIsWritten();
    void failureLeavesNothingBehind_data();
    void failureLeavesNothingBehind();
};

// The first installment falls on the pay day of the month after the start month, whatever the
// start day. For example, start 1395/05/30 with pay day 25 gives 1395/06/25. A pay day the month
// lacks moves to its last day. Months 7 to 11 have 30 days, and Esfand has 30 in 1395 and 29 in
// 1396.
void InstallmentScheduleTest::dueDates_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("payDay");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("month after the start month") << "1395/07/15" << 5 << 3
                                                 << QStringList{"1395/08/05", "1395/09/05", "1395/10/05"};
    QTest::newRow("into the next year") << "1395/12/20" << 10 << 2 << QStringList{"1396/01/10", "1396/02/10"};
    QTest::newRow("fourteen months roll the year twice")
        << "1395/11/01" << 1 << 14
        << QStringList{"1395/12/01", "1396/01/01", "1396/02/01", "1396/03/01", "1396/04/01",
                       "1396/05/01", "1396/06/01", "1396/07/01", "1396/08/01", "1396/09/01",
                       "1396/10/01", "1396/11/01", "1396/12/01", "1397/01/01"};
    QTest::newRow("pay day before the start day") << "1395/05/30" << 25 << 1 << QStringList{"1395/06/25"};
    // A pay day the month lacks falls on the month's last day.
    QTest::newRow("31 in the short months") << "1395/05/01" << 31 << 3
                                            << QStringList{"1395/06/31", "1395/07/30", "1395/08/30"};
    QTest::newRow("30 in Esfand of a leap year") << "1395/11/10" << 30 << 1 << QStringList{"1395/12/30"};
    QTest::newRow("30 in Esfand of a common year") << "1396/11/10" << 30 << 2 << QStringList{"1396/12/29", "1397/01/30"};
}

void InstallmentScheduleTest::dueDates()
{
    QFETCH(QString, start);
    QFETCH(int, payDay);
    QFETCH(int, count);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    storeInvoice(env.db());
    InstallmentSchedule(env.db()).GenerateInstallmentSchedule(terms(start, payDay, count));
    const QStringList got = storedDueDates(env.db());
    QCOMPARE(got, expected);
    // Year, month and day agree with the due date, so every stored due date is a real date.
    QSqlQuery q = Sql::run(env.db(), "SELECT INSM_Year, INSM_Month, INSM_Day, INSM_TDate FROM Installments "
                                     "WHERE INSM_Row > 0");
    while (q.next()) {
        QCOMPARE(JalaliDate::compose(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()), q.value(3).toString());
        QVERIFY(JalaliDate::isValidText(q.value(3).toString()));
    }
}

// Invoice 13 must keep FALSE. With no callback passed, no reminders are queued, and the result is
// false.
void InstallmentScheduleTest::storesEveryColumnOfTheRows()
{
    TestEnvironment env;
    storeInvoice(env.db());
    storeInvoice(env.db(), 13);
    QVERIFY(!InstallmentSchedule(env.db()).GenerateInstallmentSchedule(terms("1395/07/15", 5, 3)));

    // Row 0 carries the start month with the pay day in its split columns but has today as its due
    // date.
    QCOMPARE(scheduleRows(env.db()), (QStringList{"0:1395/7/5=" + kToday + " 2000000", "1:1395/8/5=1395/08/05 1500000",
                                                  "2:1395/9/5=1395/09/05 1500000", "3:1395/10/5=1395/10/05 1500000"}));
    QSqlQuery q = Sql::run(env.db(), "SELECT * FROM Installments ORDER BY INSM_Row");
    while (q.next()) {
        QCOMPARE(Sql::text(q, "INSM_Date"), kToday);
        QCOMPARE(Sql::text(q, "INSM_Total_Price"), QStringLiteral("20000000"));
        QCOMPARE(Sql::text(q, "INSM_Num"), QStringLiteral("3"));
        QCOMPARE(Sql::text(q, "INSM_Status"), QStringLiteral("پرداخت نشده"));
        for (const char *zero : {"INSM_Payed_Fee", "INSM_Delay_Day", "INSM_Delay_Fee"})
            QCOMPARE(Sql::text(q, zero), QStringLiteral("0"));
        for (const char *empty : {"INSM_Pay_Date", "INSM_Pay_Time", "INSM_Tracking_Code", "INSM_Pay_Mode",
                                  "INSM_Pay_Description"})
            QCOMPARE(Sql::text(q, empty), QString());
        QCOMPARE(Sql::text(q, "INSM_INVL_No"), QStringLiteral("12"));
        QCOMPARE(Sql::text(q, "INSM_CUST_Code"), QStringLiteral("12345679"));
        QCOMPARE(Sql::text(q, "INSM_SMS_Sended"), QStringLiteral("FALSE"));
    }
    QCOMPARE(installmented(env.db()), QStringLiteral("TRUE"));
    QCOMPARE(installmented(env.db(), 13), QStringLiteral("FALSE"));
}

void InstallmentScheduleTest::zeroInstallmentsStillMarkTheInvoice()
{
    TestEnvironment env;
    storeInvoice(env.db());
    InstallmentSchedule(env.db()).GenerateInstallmentSchedule(terms("1395/07/15", 5, 0));
    QCOMPARE(scheduleRows(env.db()), QStringList{"0:1395/7/5=" + kToday + " 2000000"});
    QCOMPARE(installmented(env.db()), QStringLiteral("TRUE"));
}

// Covers the edge counts 0, 1 and 120. 120 times 10^15 is 1.2*10^17, which still fits in a qint64.
void InstallmentScheduleTest::boundaryCountsAreScheduled_data()
{
    QTest::addColumn<int>("installments");
    QTest::addColumn<qint64>("fee");
    QTest::newRow("0") << 0 << qint64(1500000);
    QTest::newRow("1") << 1 << qint64(1500000);
    QTest::newRow("120 of 10^15 rials") << 120 << qint64(1'000'000'000'000'000);
}

void InstallmentScheduleTest::boundaryCountsAreScheduled()
{
    QFETCH(int, installments);
    QFETCH(qint64, fee);
    TestEnvironment env;
    storeInvoice(env.db());
    storeSmsSettings(env.db(), true, true, 0);
    InstallmentSchedule::Terms t = terms("1395/07/15", 5, installments);
    t.installmentFee = fee;
    // The callback always agrees, so each installment row gets one SMS and the prepayment row
    // none.
    InstallmentSchedule(env.db()).GenerateInstallmentSchedule(t, [] { return true; });
    QCOMPARE(installmented(env.db()), QStringLiteral("TRUE"));
    QCOMPARE(count(env.db(), "Installments"), installments + 1);
    QCOMPARE(count(env.db(), "SMSList"), installments);
    // The schedule's own sum stays exact at the largest terms.
    QCOMPARE(Sql::scalar(env.db(), "SELECT SUM(INSM_Fee) FROM Installments WHERE INSM_Row > 0").toLongLong(),
             fee * installments);
}

// NextInstallmentID is the largest stored id plus one, or 1 on an empty table. Ids 40 down to 1
// are inserted, so the last row stored has id 1, yet the next id is 41. The new schedule's rows
// take 41 to 47 in row order.
void InstallmentScheduleTest::numbersFollowTheLargestStoredId()
{
    TestEnvironment env;
    storeInvoice(env.db());
    InstallmentSchedule schedule(env.db());
    QCOMPARE(schedule.NextInstallmentID(), 1);
    for (int id = 40; id >= 1; --id) // stored out of order: the largest number counts, not the last row
        Sql::run(env.db(), "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_INVL_No) VALUES (?, ?, 5)", {id, id});
    QCOMPARE(schedule.NextInstallmentID(), 41);
    schedule.GenerateInstallmentSchedule(terms("1395/07/15", 5, 6));
    QSqlQuery q = Sql::run(env.db(), "SELECT INSM_ID, INSM_Row FROM Installments WHERE INSM_INVL_No = 12 ORDER BY INSM_Row");
    QStringList ids;
    while (q.next())
        ids << Sql::text(q, "INSM_Row") + QLatin1Char('=') + Sql::text(q, "INSM_ID");
    QCOMPARE(ids, (QStringList{"0=41", "1=42", "2=43", "3=44", "4=45", "5=46", "6=47"}));
}

// The question is asked only when a settings row exists and both SMS flags are on. Reminders are
// queued only when the answer is also yes.
void InstallmentScheduleTest::reminders_data()
{
    QTest::addColumn<bool>("settingsRow");
    QTest::addColumn<bool>("useSms");
    QTest::addColumn<bool>("scheduleSms");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("queued");
    QTest::newRow("accepted") << true << true << true << true << true << true;
    QTest::newRow("declined") << true << true << true << false << true << false;
    QTest::newRow("no settings row") << false << true << true << true << false << false;
    QTest::newRow("sms switched off") << true << false << true << true << false << false;
    QTest::newRow("reminders switched off") << true << true << false << true << false << false;
}

void InstallmentScheduleTest::reminders()
{
    QFETCH(bool, settingsRow);
    QFETCH(bool, useSms);
    QFETCH(bool, scheduleSms);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, queued);
    TestEnvironment env;
    storeInvoice(env.db());
    if (settingsRow)
        storeSmsSettings(env.db(), useSms, scheduleSms, 0);
    // Ids 3 and 7 already exist, so new reminders are numbered from 8.
    for (int id : {3, 7}) // queued earlier and not sent yet
        Sql::run(env.db(), "INSERT INTO SMSList (SMS_ID, SMS_Sended) VALUES (?, 'FALSE')", {id});

    int questions = 0;
    // The callback counts how often it is called. It returns the wanted answer only while the
    // Installments table is still empty, so a question asked after writing would count as a no.
    const bool result = InstallmentSchedule(env.db()).GenerateInstallmentSchedule(terms("1395/07/15", 5, 12), [&] {
        ++questions;
        // Asked before anything of the schedule is written.
        return count(env.db(), "Installments") == 0 && answer;
    });
    QCOMPARE(questions, asked ? 1 : 0);
    QCOMPARE(result, queued);
    const QString flag = Sql::flag(queued);
    // All 13 rows, the prepayment plus 12 installments, carry the sent flag TRUE when reminders
    // were queued and FALSE otherwise.
    QCOMPARE(Sql::scalar(env.db(), "SELECT COUNT(*) FROM Installments WHERE INSM_SMS_Sended = ?", {flag}).toInt(), 13);

    QStringList rows;
    QSqlQuery q = Sql::run(env.db(), "SELECT SMS_ID, SMS_Message, SMS_To, SMS_Sended FROM SMSList WHERE SMS_ID > 7 "
                                     "ORDER BY SMS_ID");
    while (q.next())
        rows << QStringList{Sql::text(q, "SMS_ID"), Sql::text(q, "SMS_Message"), Sql::text(q, "SMS_To"),
                            Sql::text(q, "SMS_Sended")}
                    .join(QLatin1Char('|'));
    QStringList expected;
    if (queued)
        for (int row = 1; row <= 12; ++row) // none for the prepayment row, numbered on from the largest id
            expected << QStringLiteral("%1|%2|09121234567|FALSE").arg(7 + row).arg(row);
    QCOMPARE(rows, expected);
    QCOMPARE(count(env.db(), "SMSList"), 2 + expected.size());
}

void InstallmentScheduleTest::userAnswersTheReminderQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// InstallmentReminderPrompt::question(nullptr) gives a callback that raises a message box. The
// ModalAnswerer answers it, and the box's title and text are recorded joined by "|". Two
// installments mean two queued reminders after a yes.
void InstallmentScheduleTest::userAnswersTheReminderQuestion()
{
    QFETCH(bool, answer);
    TestEnvironment env;
    storeInvoice(env.db());
    storeSmsSettings(env.db(), true, true, 1);
    ModalAnswerer answerer;
    answerer.answerMessage(answer);
    QCOMPARE(InstallmentSchedule(env.db()).GenerateInstallmentSchedule(terms("1395/07/15", 5, 2),
                                                                       InstallmentReminderPrompt::question(nullptr)),
             answer);
    QCOMPARE(answerer.messages, QStringList{QStringLiteral("پیام|آیا پیامک سررسید اقساط به این مشتری ارسال شود؟")});
    QCOMPARE(count(env.db(), "SMSList"), answer ? 2 : 0);
}

// Reminders are sent at 09:00, daysBefore days ahead of the due date. For example, due 1396/01/02
// minus 3 days gives 1395/12/29, since Esfand of 1395 has 30 days. Due 1397/01/01 minus 7 gives
// 1396/12/23, since Esfand of 1396 has 29.
void InstallmentScheduleTest::reminderMomentsAndTexts_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("payDay");
    QTest::addColumn<int>("daysBefore");
    QTest::addColumn<QString>("sendDay");
    QTest::newRow("on the due date") << "1395/07/15" << 5 << 0 << "1395/08/05";
    QTest::newRow("three days before") << "1395/07/15" << 5 << 3 << "1395/08/02";
    QTest::newRow("across a month") << "1395/07/15" << 2 << 3 << "1395/07/29";
    QTest::newRow("across a year into a leap Esfand") << "1395/12/15" << 2 << 3 << "1395/12/29";
    QTest::newRow("seven days before") << "1396/12/15" << 1 << 7 << "1396/12/23";
}

void InstallmentScheduleTest::reminderMomentsAndTexts()
{
    QFETCH(QString, start);
    QFETCH(int, payDay);
    QFETCH(int, daysBefore);
    QFETCH(QString, sendDay);
    TestEnvironment env;
    storeInvoice(env.db());
    // \r\n becomes \n, and blanks and line breaks at both ends are dropped. [sex] matches in lower
    // case, [MELI] becomes the customer code with its zeros, and [INSMFEE] becomes the plain
    // number. The unknown [OTHER] is left as written.
    storeSmsSettings(env.db(), true, true, daysBefore,
                     "\r\n [sex] [NAME]\r\nقسط [INSMNO] از [INSMQTY] فاکتور [INVOICE] ([MELI])\r\n"
                     "[INSMDATE]: [INSMFEE] ریال [OTHER]  \r\n");
    InstallmentSchedule::Terms t = terms(start, payDay, 1);
    t.customerSex = QStringLiteral("خانم");
    t.customerName = QStringLiteral("مریم احمدی");
    QVERIFY(InstallmentSchedule(env.db()).GenerateInstallmentSchedule(t, [] { return true; }));

    const QString due = storedDueDates(env.db()).value(0);
    QSqlQuery q = Sql::run(env.db(), "SELECT SMS_Date, SMS_Message FROM SMSList");
    QVERIFY(q.next());
    // SMS_Date holds the moment in SmsTemplates' text form, which must parse back to the same
    // moment.
    const QDateTime moment(JalaliDate::fromText(sendDay), QTime(9, 0));
    QCOMPARE(q.value(0).toString(), SmsTemplates::SendMomentText(moment));
    QCOMPARE(SmsTemplates::ParseSendMoment(q.value(0).toString()), moment);
    QCOMPARE(q.value(1).toString(), QStringLiteral("خانم مریم احمدی\nقسط 1 از 1 فاکتور 12 (0012345679)\n") + due +
                                        QStringLiteral(": 1500000 ریال [OTHER]"));
}

// Each case breaks one term. The pay day falls outside 1 to 31, or the start date is invalid
// (month 7 has 30 days) or uses the wrong separator. The invoice number is not a number, is not
// stored, or is already installmented. The count is above 120 or negative, or the fee is above
// 10^15.
void InstallmentScheduleTest::refusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("pay day 0") << "payDay" << "0";
    QTest::newRow("pay day 32") << "payDay" << "32";
    QTest::newRow("three-digit pay day") << "payDay" << "105";
    QTest::newRow("negative pay day") << "payDay" << "-5";
    QTest::newRow("start date no calendar has") << "start" << "1395/07/31";
    QTest::newRow("start date not a date") << "start" << "1395-07-15";
    QTest::newRow("invoice number not a number") << "invoice" << "12a";
    QTest::newRow("invoice not stored") << "invoice" << "99";
    QTest::newRow("invoice already installmented") << "installmented" << "TRUE";
    QTest::newRow("121 installments") << "count" << "121";
    QTest::newRow("2^31-1 installments") << "count" << "2147483647";
    QTest::newRow("negative count") << "count" << "-1";
    QTest::newRow("installment 10^15+1") << "fee" << "1000000000000001";
    QTest::newRow("installment 9e18") << "fee" << "9000000000000000000";
}

void InstallmentScheduleTest::refusedBeforeAnythingIsWritten()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    TestEnvironment env;
    // The invoice's flag is TRUE only in the already-installmented case.
    storeInvoice(env.db(), 12, field == "installmented" ? value : QStringLiteral("FALSE"));
    storeSmsSettings(env.db(), true, true, 0);
    InstallmentSchedule::Terms t = terms("1395/07/15", 5, 3);
    if (field == "payDay")
        t.payDay = value.toInt();
    else if (field == "start")
        t.startDate = value;
    else if (field == "invoice")
        t.invoiceNo = value;
    else if (field == "count")
        t.installmentCount = value.toInt();
    else if (field == "fee")
        t.installmentFee = value.toLongLong();
    bool asked = false;
    // Bad terms throw DbError before the reminder question is asked and before any row, SMS or
    // flag is written.
    QVERIFY_THROWS_EXCEPTION(DbError, InstallmentSchedule(env.db()).GenerateInstallmentSchedule(t, [&] {
        asked = true;
        return true;
    }));
    QVERIFY(!asked);
    QCOMPARE(count(env.db(), "Installments"), 0);
    QCOMPARE(count(env.db(), "SMSList"), 0);
    QCOMPARE(installmented(env.db()), field == "installmented" ? value : QStringLiteral("FALSE"));
}

void InstallmentScheduleTest::failureLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");
    // The trigger fails the run at different stages: before row 3, after the last row 4 (the count
    // is 4), before the second reminder (whose message is '2'), or when the invoice is marked.
    QTest::newRow("third installment row") << "BEFORE INSERT" << "Installments" << "NEW.INSM_Row = 3";
    QTest::newRow("last installment row") << "AFTER INSERT" << "Installments" << "NEW.INSM_Row = 4";
    QTest::newRow("second reminder") << "BEFORE INSERT" << "SMSList" << "NEW.SMS_Message = '2'";
    QTest::newRow("marking the invoice") << "BEFORE UPDATE" << "InvoiceList" << "";
}

void InstallmentScheduleTest::failureLeavesNothingBehind()
{
    QFETCH(QString, when);
    QFETCH(QString, table);
    QFETCH(QString, condition);
    TestEnvironment env;
    storeInvoice(env.db());
    storeSmsSettings(env.db(), true, true, 0);
    FailingWrite failing(env.db(), when, table, condition);
    InstallmentSchedule schedule(env.db());
    // Whatever stage fails, the run leaves no installment, no SMS and an unmarked invoice behind.
    QVERIFY_THROWS_EXCEPTION(DbError, schedule.GenerateInstallmentSchedule(terms("1395/07/15", 5, 4), [] { return true; }));
    QCOMPARE(count(env.db(), "Installments"), 0);
    QCOMPARE(count(env.db(), "SMSList"), 0);
    QCOMPARE(installmented(env.db()), QStringLiteral("FALSE"));

    // The invoice can be scheduled again once the fault is gone, and its numbering starts afresh.
    failing.remove();
    // Once the trigger is removed, the same terms succeed. Ids start again at 1 in both tables,
    // giving 5 rows (prepayment plus 4) and 4 reminders.
    QVERIFY(schedule.GenerateInstallmentSchedule(terms("1395/07/15", 5, 4), [] { return true; }));
    QCOMPARE(Sql::scalar(env.db(), "SELECT MIN(INSM_ID) FROM Installments").toInt(), 1);
    QCOMPARE(Sql::scalar(env.db(), "SELECT MIN(SMS_ID) FROM SMSList").toInt(), 1);
    QCOMPARE(count(env.db(), "Installments"), 5);
    QCOMPARE(count(env.db(), "SMSList"), 4);
    QCOMPARE(installmented(env.db()), QStringLiteral("TRUE"));
}

QTEST_MAIN(InstallmentScheduleTest)
#include "tst_installmentschedule.moc"
