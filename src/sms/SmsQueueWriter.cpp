#include "SmsQueueWriter.h"
#include "SmsTemplates.h"
#include "data/Sql.h"

qint64 SmsQueueWriter::NextSMSID(const QSqlDatabase &db)
{
    return Sql::nextNumber(db, QStringLiteral("SMSList"), QStringLiteral("SMS_ID"));
}

qint64 SmsQueueWriter::append(const QString &to, const QString &message, const QDateTime &moment)
{
    if (m_next == 0)
        m_next = NextSMSID(m_db);
    const qint64 id = m_next;
    Sql::run(m_db,
             QStringLiteral("INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Message, SMS_Date, SMS_Sended) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {id, to.trimmed(), message.trimmed(), SmsTemplates::SendMomentText(moment), Sql::flag(false)});
    ++m_next;
    return id;
}
