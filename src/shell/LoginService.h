#pragma once
#include "RememberedUser.h"

#include <QImage>
#include <QSqlDatabase>
#include <QString>

// Logs a user in: creates the first administrator on an empty user table, checks the name
// and password otherwise, sets the session values and keeps the remembered user up to date.
class LoginService
{
public:
    enum class Result {
        NothingTyped,      // first run with an empty field: nothing happens
        FirstAdminCreated, // the typed name and password became the administrator
        WrongCredentials,
        LoggedIn,
        Failed             // a database or file error; errorMessage() says what
    };

    explicit LoginService(const QSqlDatabase &db) : m_db(db) {}

    Result login(const QString &typedUserId, const QString &typedPassword, RememberedUser &remembered);

    QString errorMessage() const { return m_error; }
    // The user's photo after LoggedIn (null when the user has none).
    QImage photo() const { return m_photo; }

    static QString firstAdminWelcomeMessage();
    static QString wrongCredentialsMessage();

private:
    QSqlDatabase m_db;
    QString m_error;
    QImage m_photo;
};
