#include "SmsQueueStore.h"
#include "data/Sql.h"

qint64 SmsQueueStore::countUnsent() const
{
    return Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM SMSList WHERE SMS_Sended <> ?"),
                       {QStringLiteral("TRUE")})
        .toLongLong();
}
