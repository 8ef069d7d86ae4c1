#pragma once
#include "ReportDocument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class PdfBackSheets;
class ReportLayout;

// Writes a filled page to files: PDF (every sheet) or JPEG (one picture per sheet).
// The calls given a document lay it out on their own thread, so they can run on a worker
// (BackgroundTask); those given a layout must run on the thread that made it (ReportRenderer).
// Files are written under a temporary name in the target folder and renamed when complete: a
// failure or a cancel never leaves a partial file under a final name.
class ReportExport
{
public:
    using Progress = std::function<void(int done, int total)>;
    using Cancelled = std::function<bool()>;
    enum class Result { Written, Cancelled, Failed };

    static constexpr int JpegDpi = 150;

    // A free name in the export folder: "<printed title>-<Jalali yyyy-MM-dd>-<HHmmss><suffix>"
    // ("لیست معوقات-1405-09-22-143012.pdf"); the page's name when the title is empty.
    static QString suggestedPath(const ReportDocument &document, const QString &suffix);
    // The name's stem for a title at a moment, without the characters file systems refuse.
    static QString fileStem(const QString &title, const QString &page, const QDateTime &at);
    // A path as a message shows it: native separators, kept left to right inside Persian text.
    static QString shownPath(const QString &path);

    static Result toPdf(const ReportDocument &document, const QString &path, const Progress &progress,
                        const Cancelled &cancelled, QString *error);
    // One sheet: `path` itself. More: "<path without .jpg>-1.jpg", "-2.jpg", ... ; *written lists them.
    static Result toJpeg(const ReportDocument &document, const QString &path, const Progress &progress,
                         const Cancelled &cancelled, QStringList *written, QString *error);
    // The same from a document already laid out; `title` names the PDF.
    static Result toPdf(const ReportLayout &layout, const QString &title, const QString &path, const Progress &progress,
                        const Cancelled &cancelled, QString *error);
    static Result toJpeg(const ReportLayout &layout, const QString &path, const Progress &progress,
                         const Cancelled &cancelled, QStringList *written, QString *error);

    static QString writeFailedMessage(const QString &path);

private:
    // `back`, when given, paints the last sheets on a thread of its own (a long document).
    static Result writePdf(const ReportLayout &layout, const QString &title, const QString &path, const Progress &progress,
                           const Cancelled &cancelled, QString *error, PdfBackSheets *back);
};
