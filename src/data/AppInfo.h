#pragma once
#include <QString>

// What the program knows about itself: its version, and whether it runs installed (from a
// package, under <prefix>/bin with its read-only files in <prefix>/share/vantor-installment/)
// or from a build or a portable folder (everything beside the program file).
class AppInfo
{
public:
    // The version of this build, "major.minor.patch".
    static QString version();

    static QString shareFolderName() { return QStringLiteral("vantor-installment"); }
    // The name of the desktop entry, the icon and the AppStream component.
    static QString desktopId() { return QStringLiteral("ir.vantor.Installment"); }

    // <prefix>/share/vantor-installment/ when `programDir` is the bin folder of an installed copy
    // (the share folder is there beside it); empty otherwise. Ends with a slash.
    static QString installedShareFolder(const QString &programDir);

    // Whether the data folders (DataBase, Backup, Export, ...) live beside the program in
    // `programDir`: yes for a build or a portable copy whose folder can be written; no for an
    // installed copy or a folder that cannot be written (the user's data folder holds them).
    static bool keepsDataBeside(const QString &programDir);

    // The same questions for the running program.
    static bool isInstalled();
    // Where the read-only files the program reads at run time (report templates) are: the share
    // folder of an installed copy, else the program's folder. Ends with a slash.
    static QString resourceFolder();
    // The user's data folder (QStandardPaths::AppDataLocation), made when missing. Ends with a slash.
    static QString userDataFolder();
};
