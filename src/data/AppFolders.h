#pragma once
#include <QString>

// The folders beside the program. Paths end with a slash.
// When the program's own folder cannot be written (installed system-wide),
// everything lives in the user's data folder instead.
class AppFolders
{
public:
    // Uses the given folder as AppFolder instead of the program's (tests, the screen renderer).
    static void setBase(const QString &folder);
    static void clearBase();

    static QString AppFolder();
    static QString DataBaseFolder();
    static QString ImagesFolder();
    static QString ExportFolder();
    static QString DownloadFolder();
    static QString TempFolder();
    static QString UserInfoFolder();
    static QString FileDataFolder();
    // The key that seals stored secrets and keys the backup digests, when the system has no keyring
    // (SecretKeyStore): in the user's private configuration ("Keys-<tag>" under ~/.config/...), not
    // beside the data; inside the folder given to setBase() when one was given.
    static QString KeyFolder();

    // Creates the seven folders under AppFolder that are missing (one level each).
    // Answers false when one of them could not be created.
    static bool PrepareFolders();

    // The automatic backups: AppFolder + "Backup/", private to the user; made when first needed.
    static QString AutoBackupFolder();

    // Full path of the database file.
    static QString DatabaseFile();

private:
    static QString sub(const char *name);
};
