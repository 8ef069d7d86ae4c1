#include "ReminderQueue.h"
#include "common/JalaliDate.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "settings/SettingsStore.h"

#include <algorithm>

ReminderQueue::ReminderQueue(const QSqlDatabase &db, const Invoice &invoice)
    : m_db(db), m_invoice(invoice), m_writer(db)
{
}

bool ReminderQueue::QueueInstallmentReminders(const std::function<bool()> &confirm)
{
    m_accepted = false;
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT SET_USE_SMS, SET_Schedule_SMS, SET_Schedule_Day, "
                                                "SET_Schedule_Text FROM Settings LIMIT 1"));
    if (!q.next() || !Sql::isTrue(q.value(0)) || !Sql::isTrue(q.value(1)))
        return false;
    m_daysBefore = std::clamp(q.value(2).toInt(), 0, 7);
    m_template = q.value(3).toString().trimmed();
    // The settings screen shows the default text until one is stored; an empty stored text means that one.
    if (m_template.isEmpty())
        m_template = SettingsStore::defaultScheduleText();
    q.finish();
    m_accepted = confirm && confirm();
    return m_accepted;
}

void ReminderQueue::queue(int row, const QString &dueDate)
{
    if (!m_accepted)
        return;
    const QDateTime moment = reminderMoment(dueDate, m_daysBefore);
    if (!moment.isValid())
        throw DbError(QStringLiteral("تاریخ سررسید قسط %1 معتبر نیست: %2").arg(row).arg(dueDate),
                      QStringLiteral("reminder of row %1: invalid due date %2").arg(row).arg(dueDate));
    SmsTemplates::Reminder r;
    r.customerSex = m_invoice.customerSex;
    r.customerCode = m_invoice.customerCode;
    r.customerName = m_invoice.customerName;
    r.invoiceNo = m_invoice.invoiceNo;
    r.row = row;
    r.count = m_invoice.count;
    r.dueDate = dueDate;
    r.fee = m_invoice.fee;
    m_writer.append(m_invoice.mobile, SmsTemplates::ApplySMSTemplate(m_template, SmsTemplates::reminderValues(r)),
                    moment);
}

QDateTime ReminderQueue::reminderMoment(const QString &dueDate, int daysBefore)
{
    const QDate due = JalaliDate::fromText(dueDate);
    if (!due.isValid())
        return QDateTime();
    return QDateTime(due.addDays(-daysBefore), QTime(9, 0));
}
