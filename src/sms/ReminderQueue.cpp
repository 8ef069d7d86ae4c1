#include "ReminderQueue.h"
#include "data/SqlDialect.h"
#include "common/JalaliDate.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/SqlTransaction.h"
#include "data/SqliteStatement.h"
#include "settings/SettingsStore.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

namespace {
const QString kPaid = QStringLiteral("پرداخت شد");
constexpr qint64 kWaiting = 0, kDropped = -1;

// "yyyy-MM-dd" and then the clock, as the C locale writes a day: written digit by digit, since a
// schedule writes two of these for each of its rows.
QString dayWith(const QDate &day, QLatin1StringView clock)
{
    if (day.year() < 1000 || day.year() > 9999)
        return QLocale::c().toString(day, QStringLiteral("yyyy-MM-dd")) + clock;
    const int y = day.year(), m = day.month(), d = day.day();
    const char text[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10), '-',
                           char('0' + m / 10),   char('0' + m % 10),       '-',                     char('0' + d / 10),
                           char('0' + d % 10)};
    return QLatin1StringView(text, 10) + clock;
}
} // namespace

ReminderQueue::ReminderQueue(const QSqlDatabase &db, const Invoice &invoice)
    : m_db(db), m_invoice(invoice), m_writer(db)
{
}

ReminderQueue::~ReminderQueue() = default;

bool ReminderQueue::QueueInstallmentReminders(const std::function<bool()> &confirm)
{
    m_accepted = false;
    {
        SqliteStatement q(m_db,
                          QStringLiteral("SELECT SET_USE_SMS, SET_Schedule_SMS, SET_Schedule_Day, SET_Schedule_Text "
                                         "FROM Settings LIMIT 1"),
                          SqliteStatement::Reuse::Kept);
        if (!q.next() || !Sql::isTrue(q.value(0)) || !Sql::isTrue(q.value(1)))
            return false;
        m_daysBefore = std::clamp(q.value(2).toInt(), 0, 7);
        m_template = q.text(3).trimmed();
    }
    // The settings screen shows the default text until one is stored; an empty stored text means that one.
    if (m_template.isEmpty())
        m_template = SettingsStore::defaultScheduleText();
    m_steps = ReminderSteps::load(m_db);
    m_accepted = confirm && confirm();
    return m_accepted;
}

void ReminderQueue::queue(int row, const QString &dueDate)
{
    if (!m_accepted)
        return;
    const QDate due = JalaliDate::fromText(dueDate);
    if (!due.isValid())
        throw DbError(QStringLiteral("تاریخ سررسید قسط %1 معتبر نیست: %2").arg(row).arg(dueDate),
                      QStringLiteral("reminder of row %1: invalid due date %2").arg(row).arg(dueDate));
    if (!m_now.isValid())
        m_now = QDateTime::currentDateTime();
    SmsTemplates::Reminder r;
    r.customerSex = m_invoice.customerSex;
    r.customerCode = m_invoice.customerCode;
    r.customerName = m_invoice.customerName;
    r.invoiceNo = m_invoice.invoiceNo;
    r.row = row;
    r.count = m_invoice.count;
    r.dueDate = dueDate;
    r.fee = m_invoice.fee;
    // Every moment is 09:00 of a day: written from the day itself, since each local date and time
    // made would have the C library look the time zone up again, row after row.
    const QDate sendDay = due.addDays(-m_daysBefore);
    const qint64 id = m_writer.append(m_invoice.mobile, SmsTemplates::ApplySMSTemplate(m_template, SmsTemplates::reminderValues(r)),
                                      dayWith(sendDay, QLatin1StringView(" 09:00:00")));
    link(row, -m_daysBefore, sendDay, id);

    // A step whose moment has already passed reminds of nothing any more.
    const QDate today = m_now.date();
    const bool nineStillAhead = m_now.time() <= QTime(9, 0);
    for (const ReminderStep &step : m_steps) {
        const QDate at = due.addDays(step.day);
        if (step.day != -m_daysBefore && (at > today || (at == today && nineStillAhead)))
            link(row, step.day, at, kWaiting);
    }
}

void ReminderQueue::link(int row, int step, const QDate &day, qint64 smsId)
{
    if (!m_link)
        m_link = std::make_unique<SqliteStatement>(
            m_db,
            QStringLiteral("INSERT INTO SmsReminders (SMSR_SMS_ID, SMSR_INVL_No, SMSR_INSM_Row, SMSR_Step, "
                           "SMSR_Moment) VALUES (?, ?, ?, ?, ?)"),
            SqliteStatement::Reuse::Kept);
    // As momentKey writes 09:00 of that day.
    m_link->bind({smsId, m_invoice.invoiceNo.trimmed().toLongLong(), row, step, dayWith(day, QLatin1StringView(" 09:00"))});
    m_link->next();
    m_link->reset();
}

QDateTime ReminderQueue::reminderMoment(const QString &dueDate, int daysBefore)
{
    const QDate due = JalaliDate::fromText(dueDate);
    if (!due.isValid())
        return QDateTime();
    return QDateTime(due.addDays(-daysBefore), QTime(9, 0));
}

QString ReminderQueue::momentKey(const QDateTime &moment)
{
    return QLocale::c().toString(moment, QStringLiteral("yyyy-MM-dd HH:mm"));
}

int ReminderQueue::releaseDue(const QSqlDatabase &db, const QDateTime &now)
{
    SqlTransaction tx(db);
    QString firstText;
    {
        SqliteStatement s(db,
                          QStringLiteral("SELECT SET_USE_SMS, SET_Schedule_Text FROM Settings ORDER BY rowid LIMIT 1"),
                          SqliteStatement::Reuse::Kept);
        if (!s.next() || s.text(0) != QLatin1String("TRUE"))
            return 0; // they wait until SMS is switched on again, or until they are too late
        firstText = s.text(1).trimmed();
    }
    if (firstText.isEmpty())
        firstText = SettingsStore::defaultScheduleText();
    QHash<int, QString> texts;
    for (const ReminderStep &step : ReminderSteps::load(db))
        texts.insert(step.day, step.text);

    struct Due {
        qint64 invoiceNo = 0;
        int row = 0, step = 0;
        QString moment;
    };
    QList<Due> due;
    {
        SqliteStatement q(db,
                          QStringLiteral("SELECT SMSR_INVL_No, SMSR_INSM_Row, SMSR_Step, SMSR_Moment FROM SmsReminders "
                                         "WHERE SMSR_SMS_ID = ? AND SMSR_Moment <= ? ORDER BY SMSR_Moment"),
                          SqliteStatement::Reuse::Kept);
        q.bind({kWaiting, momentKey(now.addDays(kQueuedDaysAhead))});
        while (q.next())
            due.append({q.integer(0), int(q.integer(1)), int(q.integer(2)), q.text(3)});
    }
    const QString tooLate = momentKey(now.addDays(-kLateDaysAllowed));
    SmsQueueWriter writer(db);
    SqliteStatement mark(db,
                         QStringLiteral("UPDATE SmsReminders SET SMSR_SMS_ID = ? WHERE SMSR_INVL_No = ? AND "
                                        "SMSR_INSM_Row = ? AND SMSR_Step = ? AND SMSR_SMS_ID = ?"),
                         SqliteStatement::Reuse::Kept);
    auto setState = [&](const Due &d, qint64 state) {
        mark.bind({state, d.invoiceNo, d.row, d.step, kWaiting});
        mark.next();
        mark.reset();
    };
    int queued = 0;
    for (const Due &d : due) {
        // Steps the shop has since removed are not sent; the reminder before the due date goes
        // with the settings row's text, whatever its number of days is now.
        const QString text = texts.value(d.step, d.step <= 0 && d.step >= -7 ? firstText : QString());
        if (d.moment < tooLate || text.isEmpty()) {
            setState(d, kDropped);
            continue;
        }
        SqliteStatement row(db,
                            QStringLiteral("SELECT i.INSM_Status, i.INSM_TDate, i.INSM_Num, i.INSM_Fee, i.INSM_CUST_Code, "
                                           "i.INSM_SMS_Sended, c.CUST_Name, c.CUST_Family, c.CUST_Sex, c.CUST_Mobile1 "
                                           "FROM Installments i LEFT JOIN Customers c ON c.CUST_Type = 'CUSTOMER' AND "
                                           "c.CUST_Code = i.INSM_CUST_Code WHERE i.INSM_INVL_No = ? AND i.INSM_Row = ? "
                                           "LIMIT 1"),
                            SqliteStatement::Reuse::Kept);
        row.bind({d.invoiceNo, d.row});
        if (!row.next() || row.text(5) != QLatin1String("TRUE")) {
            setState(d, kDropped); // the schedule is gone, or it never had reminders
            continue;
        }
        if (row.text(0) == kPaid)
            continue; // paid: it waits, in case the payment is reversed before it is too late
        SmsTemplates::Reminder r;
        r.customerSex = row.text(8);
        r.customerCode = row.text(4);
        r.customerName = (row.text(6).trimmed() + QLatin1Char(' ') + row.text(7).trimmed()).trimmed();
        r.invoiceNo = QString::number(d.invoiceNo);
        r.row = d.row;
        r.count = int(row.integer(2));
        r.dueDate = row.text(1);
        r.fee = row.integer(3);
        const QString mobile = row.text(9);
        const QDateTime moment = QDateTime::fromString(d.moment, QStringLiteral("yyyy-MM-dd HH:mm"));
        const qint64 id = writer.append(mobile, SmsTemplates::ApplySMSTemplate(text, SmsTemplates::reminderValues(r)),
                                        moment < now ? now : moment);
        setState(d, id);
        ++queued;
    }
    {
        // What was sent or dropped long ago is of no more use.
        SqliteStatement prune(db, QStringLiteral("DELETE FROM SmsReminders WHERE SMSR_SMS_ID <> ? AND SMSR_Moment < ?"),
                              SqliteStatement::Reuse::Kept);
        prune.bind({kWaiting, momentKey(now.addDays(-90))});
        prune.next();
    }
    tx.commit();
    return queued;
}

void ReminderQueue::withdraw(const QSqlDatabase &db, qint64 invoiceNo, int row)
{
    if (SqlDialect::of(db).isServer()) {
        // The same in one round trip: the row's messages no send run has claimed are deleted, and
        // the links of exactly those wait again.
        SqliteStatement take(db,
                             QStringLiteral("WITH gone AS (DELETE FROM SMSList WHERE SMS_Sended = ? AND SMS_ID IN ("
                                            "SELECT SMSR_SMS_ID FROM SmsReminders WHERE SMSR_INVL_No = ? AND "
                                            "SMSR_INSM_Row = ? AND SMSR_SMS_ID > 0) RETURNING SMS_ID) "
                                            "UPDATE SmsReminders SET SMSR_SMS_ID = ? WHERE SMSR_INVL_No = ? AND "
                                            "SMSR_INSM_Row = ? AND SMSR_SMS_ID IN (SELECT SMS_ID FROM gone)"),
                             SqliteStatement::Reuse::Kept);
        take.bind({Sql::flag(false), invoiceNo, row, kWaiting, invoiceNo, row});
        take.next();
        return;
    }
    QList<QPair<int, qint64>> queued; // step, message
    {
        SqliteStatement q(db,
                          QStringLiteral("SELECT SMSR_Step, SMSR_SMS_ID FROM SmsReminders WHERE SMSR_INVL_No = ? AND "
                                         "SMSR_INSM_Row = ? AND SMSR_SMS_ID > 0"),
                          SqliteStatement::Reuse::Kept);
        q.bind({invoiceNo, row});
        while (q.next())
            queued.append({int(q.integer(0)), q.integer(1)});
    }
    for (const auto &[step, sms] : queued) {
        // Only a message no send run has claimed is still ours to take back.
        SqliteStatement del(db, QStringLiteral("DELETE FROM SMSList WHERE SMS_ID = ? AND SMS_Sended = ?"),
                            SqliteStatement::Reuse::Kept);
        del.bind({sms, Sql::flag(false)});
        del.next();
        if (del.changes() < 1)
            continue;
        SqliteStatement wait(db,
                             QStringLiteral("UPDATE SmsReminders SET SMSR_SMS_ID = ? WHERE SMSR_INVL_No = ? AND "
                                            "SMSR_INSM_Row = ? AND SMSR_Step = ?"),
                             SqliteStatement::Reuse::Kept);
        wait.bind({kWaiting, invoiceNo, row, step});
        wait.next();
    }
}
