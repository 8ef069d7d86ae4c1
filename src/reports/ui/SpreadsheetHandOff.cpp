/*
 * Hands a written spreadsheet to the system through the given opener, and only when that opening
 * fails asks whether to open the file's folder instead.
 */
#include "SpreadsheetHandOff.h"
#include "common/ui/TvxMessageBox.h"
#include "reports/ReportExport.h"

#include <QFileInfo>

QString SpreadsheetHandOff::noProgramMessage(const QString &path)
{
    return QStringLiteral("فایل اکسل در «%1» ذخیره شد، ولی برنامه ای برای باز کردن آن روی این رایانه نیست. "
                          "پوشه فایل باز شود؟")
        .arg(ReportExport::shownPath(path));
}

void SpreadsheetHandOff::offer(QWidget *owner, const QString &path, const OpenUrl &openUrl)
{
    // With no opener nothing happens at all, not even the question; the folder is opened only when
    // the user picks the first answer.
    if (openUrl && !openUrl(QUrl::fromLocalFile(path)) &&
        TvxMessageBox::ask(owner, QStringLiteral("پیغام"), maInfo, noProgramMessage(path), QStringLiteral("باز کردن پوشه"),
                           QStringLiteral("خیر")))
        openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
