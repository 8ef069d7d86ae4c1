/*
 * Loads a print template file from the template folder and splits it into named HTML pages. The
 * file must open with the header line; each page then starts with an @@page line carrying its name
 * and runs until the next @@page or @@end, after which only blank lines may follow. HTML comments
 * at the top of each page set its orientation and title. Any failure returns nullopt and, when a
 * pointer is given, writes a message to *error.
 */
#include "ReportTemplate.h"
#include "data/AppInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {
QString g_folder;

const QByteArray kHeader = "@@vxr 1";
const QByteArray kPage = "@@page ";
const QByteArray kEnd = "@@end";

// Reads "<!-- key: value -->" comments at the top of a page.
void readDeclarations(ReportPage &page)
{
    // The match is anchored at the start of the remaining text, so declarations count only while
    // they come first and scanning stops at the first other text; unknown keys are skipped.
    static const QRegularExpression comment(QStringLiteral("^\\s*<!--\\s*([a-zA-Z]+)\\s*:\\s*(.*?)\\s*-->"));
    QString rest = page.html;
    for (;;) {
        const QRegularExpressionMatch m = comment.match(rest);
        if (!m.hasMatch())
            break;
        const QString key = m.captured(1).toLower();
        const QString value = m.captured(2);
        if (key == QLatin1String("orientation"))
            page.landscape = value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
        else if (key == QLatin1String("title"))
            page.title = value;
        // Only the scanned copy is cut down; page.html keeps its comments.
        rest = rest.mid(m.capturedEnd());
    }
}
} // namespace

void ReportTemplate::setFolder(const QString &folder)
{
    g_folder = folder;
}

QString ReportTemplate::folder()
{
    // A set folder gets a trailing slash when it lacks one, e.g. "tpl" gives "tpl/"; an empty one
    // falls back to the resource folder.
    if (!g_folder.isEmpty())
        return g_folder.endsWith(QLatin1Char('/')) ? g_folder : g_folder + QLatin1Char('/');
    return AppInfo::resourceFolder();
}

QString ReportTemplate::path(const QString &base) { return folder() + base + extension(); }

QString ReportTemplate::missingMessage(const QString &base)
{
    return QStringLiteral("فایل قالب چاپ «%1» در پوشه برنامه پیدا نشد. لطفاً برنامه را دوباره نصب کنید.")
        .arg(base + extension());
}

QString ReportTemplate::brokenMessage(const QString &base)
{
    return QStringLiteral("فایل قالب چاپ «%1» خراب است و قابل استفاده نیست. لطفاً برنامه را دوباره نصب کنید.")
        .arg(base + extension());
}

QString ReportTemplate::missingPageMessage(const QString &base, const QString &page)
{
    return QStringLiteral("صفحه «%1» در فایل قالب چاپ «%2» وجود ندارد. لطفاً برنامه را دوباره نصب کنید.")
        .arg(page, base + extension());
}

std::optional<ReportTemplate> ReportTemplate::load(const QString &base, QString *error)
{
    QFile file(path(base));
    if (!file.exists()) {
        if (error)
            *error = missingMessage(base);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = brokenMessage(base);
        return std::nullopt;
    }
    return parse(base, file.readAll(), error);
}

std::optional<ReportTemplate> ReportTemplate::parse(const QString &base, const QByteArray &bytes, QString *error)
{
    auto broken = [&]() -> std::optional<ReportTemplate> {
        if (error)
            *error = brokenMessage(base);
        return std::nullopt;
    };
    // Lines are split on LF and a trailing CR is dropped, so CRLF files parse the same.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    if (lines.isEmpty() || lines.first() != kHeader)
        return broken();
    ReportTemplate t;
    t.m_base = base;
    bool ended = false;
    QByteArray body;
    QString name;
    // Commits the page being collected: a body that is not valid UTF-8, a blank body, or a name
    // already taken makes the whole file broken.
    auto flush = [&]() -> bool {
        if (name.isEmpty())
            return true;
        ReportPage page;
        page.name = name;
        // A file cut short or edited into a non-UTF-8 encoding is broken, not silently garbled.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        page.html = decoder(body);
        if (decoder.hasError() || page.html.trimmed().isEmpty())
            return false;
        readDeclarations(page);
        for (const ReportPage &p : std::as_const(t.m_pages))
            if (p.name == page.name)
                return false;
        t.m_pages.append(page);
        return true;
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (ended) {
            if (!line.trimmed().isEmpty())
                return broken();
            continue;
        }
        // Page and end markers close the previous page before anything else.
        if (line.startsWith(kPage) || line == kEnd) {
            if (!flush())
                return broken();
            body.clear();
            if (line == kEnd) {
                ended = true;
                name.clear();
                continue;
            }
            name = QString::fromUtf8(line.mid(kPage.size())).trimmed();
            if (name.isEmpty())
                return broken();
            continue;
        }
        // Before the first @@page only blank lines are allowed.
        if (name.isEmpty()) {
            if (!line.trimmed().isEmpty())
                return broken();
            continue;
        }
        body += line;
        body += '\n';
    }
    // A file without @@end, or with no pages, is broken.
    if (!ended || t.m_pages.isEmpty())
        return broken();
    return t;
}

std::optional<ReportPage> ReportTemplate::page(const QString &name, QString *error) const
{
    for (const ReportPage &p : m_pages)
        if (p.name == name)
            return p;
    if (error)
        *error = missingPageMessage(m_base, name);
    return std::nullopt;
}
