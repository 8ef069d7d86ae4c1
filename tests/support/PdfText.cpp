#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace {
QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}
} // namespace

QStringList PdfText::pages(const QString &pdfPath)
{
    // -layout keeps each drawn line together (a table row, a coupon's line) instead of reading
    // column by column.
    const QByteArray out = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                             QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")});
    if (out.isEmpty())
        return {};
    QStringList pages = QString::fromUtf8(out).split(QChar(0x0C)); // form feed ends every page
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString PdfText::pageSize(const QString &pdfPath)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdfPath}));
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+)"));
    const QRegularExpressionMatch m = size.match(info);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString PdfText::simplified(const QString &text)
{
    // pdftotext writes Arabic-script letters in their presentation forms (NFKC gives the letters
    // back) and wraps right-to-left runs in embedding marks.
    QString t = text.normalized(QString::NormalizationForm_KC);
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    t.remove(marks);
    return t.simplified();
}

QString PdfText::words(const QString &text)
{
    QString t = simplified(text);
    t.replace(QLatin1Char(':'), QLatin1Char(' '));
    // The Persian comma stays, as a word of its own.
    t.replace(QChar(0x060C), QStringLiteral(" \u060C "));
    // A label's last letter and the figures after it can come out joined ("سند20").
    static const QRegularExpression letterThenDigit(QStringLiteral("(\\p{Arabic})(\\d)"));
    static const QRegularExpression digitThenLetter(QStringLiteral("(\\d)(\\p{Arabic})"));
    // Dotted lines left for writing are one word.
    static const QRegularExpression dots(QStringLiteral("\\.{3,}"));
    t.replace(dots, QStringLiteral(" ... "));
    t.replace(letterThenDigit, QStringLiteral("\\1 \\2"));
    t.replace(digitThenLetter, QStringLiteral("\\1 \\2"));
    return t.simplified();
}

bool PdfText::has(const QString &text, const QString &expected)
{
    return (QLatin1Char(' ') + words(text) + QLatin1Char(' ')).contains(QLatin1Char(' ') + words(expected) + QLatin1Char(' '));
}
