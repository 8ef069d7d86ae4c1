/*
 * Writes a laid-out report to one PDF or to one JPEG per sheet, and names export files from the
 * title and a Jalali timestamp. The calls given a document build a ReportLayout and pass it on to
 * the calls given a layout. A long PDF may hand its last sheets to a PdfBackSheets thread and join
 * the two halves; if the join fails, this thread paints every sheet again. Each file goes through
 * QSaveFile with owner-only permissions, so a cancel or a failure leaves no file under its final
 * name.
 */
#include "ReportExport.h"
#include "PdfBackSheets.h"
#include "PdfJoin.h"
#include "data/PrivateFile.h"
#include "ReportLayout.h"
#include "common/JalaliDate.h"
#include "data/AppFolders.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

#include <memory>

// Owner read and write only: set on the temporary file before its first byte, and applied again
// through PrivateFile::restrict after the commit.
static const QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString ReportExport::fileStem(const QString &title, const QString &page, const QDateTime &at)
{
    // Characters Windows refuses in a name, controls and direction marks (invisible, and they
    // turn a name around when it is shown) become spaces; the result is trimmed of spaces and dots.
    QString name;
    // Each refused character becomes a space: "Sales: 3/5" becomes "Sales  3 5", and simplified
    // then turns it into "Sales 3 5".
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        const bool refused = QStringView(u"\\/:*?\"<>|").contains(c) || u < 0x20 || u == 0x7F ||
                             u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        name += refused ? QChar(u' ') : c;
    }
    name = name.simplified();
    // Trailing dots go after the spaces are trimmed, so a title of "..." ends empty and the page's
    // name is used instead.
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty())
        name = page;
    const JalaliDate::Parts day = JalaliDate::partsOf(at.date());
    // Zero-padded Jalali date and time: title "Sales" at 1405-09-22 14:30:12 gives
    // "Sales-1405-09-22-143012".
    return name + QStringLiteral("-%1-%2-%3-")
                      .arg(day.year, 4, 10, QLatin1Char('0'))
                      .arg(day.month, 2, 10, QLatin1Char('0'))
                      .arg(day.day, 2, 10, QLatin1Char('0')) +
           at.time().toString(QStringLiteral("HHmmss"));
}

QString ReportExport::shownPath(const QString &path)
{
    // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE: the folders read in their own order and
    // the Persian words around the path stay where they are.
    return QChar(0x2066) + QDir::toNativeSeparators(path) + QChar(0x2069);
}

QString ReportExport::suggestedPath(const ReportDocument &document, const QString &suffix)
{
    AppFolders::PrepareFolders();
    const QString stem = AppFolders::ExportFolder() + fileStem(document.title, document.page, QDateTime::currentDateTime());
    QString path = stem + suffix;
    // If "X.pdf" exists, "X-2.pdf" is tried, then "X-3.pdf", until a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-%1").arg(n) + suffix;
    return path;
}

QString ReportExport::writeFailedMessage(const QString &path)
{
    return QStringLiteral("فایل «%1» ذخیره نشد. لطفاً پوشه دیگری را انتخاب کنید یا فضای دیسک را بررسی نمایید.")
        .arg(shownPath(path));
}

ReportExport::Result ReportExport::toPdf(const ReportDocument &document, const QString &path, const Progress &progress,
                                         const Cancelled &cancelled, QString *error)
{
    // A folder that cannot be written is told before the document is laid out.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        if (error)
            *error = writeFailedMessage(path);
        return Result::Failed;
    }
    // A long list's second layout starts at once, beside this thread's.
    std::unique_ptr<PdfBackSheets> back;
    // The helper is made before this thread's layout, so its own layout of the document runs at
    // the same time.
    if (PdfBackSheets::worthIt(document))
        back = std::make_unique<PdfBackSheets>(document, document.title);
    const ReportLayout layout(document);
    return writePdf(layout, document.title, path, progress, cancelled, error, back.get());
}

ReportExport::Result ReportExport::toPdf(const ReportLayout &layout, const QString &title, const QString &path,
                                         const Progress &progress, const Cancelled &cancelled, QString *error)
{
    std::unique_ptr<PdfBackSheets> back;
    // The layout is already there, so its page count decides whether a second thread is worth
    // starting.
    if (PdfBackSheets::worthIt(layout.pageCount()))
        back = std::make_unique<PdfBackSheets>(layout.document(), title);
    return writePdf(layout, title, path, progress, cancelled, error, back.get());
}

ReportExport::Result ReportExport::writePdf(const ReportLayout &layout, const QString &title, const QString &path,
                                            const Progress &progress, const Cancelled &cancelled, QString *error,
                                            PdfBackSheets *back)
{
    // QSaveFile writes to a temporary name; the file appears under path only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = writeFailedMessage(path);
        return Result::Failed;
    }
    // Exports hold customers' data: the user's alone, from the first byte.
    file.setPermissions(kPrivate);
    bool written = false;
    if (!back) {
        QPdfWriter writer(&file);
        PdfBackSheets::prepare(writer, layout, title);
        written = layout.paint(writer, progress, cancelled);
    } else {
        // The first sheets go to memory while the other thread paints the last ones; the file
        // gets both once they have met.
        const int pages = layout.pageCount();
        // Both threads take sheets from the same count; takeFront hands this thread the next sheet
        // from the front, or a negative number once the two sides meet, which ends paint's loop.
        back->begin(pages);
        QByteArray front;
        QBuffer buffer(&front);
        buffer.open(QIODevice::WriteOnly);
        bool painted = false;
        {
            QPdfWriter writer(&buffer);
            PdfBackSheets::prepare(writer, layout, title);
            painted = layout.paint(writer, [&]() {
                if (cancelled && cancelled()) {
                    back->stop();
                    return -1;
                }
                const int sheet = back->takeFront();
                if (progress && back->sheetsDone() > 0)
                    progress(back->sheetsDone(), pages);
                return sheet;
            });
        }
        int backSheets = 0;
        // A negative backSheets marks a failure of the back writer. Zero means the back painted
        // nothing, so the front buffer alone is the whole document.
        const QByteArray rest = back->finish(&backSheets);
        if (painted && !(cancelled && cancelled())) {
            QString why = backSheets < 0 ? QStringLiteral("the second writer failed") : QString();
            const QByteArray whole = backSheets <= 0 ? front : PdfJoin::joined(front, rest, PdfJoin::Order::Reversed, &why);
            // A reason from PdfJoin, or the back writer's failure, leads to the repaint below. No
            // byte has reached the file on that path yet.
            if (why.isEmpty()) {
                written = file.write(whole) == whole.size();
                if (written && progress)
                    progress(pages, pages);
            } else {
                // Not so with the files Qt writes: this thread paints every sheet again, alone.
                qWarning("PDF written again by one thread: %s", qPrintable(why));
                QPdfWriter writer(&file);
                PdfBackSheets::prepare(writer, layout, title);
                written = layout.paint(writer, progress, cancelled);
            }
        }
    }
    // Cancel is checked once more after painting, so a cancel arriving at any point drops the
    // temporary file.
    if (cancelled && cancelled()) {
        file.cancelWriting();
        return Result::Cancelled;
    }
    // Not painting, commit's rename and the permission step are each reported with the same
    // message naming the path.
    if (!written || !file.commit() || !PrivateFile::restrict(path)) {
        if (error)
            *error = writeFailedMessage(path);
        return Result::Failed;
    }
    return Result::Written;
}

ReportExport::Result ReportExport::toJpeg(const ReportDocument &document, const QString &path, const Progress &progress,
                                          const Cancelled &cancelled, QStringList *written, QString *error)
{
    const ReportLayout layout(document);
    return toJpeg(layout, path, progress, cancelled, written, error);
}

ReportExport::Result ReportExport::toJpeg(const ReportLayout &layout, const QString &path, const Progress &progress,
                                          const Cancelled &cancelled, QStringList *written, QString *error)
{
    const int pages = layout.pageCount();
    QString stem = path;
    // Only a .jpg or .jpeg ending is stripped: "a.JPG" gives "a-1.jpg", while "a.png" gives
    // "a.png-1.jpg".
    if (stem.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) || stem.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
        stem = stem.left(stem.lastIndexOf(QLatin1Char('.')));
    QStringList done;
    // Pages already renamed into place go again when a later one fails: all sheets or none.
    auto undo = [&done]() {
        for (const QString &f : std::as_const(done))
            QFile::remove(f);
    };
    for (int i = 0; i < pages; ++i) {
        if (cancelled && cancelled()) {
            undo();
            return Result::Cancelled;
        }
        // A one-sheet document is written to path exactly, whatever its ending.
        const QString target = pages == 1 ? path : stem + QStringLiteral("-%1.jpg").arg(i + 1);
        QSaveFile file(target);
        // Each sheet is rendered at JpegDpi (150) and saved at quality 92.
        const QImage image = layout.pageImage(i, JpegDpi);
        const bool opened = file.open(QIODevice::WriteOnly);
        if (opened)
            file.setPermissions(kPrivate);
        if (!opened || !image.save(&file, "JPG", 92) || !file.commit() || !PrivateFile::restrict(target)) {
            undo();
            if (error)
                *error = writeFailedMessage(target);
            return Result::Failed;
        }
        done.append(target);
        if (progress)
            progress(i + 1, pages);
    }
    // *written is set only when every sheet was written.
    if (written)
        *written = done;
    return Result::Written;
}
