#include "SmsQueueWriter.h"
#include "SmsTemplates.h"
#include "data/Sql.h"
#include "data/SqliteStatement.h"

qint64 SmsQueueWriter::NextSMSID(const QSqlDatabase &db)
{
    return Sql::nextNumber(db, QStringLiteral("SMSList"), QStringLiteral("SMS_ID"));
}

qint64 SmsQueueWriter::append(const QString &to, const QString &message, const QDateTime &moment)
{
    if (m_next == 0)
        m_next = NextSMSID(m_db);
    const qint64 id = m_next;
    // Kept compiled per connection: a schedule queues a few dozen rows in one go.
    SqliteStatement insert(m_db,
                           QStringLiteral("INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Message, SMS_Date, SMS_Sended) "
                                          "VALUES (?, ?, ?, ?, ?)"),
                           SqliteStatement::Reuse::Kept);
    // A null text is stored as NULL, as a bound QSqlQuery value would be.
    auto text = [](const QString &s) { return s.isNull() ? QVariant() : QVariant(s); };
    insert.bind({id, text(to.trimmed()), text(message.trimmed()), text(SmsTemplates::SendMomentText(moment)),
                 Sql::flag(false)});
    insert.next();
    ++m_next;
    return id;
}
