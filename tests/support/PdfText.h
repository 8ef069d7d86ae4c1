#pragma once
#include <QString>
#include <QStringList>

// The text of a PDF file as poppler's pdftotext reads it back (one string per page), for tests
// that check what a printed document says. Persian words come back in reading order.
class PdfText
{
public:
    // Empty list when pdftotext is missing or fails.
    static QStringList pages(const QString &pdfPath);
    // The page size in points ("595.28 x 841.89") as pdfinfo reports it; empty on failure.
    static QString pageSize(const QString &pdfPath);
    // Whitespace runs made one space, direction marks dropped: texts compare as a reader sees them.
    static QString simplified(const QString &text);
    // simplified() without colons: pdftotext puts the colon of "label : value" at the far end of
    // the value in right-to-left lines, and moves the Persian comma to the next word; so texts are
    // compared by their words (Persian letters and figures next to each other count as two words).
    static QString words(const QString &text);
    // Whether the words of `expected` appear, in that order and next to each other, in `text`.
    static bool has(const QString &text, const QString &expected);
};
