#pragma once
#include <QList>
#include <QString>
#include <optional>

// One page of a template file: its body HTML (mustache tags not yet filled) and what the page
// declares about itself in comments at its top, e.g. "<!-- orientation: landscape -->".
struct ReportPage {
    QString name;
    QString html;
    bool landscape = false;
    QString title; // the title shown in the page header unless the data brings its own
};

// A template file of the program, "<Base>.vxr", holding the named pages of one base.
//
// The file is UTF-8 text: the first line "@@vxr 1", then each page as a line "@@page <name>"
// followed by the page's HTML, and a last line "@@end". The build writes these files from
// the folders src/reports/templates/<Base>/<name>.html.
class ReportTemplate
{
public:
    static QString reportBase() { return QStringLiteral("vxInstallmentReport"); }
    static QString invoiceBase() { return QStringLiteral("vxInstallmentInvoice"); }
    static QString stocksBase() { return QStringLiteral("vxInstallmentStocks"); }
    static QString extension() { return QStringLiteral(".vxr"); }

    // Where template files are read from: beside the program file, or in the share folder of an
    // installed copy (AppInfo::resourceFolder), unless set (tests point it elsewhere).
    static void setFolder(const QString &folder);
    static QString folder();
    // The file of a base in folder().
    static QString path(const QString &base);

    // Reads "<folder>/<base>.vxr" at every call (a replaced file takes effect at the next print).
    // A missing, unreadable or malformed file gives nullopt and a Persian message in *error.
    static std::optional<ReportTemplate> load(const QString &base, QString *error);
    // The same from the file's bytes; `base` names it in messages.
    static std::optional<ReportTemplate> parse(const QString &base, const QByteArray &bytes, QString *error);

    QString base() const { return m_base; }
    const QList<ReportPage> &pages() const { return m_pages; }
    // The named page, or nullopt with a Persian message.
    std::optional<ReportPage> page(const QString &name, QString *error) const;

    // Messages, also used by the engine when filling fails.
    static QString missingMessage(const QString &base);
    static QString brokenMessage(const QString &base);
    static QString missingPageMessage(const QString &base, const QString &page);

private:
    QString m_base;
    QList<ReportPage> m_pages;
};
