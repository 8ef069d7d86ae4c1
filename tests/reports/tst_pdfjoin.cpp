// Two PDF files of Qt's writer joined into one: every page once and in order, its Persian text and
// its picture read back as in its own file, and files of another make refused.
#include "PdfText.h"
#include "reports/PdfJoin.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A PDF of one page per text, each with the text, a half-transparent picture (a logo: an image
// and its mask) and a grey box, as the program's sheets have.
QByteArray pdfOf(const QStringList &texts, const QColor &logo)
{
    // The writer streams into this array through the buffer, so the bytes hold a whole file only
    // after the painter has ended below.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("پیوستن"));
    // At 300 dots per inch the painter's coordinates below are device dots, so the text, picture
    // and box sit apart on a small part of the page.
    writer.setResolution(300);
    QPainter painter(&writer);
    // An opaque colour gives a picture without a mask; a half-transparent one gives the picture
    // and a soft mask, which the join test below tells apart by counting each part's pictures.
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(logo);
    QFont font = QGuiApplication::font();
    font.setPixelSize(40);
    painter.setFont(font);
    for (int i = 0; i < texts.size(); ++i) {
        // A page is started before every text but the first, so n texts give exactly n pages and
        // an empty list gives one blank page.
        if (i > 0)
            writer.newPage();
        painter.drawText(QPointF(200, 300), texts.at(i));
        painter.drawImage(QPointF(200, 500), picture);
        painter.fillRect(QRectF(200, 700, 100, 40), Qt::gray);
    }
    // Ending the painter finishes the file in the buffer; returning before it would hand back a
    // cut file.
    painter.end();
    return bytes;
}

// The pictures pdfimages lists: "page type width height" per picture.
QStringList pictures(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    // When the tool is missing, hangs past a minute or fails, the list is empty, so the comparison
    // against the expected pictures fails instead of skipping.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList out;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The first two lines of the listing are the column titles and a dashed rule, not pictures.
    for (const QString &line : lines.mid(2)) {
        // Fields are page, picture number, type, width, height and more; "1 0 image 24 24 rgb ..."
        // becomes "1 image 24 24". The size check also drops the empty last line.
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() > 4)
            out << f.mid(0, 1).join(QString()) + QLatin1Char(' ') + f.mid(2, 3).join(QLatin1Char(' '));
    }
    return out;
}
} // namespace

// The temporary directory lives as long as the test object, so every file saved by one slot is
// still there when it is read back.
class PdfJoinTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Gives an empty path when the file cannot be opened or not every byte is written, and the
    // readers then find no pages.
    QString saved(const QByteArray &pdf, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
            return {};
        return path;
    }

private slots:
    // When the second part is written from its last page, reversed asks the join to turn it round;
    // for example written fifth, fourth, third, it must follow the first part as third, fourth,
    // fifth.
    void pagesFollowInReadingOrder_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QStringList>("expected");
        const QStringList front{QStringLiteral("برگ یکم"), QStringLiteral("برگ دوم")};
        QTest::newRow("second as written")
            << front << QStringList{QStringLiteral("برگ سوم"), QStringLiteral("برگ چهارم")} << false
            << QStringList{QStringLiteral("برگ یکم"), QStringLiteral("برگ دوم"), QStringLiteral("برگ سوم"), QStringLiteral("برگ چهارم")};
        QTest::newRow("second written from its last page")
            << front << QStringList{QStringLiteral("برگ پنجم"), QStringLiteral("برگ چهارم"), QStringLiteral("برگ سوم")} << true
            << QStringList{QStringLiteral("برگ یکم"), QStringLiteral("برگ دوم"), QStringLiteral("برگ سوم"), QStringLiteral("برگ چهارم"),
                           QStringLiteral("برگ پنجم")};
        QTest::newRow("one page each")
            << QStringList{QStringLiteral("فقط 1,250,000 ریال")} << QStringList{QStringLiteral("تاریخ 1405/09/22")} << true
            << QStringList{QStringLiteral("فقط 1,250,000 ریال"), QStringLiteral("تاریخ 1405/09/22")};
    }

    void pagesFollowInReadingOrder()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(bool, reversed);
        QFETCH(QStringList, expected);
        QString error;
        // The first part's picture is opaque red and the second's half-transparent blue, so each
        // page's pictures show which part it came from.
        const QByteArray joined = PdfJoin::joined(pdfOf(first, Qt::red), pdfOf(second, QColor(0, 0, 255, 128)),
                                                  reversed ? PdfJoin::Order::Reversed : PdfJoin::Order::AsWritten, &error);
        QVERIFY2(!joined.isEmpty(), qPrintable(error));
        QCOMPARE(PdfJoin::pageCount(joined), expected.size());
        const QString path = saved(joined, QStringLiteral("joined.pdf"));
        const QStringList pages = PdfText::pages(path);
        QCOMPARE(pages.size(), expected.size());
        // Words are compared, not raw text, so spacing and line breaks from pdftotext do not
        // matter.
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY2(PdfText::words(pages.at(i)) == PdfText::words(expected.at(i)),
                     qPrintable(QStringLiteral("page %1: \"%2\"").arg(i + 1).arg(PdfText::simplified(pages.at(i)))));
        // The joined pages keep the first part's page size.
        QCOMPARE(PdfText::pageSize(path), PdfText::pageSize(saved(pdfOf(first, Qt::red), QStringLiteral("first.pdf"))));
        // Each page keeps its picture: the first part's opaque one, the second's with its mask.
        QStringList expectedPictures;
        // With two pages first and four expected, the list is page 1 image, page 2 image, page 3
        // image and smask, page 4 image and smask.
        for (int i = 0; i < expected.size(); ++i) {
            expectedPictures << QStringLiteral("%1 image 24 24").arg(i + 1);
            if (i >= first.size())
                expectedPictures << QStringLiteral("%1 smask 24 24").arg(i + 1);
        }
        QCOMPARE(pictures(path), expectedPictures);
    }

    // A reader that checks the file's structure (qpdf is not at hand; pdfinfo reads the cross
    // reference table) finds every object where the table says.
    void theCrossReferenceTableIsExact()
    {
        QString error;
        const QByteArray joined = PdfJoin::joined(pdfOf({QStringLiteral("الف")}, Qt::red),
                                                  pdfOf({QStringLiteral("ب"), QStringLiteral("پ")}, Qt::green),
                                                  PdfJoin::Order::AsWritten, &error);
        QVERIFY2(!joined.isEmpty(), qPrintable(error));
        // The last xref section is the one readers use; adding one steps past its newline, so a
        // missing section gives zero and fails the check below.
        const qsizetype xref = joined.lastIndexOf("\nxref\n") + 1;
        QVERIFY(xref > 0);
        const QList<QByteArray> lines = joined.mid(xref).split('\n');
        const int size = lines.at(1).split(' ').at(1).toInt();
        for (int n = 1; n < size; ++n) {
            const QByteArray entry = lines.at(2 + n);
            // Free entries carry no offset, so only objects in use are looked up.
            if (entry.endsWith("f "))
                continue;
            // The first ten digits of an entry are the byte offset where that object must begin.
            const qsizetype at = entry.left(10).toLongLong();
            QVERIFY2(joined.mid(at).startsWith(QByteArray::number(n) + " 0 obj"), qPrintable(QStringLiteral("object %1").arg(n)));
        }
        // The joined file must itself be accepted as a part of a further join.
        QCOMPARE(PdfJoin::joined(joined, pdfOf({QStringLiteral("ت")}, Qt::red), PdfJoin::Order::AsWritten, &error).isEmpty(), false);
    }

    void otherFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        const QByteArray good = pdfOf({QStringLiteral("برگ")}, Qt::red);
        QTest::newRow("empty") << QByteArray() << good;
        QTest::newRow("not a PDF") << good << QByteArray("%PDF-1.4\nnothing here\n");
        QTest::newRow("cut short") << good << good.left(good.size() / 2);
        // Three spaces before object 2 move it and every later object while the table keeps its
        // old offsets.
        QByteArray moved = good;
        moved.insert(moved.indexOf("2 0 obj"), "   ");
        QTest::newRow("table pointing beside its objects") << moved << good;
    }

    void otherFilesAreRefused()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QString error;
        // A refused input gives no bytes and always says why.
        QVERIFY(PdfJoin::joined(first, second, PdfJoin::Order::AsWritten, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(PdfJoinTest)
#include "tst_pdfjoin.moc"
