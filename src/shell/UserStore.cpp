/*
 * Reads and writes table Users on the connection the store holds. Every row query selects the same
 * nine columns in a fixed order that fromQuery reads by position. add and update check the entry
 * and hash a typed password before opening a transaction, then test names and administrator counts
 * and write inside it. An edit deletes the old row and inserts a new one with the same USER_No.
 * Refusals come back as a Refusal value that refusalMessage turns into text, while failed hashing
 * throws DbError.
 */
#include "UserStore.h"
#include "PasswordHasher.h"
#include "RememberedUser.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/SqlTransaction.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// fromQuery reads values by position 0 to 8, so any query that feeds it must select these nine
// columns in this order.
const QString kColumns = QStringLiteral(
    "USER_No, USER_ID, USER_Email, USER_Name, USER_Family, USER_Password, USER_Roll, USER_Photo_FileName, USER_Photo");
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

bool UserStore::isEmpty() const { return !Sql::scalar(m_db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM Users)")).toBool(); }

void UserStore::createFirstAdmin(const QString &loginName, const QString &password)
{
    const QString hash = PasswordHasher::hash(password);
    if (hash.isEmpty())
        throw DbError(Sql::failureMessage(), QStringLiteral("password hashing failed"));
    // The role goes in as the text '0', the form that update, checkRemove and otherAdmins compare
    // against; email, family and photo are left out of the insert.
    Sql::run(m_db,
             QStringLiteral("INSERT INTO Users (USER_No, USER_ID, USER_Name, USER_Password, USER_Roll) "
                            "VALUES (1, ?, ?, ?, '0')"),
             {loginName, QStringLiteral("مدیریت"), hash});
}

std::optional<UserRecord> UserStore::authenticate(const QString &loginName, const QString &password)
{
    // The query does not assume one row per USER_ID: every match is read, lowest USER_No first,
    // and the first whose stored hash accepts the password wins.
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT %1 FROM Users WHERE USER_ID = ? ORDER BY USER_No").arg(kColumns),
                           {loginName});
    QList<UserRecord> candidates;
    while (q.next())
        candidates << fromQuery(q);
    for (const UserRecord &u : candidates)
        if (PasswordHasher::verify(password, u.passwordHash))
            return u;
    return std::nullopt;
}

QList<UserRecord> UserStore::all() const
{
    // The password column is not even read: a list has no use for it.
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT USER_No, USER_ID, USER_Email, USER_Name, USER_Family, '', "
                                                "USER_Roll, USER_Photo_FileName, USER_Photo FROM Users ORDER BY USER_ID"));
    // The '' in position 5 keeps every later column at the index fromQuery expects.
    QList<UserRecord> users;
    while (q.next())
        users << fromQuery(q);
    return users;
}

std::optional<UserRecord> UserStore::find(const QString &loginName) const
{
    // When several rows share the name, the one with the lowest USER_No is returned.
    QSqlQuery q =
        Sql::run(m_db, QStringLiteral("SELECT %1 FROM Users WHERE USER_ID = ? ORDER BY USER_No").arg(kColumns), {loginName});
    if (q.next())
        return fromQuery(q);
    return std::nullopt;
}

qint64 UserStore::nextUserNo() const { return Sql::nextNumber(m_db, QStringLiteral("Users"), QStringLiteral("USER_No")); }

bool UserStore::loginNameTaken(const QString &loginName) const
{
    // The name is trimmed here because insert stores it trimmed, so " a " and "a" count as the
    // same name.
    return Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM Users WHERE USER_ID = ?"), {loginName.trimmed()})
               .toLongLong() > 0;
}

QString UserStore::refusalMessage(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None: break;
    case Refusal::EmptyLoginName: return QStringLiteral("نام کاربری درج نشده است.");
    case Refusal::EmptyPassword: return QStringLiteral("رمز عبور درج نشده است.");
    case Refusal::NameTaken: return QStringLiteral("کاربری با همین نام وجود دارد.");
    case Refusal::NotFound:
        return QStringLiteral("این کاربر دیگر در پایگاه داده وجود ندارد. فهرست کاربرها دوباره خوانده شد.");
    case Refusal::LastAdminDelete:
        return QStringLiteral("این کاربر تنها مدیرکل نرم افزار است و حذف آن امکان پذیر نیست. "
                              "ابتدا کاربر دیگری با نقش مدیرکل ثبت نمایید.");
    case Refusal::LastAdminRole:
        return QStringLiteral("این کاربر تنها مدیرکل نرم افزار است و نقش آن قابل تغییر نیست. "
                              "ابتدا کاربر دیگری با نقش مدیرکل ثبت نمایید.");
    case Refusal::CurrentUserDelete:
        return QStringLiteral("کاربری که هم اکنون با آن وارد نرم افزار شده اید قابل حذف نیست.");
    }
    return QString();
}

std::optional<UserRecord> UserStore::row(qint64 userNo, const QString &loginName) const
{
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT %1 FROM Users WHERE USER_No = ? AND USER_ID = ?").arg(kColumns),
                           {userNo, loginName});
    if (q.next())
        return fromQuery(q);
    return std::nullopt;
}

qint64 UserStore::otherAdmins(qint64 userNo, const QString &loginName) const
{
    // TRIM also matches role values stored with spaces. The pair (USER_No, USER_ID) leaves that
    // one user out, so for a user holding role 0 a count of 0 means it is the only administrator.
    return Sql::scalar(m_db,
                       QStringLiteral("SELECT COUNT(*) FROM Users WHERE TRIM(USER_Roll) = '0' "
                                      "AND NOT (USER_No = ? AND USER_ID = ?)"),
                       {userNo, loginName})
        .toLongLong();
}

void UserStore::insert(qint64 userNo, const Entry &entry, const QString &hash, const QString &photoFileName,
                       const QByteArray &photo)
{
    // A photo needs both a name and bytes; otherwise the name is stored as an empty string and the
    // picture as a typed null QByteArray, so a name with no bytes stores neither.
    const bool hasPhoto = !photoFileName.isEmpty() && !photo.isEmpty();
    Sql::run(m_db,
             QStringLiteral("INSERT INTO Users (USER_No, USER_ID, USER_Email, USER_Name, USER_Family, USER_Password, "
                            "USER_Roll, USER_Photo_FileName, USER_Photo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {userNo, entry.id.trimmed(), entry.email, entry.name, entry.family, hash, entry.roll,
              hasPhoto ? photoFileName : QString(QLatin1String("")),
              hasPhoto ? QVariant(photo) : QVariant(QMetaType(QMetaType::QByteArray))});
}

namespace {
QString hashOrThrow(const QString &password)
{
    const QString hash = PasswordHasher::hash(password);
    if (hash.isEmpty())
        throw DbError(Sql::failureMessage(), QStringLiteral("password hashing failed"));
    return hash;
}
} // namespace

UserStore::Refusal UserStore::add(const Entry &entry, qint64 *userNo)
{
    // The cheap checks run before hashing, so an empty login name or password costs no hash and
    // throws nothing.
    if (entry.id.trimmed().isEmpty())
        return Refusal::EmptyLoginName;
    if (entry.password.isEmpty())
        return Refusal::EmptyPassword;
    const QString hash = hashOrThrow(entry.password);
    // The name check, the new number and the insert share one transaction; a NameTaken return
    // leaves before commit.
    SqlTransaction transaction(m_db);
    if (loginNameTaken(entry.id))
        return Refusal::NameTaken;
    const qint64 no = nextUserNo();
    // Without newPhoto the entry's photo fields are ignored and the new user gets no photo.
    insert(no, entry, hash, entry.newPhoto ? RememberedUser::safeFileName(entry.photoFileName) : QString(),
           entry.newPhoto ? entry.photo : QByteArray());
    transaction.commit();
    if (userNo)
        *userNo = no;
    return Refusal::None;
}

UserStore::Refusal UserStore::update(qint64 userNo, const QString &originalId, const Entry &entry)
{
    if (entry.id.trimmed().isEmpty())
        return Refusal::EmptyLoginName;
    // Hash before the transaction: it takes a moment and needs no data.
    const QString newHash = entry.password.isEmpty() ? QString() : hashOrThrow(entry.password);
    SqlTransaction transaction(m_db);
    const std::optional<UserRecord> old = row(userNo, originalId);
    if (!old)
        return Refusal::NotFound;
    // The trimmed new id is compared with the stored one, so a user who keeps its own name is not
    // found as taken; only a real rename checks the table.
    if (entry.id.trimmed() != old->id && loginNameTaken(entry.id))
        return Refusal::NameTaken;
    // The edit is refused only when an administrator would lose role 0 and no other row holds it.
    // With two administrators, one may be demoted; the remaining one then may not.
    if (old->roll.trimmed() == QLatin1String("0") && entry.roll.trimmed() != QLatin1String("0") &&
        otherAdmins(userNo, originalId) == 0)
        return Refusal::LastAdminRole;

    // The row is deleted and reinserted with the same USER_No rather than updated, inside the
    // transaction opened above.
    Sql::run(m_db, QStringLiteral("DELETE FROM Users WHERE USER_No = ? AND USER_ID = ?"), {userNo, originalId});
    // A stored value that is no hash would only ever be a password lying in clear: it is not kept.
    const QString kept = PasswordHasher::isHash(old->passwordHash) ? old->passwordHash : QString();
    // An empty typed password keeps the old hash, or leaves no hash at all when the old value was
    // not one.
    const QString hash = newHash.isEmpty() ? kept : newHash;
    // A new photo is stripped of folders and replaces the stored one. Without one, the old name
    // and bytes are carried over, and insert still drops a photo that lacks either.
    if (entry.newPhoto)
        insert(userNo, entry, hash, RememberedUser::safeFileName(entry.photoFileName), entry.photo);
    else
        insert(userNo, entry, hash, old->photoFileName, old->photo);
    transaction.commit();
    return Refusal::None;
}

UserStore::Refusal UserStore::checkRemove(qint64 userNo, const QString &loginName, const QString &currentUserId) const
{
    const std::optional<UserRecord> old = row(userNo, loginName);
    if (!old)
        return Refusal::NotFound;
    // An empty current user skips this test, so without a session any user except the last
    // administrator may be deleted.
    if (!currentUserId.trimmed().isEmpty() && old->id.trimmed() == currentUserId.trimmed())
        return Refusal::CurrentUserDelete;
    if (old->roll.trimmed() == QLatin1String("0") && otherAdmins(userNo, loginName) == 0)
        return Refusal::LastAdminDelete;
    return Refusal::None;
}

UserStore::Refusal UserStore::remove(qint64 userNo, const QString &loginName, const QString &currentUserId)
{
    SqlTransaction transaction(m_db);
    // The check runs inside the transaction of the delete itself; a refusal returns before commit.
    const Refusal refusal = checkRemove(userNo, loginName, currentUserId);
    if (refusal != Refusal::None)
        return refusal;
    Sql::run(m_db, QStringLiteral("DELETE FROM Users WHERE USER_No = ? AND USER_ID = ?"), {userNo, loginName});
    transaction.commit();
    return Refusal::None;
}
