#pragma once
#include <QByteArray>
#include <QString>

// Puts the pages of two PDF files that Qt's PDF writer made into one file: the first file's
// objects stay as they are, the second's pages (with their contents, fonts and pictures) are
// numbered after them and follow its last page. Each part keeps its own fonts, so every page
// shows and reads back (text extraction) as it did in its own file.
//
// It reads the plain structure Qt writes (a cross-reference table, objects not packed into
// streams), not any PDF.
class PdfJoin
{
public:
    enum class Order { AsWritten, Reversed };

    // The joined file; empty, with *error set, when a part is not such a file. `secondOrder`
    // Reversed: the second file's pages were written from the last sheet backwards.
    static QByteArray joined(const QByteArray &first, const QByteArray &second, Order secondOrder, QString *error);
    // The page count a file's page tree states; -1 when it cannot be read.
    static int pageCount(const QByteArray &pdf);
};
