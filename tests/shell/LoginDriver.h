#pragma once
#include "common/ui/TvxButton.h"
#include "shell/ui/TfrmLogin.h"

#include <QDialog>
#include <QLineEdit>
#include <QtTest>

// Fills the login dialog as a user would and presses the login button.
inline void typeLogin(TfrmLogin *login, const QString &user, const QString &password)
{
    if (!user.isNull()) {
        if (!login->edtUSER_ID->isVisible())
            login->newUserClick();
        login->edtUSER_ID->setText(user);
    }
    login->edtUSER_Password->setText(password);
    login->btnLogin->click();
}
