/*
 * Prepares one page of a report template with the given data and the letterhead stored in the
 * database, exports it to a PDF in a temporary folder and returns the text of each sheet.
 */
#include "PrintedPages.h"
#include "PdfText.h"
#include "reports/ReportEngine.h"
#include "reports/ReportExport.h"

#include <QTemporaryDir>

QStringList printedPages(const QSqlDatabase &db, const QString &base, const QString &page, const QVariantMap &data)
{
    QString error;
    const std::optional<ReportDocument> doc = ReportEngine::prepare(base, page, data, ReportLetterhead::loadOrDefault(db), &error);
    if (!doc)
        qFatal("%s not prepared: %s", qPrintable(page), qPrintable(error));
    // The folder and the PDF in it are removed on return, after PdfText::pages has read the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(page + QStringLiteral(".pdf"));
    if (ReportExport::toPdf(*doc, path, {}, {}, &error) != ReportExport::Result::Written)
        qFatal("%s not written: %s", qPrintable(page), qPrintable(error));
    return PdfText::pages(path);
}
