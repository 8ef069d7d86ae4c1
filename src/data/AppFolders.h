#pragma once
#include <QString>

// The program's data folders. Paths end with a slash.
// Beside the program when it runs from a build or a portable folder; in the user's data folder
// (~/.local/share/Vantor/VantorInstallment/) when it runs installed or its folder cannot be
// written (AppInfo::keepsDataBeside).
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
