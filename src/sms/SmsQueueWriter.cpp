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
    if (!m_insert)
        m_insert = Sql::prepare(m_db, QStringLiteral("INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Message, SMS_Date, SMS_Sended) "
                                                     "VALUES (?, ?, ?, ?, ?)"));
    const QVariantList values{id, to.trimmed(), message.trimmed(), SmsTemplates::SendMomentText(moment), Sql::flag(false)};
    for (int i = 0; i < values.size(); ++i)
        m_insert->bindValue(i, values.at(i));
    Sql::exec(*m_insert);
    ++m_next;
    return id;
}
