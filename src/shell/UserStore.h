#pragma once
#include "UserRecord.h"

#include <QList>
#include <QSqlDatabase>
#include <optional>

// Reads and writes table Users on the connection it is given. Throws DbError on failure.
class UserStore
{
public:
    explicit UserStore(const QSqlDatabase &db) : m_db(db) {}

    bool isEmpty() const;
    // The first administrator of an empty table: USER_No 1, USER_Name "مدیریت", role 0.
    void createFirstAdmin(const QString &loginName, const QString &password);
    // The user with this login name whose password matches, if any. A password still kept
    // in clear by an older file is accepted once and replaced by its hash.
    std::optional<UserRecord> authenticate(const QString &loginName, const QString &password);

    QList<UserRecord> all() const; // ordered by USER_ID
    std::optional<UserRecord> find(const QString &loginName) const;
    qint64 nextUserNo() const;

private:
    static UserRecord fromQuery(const class QSqlQuery &q);
    QSqlDatabase m_db;
};
