#include "SmsQueueSender.h"
#include "MobileNumber.h"
#include "ScheduleSoap.h"
#include "SendSoap.h"
#include "SmsTemplates.h"
#include "data/DbError.h"
#include "data/SharedValues.h"
#include "data/Sql.h"
#include "settings/SettingsStore.h"

SmsQueueSender::SmsQueueSender(const QSqlDatabase &db, QObject *parent) : QObject(parent), m_db(db) {}

QString SmsQueueSender::switchedOffMessage()
{
    return QStringLiteral("استفاده از وب سرویس پیامک در تنظیمات غیرفعال است؛ پیامکی ارسال نشد و پیامک ها در صف باقی ماندند.");
}

QString SmsQueueSender::passwordUnreadableMessage()
{
    return QStringLiteral("رمز عبور وب سرویس پیامک روی این رایانه خوانده نشد؛ لطفاً آن را در تنظیمات دوباره وارد نمایید. "
                          "پیامک ها در صف باقی ماندند.");
}

QString SmsQueueSender::skippedMessage(int count)
{
    return QStringLiteral("%1 پیامک به دلیل نادرست بودن شماره موبایل گیرنده ارسال نشد و در صف باقی ماند؛ "
                          "سایر پیامک ها ارسال شدند.")
        .arg(count);
}

void SmsQueueSender::start()
{
    if (m_running)
        return;
    m_running = true;
    m_rows.clear();
    m_next = 0;
    m_skipped = 0;
    if (!m_configSet)
        m_config = SmsPanelConfig::current();
    try {
        const std::optional<SettingsRecord> settings = SettingsStore(m_db).load();
        if (!settings) {
            deleteSentRows();
            finish(QString());
            return;
        }
        if (!settings->useSms) {
            finish(switchedOffMessage());
            return;
        }
        Shared::SMSUserName = m_user = settings->smsUser;
        Shared::SMSPassword = m_password = settings->smsPassword;
        Shared::SMSSenderNumber = m_sender = settings->smsNo;
        if (settings->smsPasswordUnreadable) {
            finish(passwordUnreadableMessage());
            return;
        }
        m_rows = unsentRows();
    } catch (const DbError &e) {
        finish(e.userMessage());
        return;
    }
    emit progress(0, m_rows.size());
    sendNext();
}

QList<SmsQueueSender::Row> SmsQueueSender::unsentRows() const
{
    QList<Row> rows;
    // SMS_ID is not unique in the file (two copies of the program may number rows at once); the
    // row's own SQLite rowid marks exactly the row that went out.
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT rowid, SMS_ID, SMS_To, SMS_Message, SMS_Date FROM SMSList "
                                          "WHERE SMS_Sended <> ? ORDER BY SMS_ID, rowid"),
                           {Sql::flag(true)});
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString()});
    return rows;
}

void SmsQueueSender::sendNext()
{
    while (m_next < m_rows.size()) {
        const Row &row = m_rows.at(m_next);
        // A number that can never be delivered must not hold the rest of the queue back.
        if (!MobileNumber::looksLikeMobile(row.to)) {
            ++m_skipped;
            ++m_next;
            emit progress(m_next, m_rows.size());
            continue;
        }
        const QDateTime moment = SmsTemplates::ParseSendMoment(row.moment.trimmed());
        if (!moment.isValid()) {
            stopAt(QStringLiteral("زمان ارسال این پیامک («%1») خوانده نشد.").arg(row.moment.trimmed()));
            return;
        }
        m_client = new ScheduleSoap(m_config, this);
        connect(m_client, &ScheduleSoap::finished, this, &SmsQueueSender::rowAnswered);
        m_client->AddSchedule(m_user, m_password, row.to.trimmed(), m_sender, row.message.trimmed(), false, moment,
                              QStringLiteral("Once"));
        return;
    }
    try {
        deleteSentRows();
    } catch (const DbError &e) {
        finish(e.userMessage());
        return;
    }
    finish(m_skipped > 0 ? skippedMessage(m_skipped) : QString());
}

void SmsQueueSender::rowAnswered(const SoapOutcome &outcome)
{
    if (m_client) {
        m_client->deleteLater();
        m_client = nullptr;
    }
    if (!outcome.ok()) {
        stopAt(outcome.message());
        return;
    }
    // The panel answers the new schedule's number; zero or less is its refusal (0: wrong user name
    // or password, -1: its own failure). Such a row was not taken and stays queued.
    bool isNumber = false;
    const qlonglong answer = outcome.result.trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        stopAt(SoapOutcome::failed(SoapOutcome::Unreadable).message());
        return;
    }
    if (answer <= 0) {
        const QString known = answer >= -1 ? SendSoap::SendResultText(QString::number(answer)).value_or(QString()) : QString();
        stopAt(known.isEmpty() ? QStringLiteral("سامانه پیامکی پیامک را نپذیرفت (کد %1).").arg(answer)
                               : QStringLiteral("سامانه پیامکی پیامک را نپذیرفت: %1").arg(known));
        return;
    }
    try {
        Sql::run(m_db, QStringLiteral("UPDATE SMSList SET SMS_Sended = ? WHERE rowid = ?"),
                 {Sql::flag(true), m_rows.at(m_next).rowid});
    } catch (const DbError &e) {
        stopAt(e.userMessage());
        return;
    }
    ++m_next;
    emit progress(m_next, m_rows.size());
    sendNext();
}

void SmsQueueSender::stopAt(const QString &reason)
{
    QString why = reason;
    // A fault text may echo the request; the password never reaches the screen.
    if (m_password.size() >= 4)
        why.replace(m_password, QStringLiteral("****"));
    const Row &row = m_rows.at(m_next);
    finish(QStringLiteral("ارسال پیامک %1 از %2 (گیرنده %3) انجام نشد.\n%4\n"
                          "این پیامک و پیامک های بعدی در صف باقی ماندند و در نوبت بعد ارسال می شوند.")
               .arg(m_next + 1)
               .arg(m_rows.size())
               .arg(row.to.trimmed(), why));
}

void SmsQueueSender::finish(const QString &message)
{
    m_running = false;
    emit finished(message);
}

void SmsQueueSender::abort()
{
    if (m_client) {
        m_client->abort();
        m_client->deleteLater();
        m_client = nullptr;
    }
    m_running = false;
}

void SmsQueueSender::deleteSentRows()
{
    Sql::run(m_db, QStringLiteral("DELETE FROM SMSList WHERE SMS_Sended = ?"), {Sql::flag(true)});
}
