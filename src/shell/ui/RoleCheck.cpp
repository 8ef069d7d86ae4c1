/*
 * Each check asks Session::may for one right. When the right is refused, it warns over the given
 * widget with the matching message and answers false. The message functions are public so that
 * other screens can show the same wording.
 */
#include "RoleCheck.h"
#include "common/ui/TvxMessageBox.h"
#include "shell/Session.h"

namespace RoleCheck {

QString deleteRefusedMessage()
{
    return QStringLiteral("حذف هر یک از اطلاعات فقط برای مدیران سیستم قابل دسترسی می باشد.");
}

QString insertRefusedMessage()
{
    return QStringLiteral("با توجه به ماهیت کاربری شما، قادر به درج اطلاعات نمی باشید.");
}

QString changeRefusedMessage()
{
    return QStringLiteral("با توجه به ماهیت کاربری شما، قادر به تغییر اطلاعات نمی باشید.");
}

bool mayDelete(QWidget *owner)
{
    if (Session::current().may(UserRight::DeleteRecord))
        return true;
    TvxMessageBox::warn(owner, deleteRefusedMessage());
    return false;
}

bool mayAdd(QWidget *owner)
{
    if (Session::current().may(UserRight::AddRecord))
        return true;
    TvxMessageBox::warn(owner, insertRefusedMessage());
    return false;
}

bool mayChange(QWidget *owner)
{
    if (Session::current().may(UserRight::ChangeRecord))
        return true;
    TvxMessageBox::warn(owner, changeRefusedMessage());
    return false;
}

} // namespace RoleCheck
