#pragma once
#include "UserRecord.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <optional>

// Reads and writes table Users on the connection it is given. Throws DbError on failure.
// Passwords are kept only as salted slow hashes; nothing here hands a stored hash to a list.
class UserStore
{
public:
    explicit UserStore(const QSqlDatabase &db) : m_db(db) {}

    // What the users screen hands over for one user.
    struct Entry {
        QString id; // login name; stored trimmed, because the login looks it up trimmed
        QString email;
        QString name;
        QString family;
        QString password; // the typed text; on an edit an empty text keeps the stored hash
        QString roll;     // "0", "1" or "2"
        // A new photo was chosen. Without one an edit keeps the stored photo and a new user has none.
        bool newPhoto = false;
        QString photoFileName; // stored without any folder part
        QByteArray photo;
    };

    // Why a change was not made.
    enum class Refusal {
        None,
        EmptyLoginName,
        EmptyPassword,
        NameTaken,         // another user has that login name
        NotFound,          // the row being edited or deleted is gone
        LastAdminDelete,   // the only user of role 0 cannot be deleted
        LastAdminRole,     // nor lose role 0
        CurrentUserDelete, // the logged-in user cannot delete himself
    };
    static QString refusalMessage(Refusal refusal);

    bool isEmpty() const;
    // The first administrator of an empty table: USER_No 1, USER_Name "مدیریت", role 0.
    void createFirstAdmin(const QString &loginName, const QString &password);
    // The user with this login name whose password matches its stored hash, if any. A stored
    // password that is not a hash (this program never writes one) logs nobody in; an
    // administrator sets a new password instead.
    std::optional<UserRecord> authenticate(const QString &loginName, const QString &password);

    // Every user ordered by USER_ID, photos included; passwordHash is always left empty.
    QList<UserRecord> all() const;
    std::optional<UserRecord> find(const QString &loginName) const;
    qint64 nextUserNo() const;
    // True when a user with exactly this login name (trimmed) exists.
    bool loginNameTaken(const QString &loginName) const;

    // Appends a new user with the next USER_No; *userNo receives it.
    Refusal add(const Entry &entry, qint64 *userNo = nullptr);
    // Replaces the user (userNo, originalId) in one transaction: the old row is deleted and the
    // new one appended with the same USER_No; an empty password keeps the old hash (a stored value
    // that is no hash is dropped, leaving a user who cannot log in until given a password) and,
    // without a new photo, the old photo stays.
    Refusal update(qint64 userNo, const QString &originalId, const Entry &entry);
    // Whether the user (userNo, loginName) may be deleted: not the logged-in user, not the last administrator.
    Refusal checkRemove(qint64 userNo, const QString &loginName, const QString &currentUserId) const;
    // Deletes the user (userNo, loginName) when checkRemove allows it.
    Refusal remove(qint64 userNo, const QString &loginName, const QString &currentUserId);

private:
    static UserRecord fromQuery(const class QSqlQuery &q);
    std::optional<UserRecord> row(qint64 userNo, const QString &loginName) const;
    qint64 otherAdmins(qint64 userNo, const QString &loginName) const;
    void insert(qint64 userNo, const Entry &entry, const QString &hash, const QString &photoFileName,
                const QByteArray &photo);
    QSqlDatabase m_db;
};
