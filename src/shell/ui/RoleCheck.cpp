#include "RoleCheck.h"
#include "common/ui/TvxMessageBox.h"
#include "data/SharedValues.h"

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
    if (Shared::CurrentUserRole == RoleAdmin)
        return true;
    TvxMessageBox::warn(owner, deleteRefusedMessage());
    return false;
}

bool mayAdd(QWidget *owner)
{
    if (Shared::CurrentUserRole != RoleViewer)
        return true;
    TvxMessageBox::warn(owner, insertRefusedMessage());
    return false;
}

bool mayChange(QWidget *owner)
{
    if (Shared::CurrentUserRole == RoleAdmin || Shared::CurrentUserRole == RoleSalesManager)
        return true;
    TvxMessageBox::warn(owner, changeRefusedMessage());
    return false;
}

} // namespace RoleCheck
