#pragma once
#include "ReportDocument.h"
#include "ReportLetterhead.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// The one call that turns a template page and its data into a document to preview, print or
// export. Page names and data keys: each page's data maker (ArticleListPrint, InvoicePrint, ...).
//
// The data is a QVariantMap (see TemplateFiller for the value types). The key "title", when it
// holds a text, replaces the title the page declares. Amounts come formatted from the data maker.
class ReportEngine
{
public:
    // Loads `<base>.vxr` (ReportTemplate::folder()), takes the named page and fills it.
    // nullopt with a Persian message in *error when the file is missing or broken, the page is
    // not in it, or its tags are malformed.
    static std::optional<ReportDocument> prepare(const QString &base, const QString &page, const QVariantMap &data,
                                                 const ReportLetterhead &letterhead, QString *error);
    // The font of every printed page. By default Noto Sans Arabic when the system has it: its
    // letters come back out of a PDF as letters (search, copy), where the screens' Vazirmatn
    // builds dotted letters from shared shapes that PDF readers cannot map back. Without it, the
    // application's font. setFontFamily overrides the choice (empty: back to the default).
    static void setFontFamily(const QString &family);
    static QString fontFamily();
};
