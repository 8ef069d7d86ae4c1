/*
 * Sorts a path into missing, a program, or a file that may be opened. The message functions give
 * the Persian text a caller shows for each refusal and for a file no program opened.
 */
#include "AttachedFile.h"

#include <QFileInfo>
#include <QStringList>

namespace AttachedFile {

Verdict check(const QString &path)
{
    const QFileInfo info(path.trimmed());
    // A blank path, a folder or a path to nothing all count as missing, and the path is trimmed
    // before it is looked up.
    if (path.trimmed().isEmpty() || !info.exists() || !info.isFile())
        return Verdict::Missing;
    // Types a desktop runs when asked to open them, on this system or another one.
    static const QStringList programs = {
        QStringLiteral("desktop"), QStringLiteral("sh"),   QStringLiteral("bash"),  QStringLiteral("run"),
        QStringLiteral("bin"),     QStringLiteral("exe"),  QStringLiteral("bat"),   QStringLiteral("cmd"),
        QStringLiteral("com"),     QStringLiteral("msi"),  QStringLiteral("ps1"),   QStringLiteral("vbs"),
        QStringLiteral("js"),      QStringLiteral("jar"),  QStringLiteral("scr"),   QStringLiteral("lnk"),
        QStringLiteral("appimage"), QStringLiteral("py"),  QStringLiteral("pl")};
    // Either sign is enough: the executable permission, or a listed suffix compared in lower case,
    // so setup.EXE counts. The suffix is the text after the last dot.
    if (info.isExecutable() || programs.contains(info.suffix().toLower()))
        return Verdict::Program;
    return Verdict::Openable;
}

QString missingMessage() { return QStringLiteral("فایل در محل اشاره شده موجود نمی باشد."); }

QString programMessage()
{
    return QStringLiteral("این فایل یک برنامه اجرایی است و برای حفظ امنیت از اینجا باز نمی شود.");
}

QString notOpenedMessage() { return QStringLiteral("برنامه ای برای باز کردن این نوع فایل پیدا نشد."); }

} // namespace AttachedFile
