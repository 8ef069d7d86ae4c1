/*
 * Tests the birthday greeting SMS queue against a fresh test database. Helpers insert a customer
 * row and a settings row, build a customer record, and read back the customer's greetings flag and
 * the SMSList queue as pipe-joined strings. Data-driven cases check the next queue id, the year of
 * the first greeting, Esfand 30 clamping, and what happens when the question is accepted, declined
 * or never asked. The last two cases go through the customer editor: the question comes before the
 * save and its result runs inside it, and while the question is open a second connection can still
 * take the write lock.
 */
#include "ModalAnswerer.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TFvxMessageForm.h"
#include "common/ui/TvxButton.h"
#include "TestEnvironment.h"
#include "common/JalaliDate.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "data/WorkerConnection.h"
#include "masterdata/CustomerStore.h"
#include "masterdata/ui/TfrmCustomers.h"
#include "sms/BirthdayGreetingQueue.h"
#include "sms/SmsQueueWriter.h"
#include "sms/SmsTemplates.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Customer code shared by every helper; customer() carries the same number as text padded with
// zeros.
const qint64 kCode = 12345679;

// Turns a Jalali date text into a QDateTime at a whole hour, e.g. ("1403/05/10", 7) is 07:00 on
// that day.
QDateTime jalaliMoment(const QString &date, int hour)
{
    return QDateTime(JalaliDate::fromText(date), QTime(hour, 0));
}

// The flag is stored exactly as given, so an empty QString leaves the customer never answered; the
// SPONSOR type means there is no CUSTOMER row under kCode.
void storeCustomer(const QSqlDatabase &db, const QString &greetingsFlag, const QString &type = QStringLiteral("CUSTOMER"))
{
    Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Type, CUST_BDSMS_Send) VALUES (?, ?, ?)",
             {kCode, type, greetingsFlag});
}

// The template uses [SEX], [NAME] and a \r\n break; row() expects the first two filled in,
// [INSMNO] kept, and the break as \n.
void storeSettings(const QSqlDatabase &db, bool useSms, bool birthdaySms, int count)
{
    Sql::run(db, "INSERT INTO Settings (SET_USE_SMS, SET_HappyBirthday_SMS, SET_HappyBirthday_Count, "
                 "SET_HappyBirthday_Text) VALUES (?, ?, ?, ?)",
             {Sql::flag(useSms), Sql::flag(birthdaySms), count, QStringLiteral("[SEX] [NAME] [INSMNO]\r\nتبریک")});
}

// The name, family and mobile texts carry surrounding spaces; row() expects them trimmed to "مریم
// احمدی" and "0912".
BirthdayGreetingQueue::Customer customer(const QString &birthday)
{
    return {QStringLiteral("0012345679"), QStringLiteral(" مریم "), QStringLiteral("احمدی "), QStringLiteral("خانم"),
            birthday, QStringLiteral(" 0912 ")};
}

// A NULL flag reads as an empty string, which lets declinedGreetingsAreOfferedAgain tell "never
// answered" apart from FALSE.
QString greetingsFlag(const QSqlDatabase &db)
{
    return Sql::scalar(db, "SELECT CUST_BDSMS_Send FROM Customers WHERE CUST_Code = ? AND CUST_Type = 'CUSTOMER'",
                       {kCode})
        .toString();
}

// "id|to|date|message|sent" of every queued row.
QStringList queue(const QSqlDatabase &db)
{
    QStringList rows;
    // Ordering by id lets the expected lists be compared element by element; NULL columns come
    // back as empty fields, as in "4||||FALSE".
    QSqlQuery q = Sql::run(db, "SELECT SMS_ID, SMS_To, SMS_Date, SMS_Message, SMS_Sended FROM SMSList ORDER BY SMS_ID");
    while (q.next())
        rows << QStringList{Sql::text(q, "SMS_ID"), Sql::text(q, "SMS_To"), Sql::text(q, "SMS_Date"),
                            Sql::text(q, "SMS_Message"), Sql::text(q, "SMS_Sended")}
                    .join(QLatin1Char('|'));
    return rows;
}

// Expected queue line for one greeting sent at 08:00 on the given Jalali day, e.g. row(5,
// "1403/05/20") follows an existing row 4.
QString row(int id, const QString &jalaliDay)
{
    return QStringLiteral("%1|0912|%2|خانم مریم احمدی [INSMNO]\nتبریک|FALSE")
        .arg(id)
        .arg(SmsTemplates::SendMomentText(jalaliMoment(jalaliDay, 8)));
}
} // namespace

class BirthdayGreetingsTest : public QObject
{
    Q_OBJECT
private slots:
    void nextSmsId_data();
    void nextSmsId();
    void firstGreetingYear_data();
    void firstGreetingYear();
    void greetingDate_data();
    void greetingDate();
    void acceptedGreetingsAreQueuedOnce_data();
    void acceptedGreetingsAreQueuedOnce();
    void declinedGreetingsAreOfferedAgain();
    void notOffered_data();
    void notOffered();
    void customerEditorSaveOffersThem();
    void questionHoldsNoWriteLock_data();
    void questionHoldsNoWriteLock();
};

// The next id is one past the largest stored SMS_ID, whatever the insertion order, and 1 on an
// empty queue.
void BirthdayGreetingsTest::nextSmsId_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<qint64>("next");
    QTest::newRow("empty queue") << QList<int>{} << qint64(1);
    QTest::newRow("rows 3 and 7") << QList<int>{7, 3} << qint64(8);
}

void BirthdayGreetingsTest::nextSmsId()
{
    QFETCH(QList<int>, stored);
    QFETCH(qint64, next);
    TestEnvironment env;
    for (int id : stored)
        Sql::run(env.db(), "INSERT INTO SMSList (SMS_ID) VALUES (?)", {id});
    // The static lookup and the writer must agree; each append then takes the following id, e.g.
    // stored 7 and 3 give 8, then 9.
    QCOMPARE(SmsQueueWriter::NextSMSID(env.db()), next);
    SmsQueueWriter writer(env.db());
    QCOMPARE(writer.append("1", "a", QDateTime::currentDateTime()), next);
    QCOMPARE(writer.append("1", "b", QDateTime::currentDateTime()), next + 1);
}

void BirthdayGreetingsTest::firstGreetingYear_data()
{
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("year");
    // Every case is decided against the 08:00 send time on 1403/05/10: at 07:00 today's greeting
    // can still go out, at 12:00 it cannot.
    const QDateTime morning = jalaliMoment("1403/05/10", 7), noon = jalaliMoment("1403/05/10", 12);
    QTest::newRow("later this year") << "1370/05/11" << noon << 1403;
    // 05/09 is already behind 1403/05/10, so the first greeting falls in 1404.
    QTest::newRow("passed this year") << "1370/05/09" << noon << 1404;
    QTest::newRow("today before eight") << "1370/05/10" << morning << 1403;
    QTest::newRow("today after eight") << "1370/05/10" << noon << 1404;
    QTest::newRow("early in the year, passed") << "1370/01/01" << noon << 1404;
    // 12/29 still lies ahead of 05/10, so it stays in 1403.
    QTest::newRow("last day of the year") << "1370/12/29" << noon << 1403;
}

void BirthdayGreetingsTest::firstGreetingYear()
{
    QFETCH(QString, birthday);
    QFETCH(QDateTime, now);
    QFETCH(int, year);
    // Only month and day count; the birth year 1370 is dropped.
    const JalaliDate::Parts birth = JalaliDate::split(birthday);
    QCOMPARE(BirthdayGreetingQueue::firstGreetingYear(birth.month, birth.day, now), year);
}

void BirthdayGreetingsTest::greetingDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary day") << 1404 << 5 << 20 << "1404/05/20";
    QTest::newRow("Esfand 30 in a leap year") << 1403 << 12 << 30 << "1403/12/30";
    // 1404 has no Esfand 30, so the greeting moves to 12/29.
    QTest::newRow("Esfand 30 in a common year") << 1404 << 12 << 30 << "1404/12/29";
}

void BirthdayGreetingsTest::greetingDate()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, expected);
    QCOMPARE(JalaliDate::toText(BirthdayGreetingQueue::greetingDate(year, month, day)), expected);
}

void BirthdayGreetingsTest::acceptedGreetingsAreQueuedOnce_data()
{
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("days");
    // Greetings start at firstGreetingYear and cover count consecutive years: with count 3 that is
    // 1403, 1404 and 1405.
    QTest::newRow("three years from this one") << "1370/05/20" << 3
                                               << QStringList{"1403/05/20", "1404/05/20", "1405/05/20"};
    QTest::newRow("passed: from next year") << "1370/02/01" << 2 << QStringList{"1404/02/01", "1405/02/01"};
    QTest::newRow("Esfand 30 across leap years") << "1375/12/30" << 2 << QStringList{"1403/12/30", "1404/12/29"};
    // With count 0 the question is still asked and accepted, yet no row is queued.
    QTest::newRow("count 0") << "1370/05/20" << 0 << QStringList{};
}

void BirthdayGreetingsTest::acceptedGreetingsAreQueuedOnce()
{
    QFETCH(QString, birthday);
    QFETCH(int, count);
    QFETCH(QStringList, days);
    TestEnvironment env;
    storeCustomer(env.db(), QStringLiteral("FALSE"));
    storeSettings(env.db(), true, true, count);
    // An existing row 4 pushes the greetings to ids 5 onward and must come through untouched.
    Sql::run(env.db(), "INSERT INTO SMSList (SMS_ID, SMS_Sended) VALUES (4, 'FALSE')");
    BirthdayGreetingQueue greetings(env.db());
    int asked = 0;
    const QDateTime now = jalaliMoment("1403/05/10", 12);
    // The callback answers yes and counts how often it was asked; a true result means the answer
    // was taken.
    QVERIFY(greetings.QueueBirthdayGreetings(customer(birthday), now, [&] { return ++asked > 0; }));
    QCOMPARE(asked, 1);

    QStringList expected{QStringLiteral("4||||FALSE")};
    for (int k = 0; k < days.size(); ++k)
        expected << row(5 + k, days.at(k));
    QCOMPARE(queue(env.db()), expected);
    // The TRUE flag is what makes the second call below return false without asking.
    QCOMPARE(greetingsFlag(env.db()), QStringLiteral("TRUE"));

    // A later save asks nothing and queues nothing.
    QVERIFY(!greetings.QueueBirthdayGreetings(customer(birthday), now, [&] { return ++asked > 0; }));
    QCOMPARE(asked, 1);
    QCOMPARE(queue(env.db()), expected);
}

void BirthdayGreetingsTest::declinedGreetingsAreOfferedAgain()
{
    TestEnvironment env;
    // An empty flag, not FALSE, is the never-answered state.
    storeCustomer(env.db(), QString());
    storeSettings(env.db(), true, true, 2);
    BirthdayGreetingQueue greetings(env.db());
    int asked = 0;
    const QDateTime now = jalaliMoment("1403/05/10", 12);
    // The callback answers no: nothing is queued and the flag stays empty, so the next save asks
    // again.
    QVERIFY(!greetings.QueueBirthdayGreetings(customer("1370/05/20"), now, [&] { return ++asked < 0; }));
    QCOMPARE(queue(env.db()), QStringList{});
    QCOMPARE(greetingsFlag(env.db()), QString());
    QVERIFY(greetings.QueueBirthdayGreetings(customer("1370/05/20"), now, [&] { return ++asked > 0; }));
    QCOMPARE(asked, 2);
    // On an empty queue the greetings take ids 1 and 2.
    QCOMPARE(queue(env.db()), (QStringList{row(1, "1403/05/20"), row(2, "1404/05/20")}));
}

void BirthdayGreetingsTest::notOffered_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("greetings already queued") << "queued";
    QTest::newRow("not a stored customer") << "guarantor";
    QTest::newRow("no settings row") << "no settings";
    QTest::newRow("sms switched off") << "sms off";
    QTest::newRow("greetings switched off") << "greetings off";
    QTest::newRow("no birthday") << "no birthday";
}

void BirthdayGreetingsTest::notOffered()
{
    QFETCH(QString, situation);
    TestEnvironment env;
    // "queued" stores the flag as TRUE; "guarantor" stores the row as SPONSOR, so there is no
    // CUSTOMER row to greet.
    storeCustomer(env.db(), situation == "queued" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                  situation == "guarantor" ? QStringLiteral("SPONSOR") : QStringLiteral("CUSTOMER"));
    // "no settings" leaves the Settings table empty.
    if (situation != "no settings")
        storeSettings(env.db(), situation != "sms off", situation != "greetings off", 3);
    bool asked = false;
    QVERIFY(!BirthdayGreetingQueue(env.db()).QueueBirthdayGreetings(
        customer(situation == "no birthday" ? QString() : QStringLiteral("1370/05/20")),
        jalaliMoment("1403/05/10", 12), [&] { return asked = true; }));
    QVERIFY(!asked);
    QCOMPARE(queue(env.db()), QStringList{});
}

void BirthdayGreetingsTest::customerEditorSaveOffersThem()
{
    TestEnvironment env;
    storeSettings(env.db(), true, true, 2);
    // The editor's greeting hook must be set, since it is called below.
    QVERIFY(TfrmCustomers::BirthdayGreetings);
    CustomerData data;
    data.Customer.Code = QStringLiteral("0012345679");
    data.Customer.Name = QStringLiteral("مریم");
    data.Customer.Family = QStringLiteral("احمدی");
    data.Customer.Mobile1 = QStringLiteral("0912");
    // Born thirty years before a day next week (a day every year has).
    const JalaliDate::Parts next = JalaliDate::partsOf(QDate::currentDate().addDays(7));
    const int day = std::min(next.day, 29);
    data.Customer.Birthday = JalaliDate::compose(next.year - 30, next.month, day);
    // A week ahead is still to come, so the first greeting is expected in next.year at 08:00.
    const QDateTime firstMoment(BirthdayGreetingQueue::greetingDate(next.year, next.month, day), QTime(8, 0));
    ModalAnswerer answerer;
    // The next message box is answered yes and its text is recorded.
    answerer.answerMessage(true);
    // The question comes before the save; what it hands back is written inside the save.
    const std::function<void()> greetings = TfrmCustomers::BirthdayGreetings(nullptr, data.Customer, false);
    QCOMPARE(answerer.messages, QStringList{QStringLiteral("پیام|آیا پیامک تبریک تولد به این مشتری ارسال شود؟")});
    QVERIFY(greetings);
    CustomerStore(env.db()).save(data, greetings);
    // The message list is unchanged, so the save itself asks nothing further.
    QCOMPARE(answerer.messages, QStringList{QStringLiteral("پیام|آیا پیامک تبریک تولد به این مشتری ارسال شود؟")});
    QCOMPARE(greetingsFlag(env.db()), QStringLiteral("TRUE"));
    const QStringList rows = queue(env.db());
    QCOMPARE(rows.size(), 2);
    // Only id, recipient and send moment are compared; the message is checked on the second row.
    QCOMPARE(rows.at(0).section(QLatin1Char('|'), 0, 2),
             QStringLiteral("1|0912|") + SmsTemplates::SendMomentText(firstMoment));
    QCOMPARE(rows.at(1).section(QLatin1Char('|'), 0, 2),
             QStringLiteral("2|0912|") +
                 SmsTemplates::SendMomentText(
                     QDateTime(BirthdayGreetingQueue::greetingDate(next.year + 1, next.month, day), QTime(8, 0))));
    QVERIFY2(rows.at(1).contains(QStringLiteral("|خانم مریم احمدی [INSMNO]\nتبریک|")), qPrintable(rows.at(1)));
}

void BirthdayGreetingsTest::questionHoldsNoWriteLock_data()
{
    QTest::addColumn<bool>("greetedMeanwhile");
    QTest::addColumn<int>("queued");
    // An unrelated write by the other desk leaves the editor's two greetings to be queued.
    QTest::newRow("another desk writes something else") << false << 2;
    // The other desk saved the same customer and queued its greetings while the question was open.
    QTest::newRow("another desk queued them meanwhile") << true << 0;
}

// While the editor's greeting question is open, another desk on the same file can write at once.
void BirthdayGreetingsTest::questionHoldsNoWriteLock()
{
    QFETCH(bool, greetedMeanwhile);
    QFETCH(int, queued);
    TestEnvironment env;
    storeSettings(env.db(), true, true, 2);
    storeCustomer(env.db(), QStringLiteral("FALSE"));
    // The editor opens the stored customer in edit mode; QPointer tracks the form until it is
    // deleted below.
    QPointer<TfrmCustomers> f = new TfrmCustomers(OpenRequest::customer(emEdit, QStringLiteral("0012345679")));
    f->show();
    f->findChild<QLineEdit *>(QStringLiteral("edtCUST_Name"))->setText(QStringLiteral("مریم"));
    // A birthday is needed, since without one no question is offered.
    f->findChild<JalaliDateEdit *>(QStringLiteral("dtpckrCUST_Birthday"))->setDateText(QStringLiteral("1370/05/20"));

    // If the dialog never appears, this text stays and the comparison with an empty string fails.
    QString otherDesk = QStringLiteral("not asked");
    ModalAnswerer answerer;
    // Runs when the question dialog opens, while the save waits for the answer.
    answerer.onNext([&](QDialog *question) {
        {
            // The other desk's connection, to the same file or server database; it takes the
            // write lock as every save of the program does.
            WorkerConnection other(env.db().databaseName());
            const SqlDialect dialect = SqlDialect::of(other.db());
            QSqlQuery q(other.db());
            // No waiting: a held write lock fails at once.
            bool wrote = q.exec(dialect.isServer() ? QStringLiteral("SET lock_timeout = 1") : QStringLiteral("PRAGMA busy_timeout = 0")) &&
                         q.exec(dialect.beginWrite());
            // The server dialect takes an explicit lock keyed by writeLockKey; otherwise
            // beginWrite alone is relied on.
            if (wrote && dialect.isServer()) {
                q.prepare(dialect.writeLock());
                q.addBindValue(SqlDialect::writeLockKey());
                wrote = q.exec();
            }
            wrote = wrote &&
                    q.exec(greetedMeanwhile ? QStringLiteral("UPDATE Customers SET CUST_BDSMS_Send = 'TRUE'")
                                            : QStringLiteral("INSERT INTO Customers (CUST_Code, CUST_Type) VALUES (99, 'CUSTOMER')")) &&
                    q.exec(QStringLiteral("COMMIT"));
            // Empty on success; on failure the error text, which the QCOMPARE below then shows.
            otherDesk = wrote ? QString() : q.lastError().text();
            // The rollback ends the failed transaction before the connection closes.
            if (!wrote)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        // Clicking OK answers yes, so the save goes on with greetings.
        qobject_cast<TFvxMessageForm *>(question)->FOK->click();
    });
    f->findChild<TvxButton *>(QStringLiteral("btnCustomer_Save"))->click();
    QCOMPARE(otherDesk, QString());
    QCOMPARE(answerer.messages, QStringList{QStringLiteral("پیام|آیا پیامک تبریک تولد به این مشتری ارسال شود؟")});
    QCOMPARE(CustomerStore(env.db()).load(QStringLiteral("0012345679")).Customer.Name, QStringLiteral("مریم"));
    QCOMPARE(greetingsFlag(env.db()), QStringLiteral("TRUE"));
    // When the other desk already set the flag, the save queues nothing: the flag is read again
    // inside the save, after the answer.
    QCOMPARE(queue(env.db()).size(), queued);
    delete f;
}

// QTEST_MAIN gives the test the application object that the editor's widgets need.
QTEST_MAIN(BirthdayGreetingsTest)
#include "tst_birthdaygreetings.moc"
