/*
 * Fills one template page with its data into a ReportDocument, the plain bundle that the layout
 * and export code use, and holds the font every printed page uses. prepare loads the template
 * file, takes the named page and fills its tags. A missing file, a missing page or malformed tags
 * each return nullopt.
 */
#include "ReportEngine.h"
#include "ReportTemplate.h"
#include "TemplateFiller.h"

#include <QDebug>
#include <QFontDatabase>

namespace {
// Empty means no override, and fontFamily then falls back to its default.
QString g_fontFamily;
}

void ReportEngine::setFontFamily(const QString &family)
{
    g_fontFamily = family;
}

QString ReportEngine::fontFamily()
{
    if (!g_fontFamily.isEmpty())
        return g_fontFamily;
    static const QString preferred = QStringLiteral("Noto Sans Arabic");
    // The system's font list is checked on each call; without Noto Sans Arabic the empty result
    // leaves the application's font in place.
    return QFontDatabase::families().contains(preferred) ? preferred : QString();
}

std::optional<ReportDocument> ReportEngine::prepare(const QString &base, const QString &page, const QVariantMap &data,
                                                    const ReportLetterhead &letterhead, QString *error)
{
    const std::optional<ReportTemplate> tmpl = ReportTemplate::load(base, error);
    if (!tmpl)
        return std::nullopt;
    const std::optional<ReportPage> source = tmpl->page(page, error);
    if (!source)
        return std::nullopt;
    ReportDocument doc;
    doc.base = base;
    doc.page = page;
    doc.landscape = source->landscape;
    const QString dataTitle = data.value(QStringLiteral("title")).toString();
    // A data title with text wins; an empty or missing one keeps the title the page declares.
    doc.title = dataTitle.isEmpty() ? source->title : dataTitle;
    doc.letterhead = letterhead;
    doc.fontFamily = fontFamily();
    QString reason;
    const std::optional<QString> body = TemplateFiller::fill(source->html, data, &doc.images, &reason);
    if (!body) {
        // The filler's detailed reason goes only to the log; the caller gets the general
        // broken-template message for the base.
        qWarning("report page %s/%s: %s", qPrintable(base), qPrintable(page), qPrintable(reason));
        if (error)
            *error = ReportTemplate::brokenMessage(base);
        return std::nullopt;
    }
    doc.bodyHtml = *body;
    return doc;
}
