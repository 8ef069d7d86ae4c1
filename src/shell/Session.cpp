/*
 * There is one Session for the run, a static built on the first call; end reuses start to clear
 * the user and reset the role.
 */
#include "Session.h"

Session &Session::current()
{
    static Session session;
    return session;
}

void Session::start(const QString &id, const QString &name, int userRole, const QImage &userPhoto)
{
    userId = id;
    userName = name;
    role = userRole;
    photo = userPhoto;
}

void Session::end() { start(QString(), QString(), RoleSalesManager); }
