/*
 * Checks an attached path with AttachedFile before handing it to the desktop, and answers false
 * with a Persian notice when the file is missing, is judged a program, or the desktop does not
 * open it.
 */
#include "AttachedFileOpener.h"
#include "common/AttachedFile.h"
#include "common/ui/TvxMessageBox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace AttachedFileOpener {

bool open(QWidget *owner, const QString &path)
{
    const QString warning = QStringLiteral("هشدار"), gotIt = QStringLiteral("متوجه شدم");
    switch (AttachedFile::check(path)) {
    case AttachedFile::Verdict::Missing:
        TvxMessageBox::tell(owner, warning, maInfo, AttachedFile::missingMessage(), gotIt);
        return false;
    case AttachedFile::Verdict::Program:
        TvxMessageBox::tell(owner, warning, maWarning, AttachedFile::programMessage(), gotIt);
        return false;
    case AttachedFile::Verdict::Openable:
        break;
    }
    // The trimmed path is made absolute before it becomes a file URL.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path.trimmed()).absoluteFilePath())))
        return true;
    TvxMessageBox::tell(owner, warning, maWarning, AttachedFile::notOpenedMessage(), gotIt);
    return false;
}

} // namespace AttachedFileOpener
