#include "SmsQueueWriter.h"
#include "SmsTemplates.h"
#include "data/Sql.h"
#include "data/SqliteStatement.h"

SmsQueueWriter::SmsQueueWriter(const QSqlDatabase &db) : m_db(db) {}

SmsQueueWriter::~SmsQueueWriter() = default;

qint64 SmsQueueWriter::NextSMSID(const QSqlDatabase &db)
{
    return Sql::nextNumber(db, QStringLiteral("SMSList"), QStringLiteral("SMS_ID"));
}

qint64 SmsQueueWriter::append(const QString &to, const QString &message, const QDateTime &moment)
{
    return append(to, message, SmsTemplates::SendMomentText(moment));
}

qint64 SmsQueueWriter::append(const QString &to, const QString &message, const QString &momentText)
{
    if (m_next == 0)
        m_next = NextSMSID(m_db);
    const qint64 id = m_next;
    // Kept compiled per connection as well: the editor saves again and again in one session.
    if (!m_insert)
        m_insert = std::make_unique<SqliteStatement>(
            m_db, QStringLiteral("INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Message, SMS_Date, SMS_Sended) VALUES (?, ?, ?, ?, ?)"),
            SqliteStatement::Reuse::Kept);
    // A null text is stored as NULL, as a bound QSqlQuery value would be.
    auto text = [](const QString &s) { return s.isNull() ? QVariant() : QVariant(s); };
    m_insert->bind({id, text(to.trimmed()), text(message.trimmed()), text(momentText), Sql::flag(false)});
    m_insert->next();
    m_insert->reset();
    ++m_next;
    return id;
}
