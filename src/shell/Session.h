#pragma once
#include "UserRights.h"

#include <QImage>
#include <QString>

// The logged-in user of this run: who records what is stored, and the role whose rights apply.
class Session
{
public:
    static Session &current();

    QString userId;
    QString userName;
    int role = RoleSalesManager;
    QImage photo;

    bool may(UserRight right) const { return UserRights::allows(role, right); }
    // Starts a session of this user, or ends it (no user, default role, no photo).
    void start(const QString &id, const QString &name, int userRole, const QImage &userPhoto = QImage());
    void end();
};
