#pragma once
#include <QString>

// The last user who logged in, kept in "UserInfo.ini" (section "vxUserInfo") in UserInfoFolder.
class RememberedUser
{
public:
    QString UserID;
    QString UserName;
    QString UserEmail;
    QString UserPhoto; // file name of the photo in UserInfoFolder

    static QString iniPath();
    // Reads the file; every value is empty when the file or a key is missing.
    void load();
    // Writes the four keys and flushes the file to disk.
    bool save() const;
    // Deletes the file and the remembered photo beside it.
    void forget() const;
    // Full path of the remembered photo, or empty when there is none on disk.
    QString photoPath() const;

    // A file name stripped of any folder part, so stored names never reach outside the folder.
    static QString safeFileName(const QString &name);
};
