#include "UserStore.h"
#include "PasswordHasher.h"
#include "data/DbError.h"
#include "data/Sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const QString kColumns = QStringLiteral(
    "USER_No, USER_ID, USER_Email, USER_Name, USER_Family, USER_Password, USER_Roll, USER_Photo_FileName, USER_Photo");

bool sameInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

UserRecord UserStore::fromQuery(const QSqlQuery &q)
{
    UserRecord u;
    u.no = q.value(0).toLongLong();
    u.id = Sql::text(q.value(1));
    u.email = Sql::text(q.value(2));
    u.name = Sql::text(q.value(3));
    u.family = Sql::text(q.value(4));
    u.passwordHash = Sql::text(q.value(5));
    u.roll = Sql::text(q.value(6));
    u.photoFileName = Sql::text(q.value(7));
    u.photo = q.value(8).toByteArray();
    return u;
}

bool UserStore::isEmpty() const { return Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM Users")).toLongLong() == 0; }

void UserStore::createFirstAdmin(const QString &loginName, const QString &password)
{
    const QString hash = PasswordHasher::hash(password);
    if (hash.isEmpty())
        throw DbError(Sql::failureMessage(), QStringLiteral("password hashing failed"));
    Sql::run(m_db,
             QStringLiteral("INSERT INTO Users (USER_No, USER_ID, USER_Name, USER_Password, USER_Roll) "
                            "VALUES (1, ?, ?, ?, '0')"),
             {loginName, QStringLiteral("مدیریت"), hash});
}

std::optional<UserRecord> UserStore::authenticate(const QString &loginName, const QString &password)
{
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT %1 FROM Users WHERE USER_ID = ? ORDER BY USER_No").arg(kColumns),
                           {loginName});
    QList<UserRecord> candidates;
    while (q.next())
        candidates << fromQuery(q);
    for (const UserRecord &u : candidates) {
        if (PasswordHasher::isHash(u.passwordHash)) {
            if (PasswordHasher::verify(password, u.passwordHash))
                return u;
        } else if (!u.passwordHash.isEmpty() &&
                   sameInConstantTime(u.passwordHash.toUtf8(), password.toUtf8())) {
            // An older file kept the password in clear: keep only its hash from now on.
            const QString hash = PasswordHasher::hash(password);
            if (!hash.isEmpty())
                Sql::run(m_db, QStringLiteral("UPDATE Users SET USER_Password = ? WHERE USER_ID = ? AND USER_No = ?"),
                         {hash, u.id, u.no});
            UserRecord upgraded = u;
            upgraded.passwordHash = hash;
            return upgraded;
        }
    }
    return std::nullopt;
}

QList<UserRecord> UserStore::all() const
{
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT %1 FROM Users ORDER BY USER_ID").arg(kColumns));
    QList<UserRecord> users;
    while (q.next())
        users << fromQuery(q);
    return users;
}

std::optional<UserRecord> UserStore::find(const QString &loginName) const
{
    QSqlQuery q =
        Sql::run(m_db, QStringLiteral("SELECT %1 FROM Users WHERE USER_ID = ? ORDER BY USER_No").arg(kColumns), {loginName});
    if (q.next())
        return fromQuery(q);
    return std::nullopt;
}

qint64 UserStore::nextUserNo() const { return Sql::nextNumber(m_db, QStringLiteral("Users"), QStringLiteral("USER_No")); }
