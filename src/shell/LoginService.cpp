/*
 * Runs one login attempt against the user table. An empty table turns the typed pair into the
 * first administrator. Otherwise the pair is checked, the remembered user and its photo file are
 * updated, and the session starts. login clears the error and the photo first, so errorMessage and
 * photo describe only the latest attempt. A database error becomes Result::Failed.
 */
#include "LoginService.h"
#include "UserStore.h"
#include "data/AppFolders.h"
#include "data/DbError.h"
#include "shell/Session.h"

#include <QFile>
#include <QSaveFile>

QString LoginService::firstAdminWelcomeMessage()
{
    return QStringLiteral("کاربر گرامی: از اینکه این نرم افزار را انتخاب نموده اید، متشکریم. نام کاربری و رمز عبور درج "
                          "شده به عنوان اطلاعات مدیریت ثبت گردید. لطفاً در قسمت کاربرها اطلاعات کامل خود را ثبت نمایید.");
}

QString LoginService::wrongCredentialsMessage()
{
    return QStringLiteral("مشخصات کاربری یا رمز عبور اشتباه است. لطفا با مدیریت نرم افزار تماس بگیرید.");
}

LoginService::Result LoginService::login(const QString &typedUserId, const QString &typedPassword,
                                         RememberedUser &remembered)
{
    m_error.clear();
    m_photo = QImage();
    Session::current().photo = QImage();
    try {
        UserStore users(m_db);
        if (users.isEmpty()) {
            if (typedUserId.isEmpty() || typedPassword.isEmpty())
                return Result::NothingTyped;
            users.createFirstAdmin(typedUserId, typedPassword);
            Session::current().start(typedUserId.trimmed(), QStringLiteral("مدیریت"), RoleAdmin);
            return Result::FirstAdminCreated;
        }

        // The trimmed password is tried first. Only when that fails, and the typed password had
        // outer spaces, is it tried again exactly as typed, so a password stored with spaces still
        // matches.
        std::optional<UserRecord> user = users.authenticate(typedUserId.trimmed(), typedPassword.trimmed());
        if (!user && typedPassword != typedPassword.trimmed())
            user = users.authenticate(typedUserId.trimmed(), typedPassword);
        if (!user)
            return Result::WrongCredentials;

        // When a different user logs in, the old remembered data is cleared before the new values
        // are set.
        if (user->id != remembered.UserID)
            remembered.forget();
        remembered.UserID = user->id;
        remembered.UserName = user->displayName();
        remembered.UserEmail = user->email;

        const QString photoName = RememberedUser::safeFileName(user->photoFileName);
        if (!photoName.isEmpty() && !user->photo.isEmpty()) {
            QSaveFile out(AppFolders::UserInfoFolder() + photoName);
            // QSaveFile replaces the target only on commit, so a failed write leaves no partial
            // photo behind, and UserPhoto is cleared.
            if (out.open(QIODevice::WriteOnly) && out.write(user->photo) == user->photo.size() && out.commit())
                remembered.UserPhoto = photoName;
            else
                remembered.UserPhoto.clear();
            m_photo.loadFromData(user->photo);
        } else {
            remembered.UserPhoto.clear();
        }

        Session::current().start(remembered.UserID, remembered.UserName, user->role(), m_photo);
        remembered.save();
        return Result::LoggedIn;
    } catch (const DbError &e) {
        m_error = e.userMessage();
        return Result::Failed;
    }
}
