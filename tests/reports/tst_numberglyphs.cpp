// Numbers drawn from a table of their glyphs: the same width as the text layout gives them, the
// texts that are not plain numbers left to the layout, lines broken after separators, and the
// figures read back from a PDF as written.
#include "PdfText.h"
#include "reports/NumberGlyphs.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QChar kLre(0x202A), kPdf(0x202C);

QFont listFont()
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(12);
    return f;
}
} // namespace

class NumberGlyphsTest : public QObject
{
    Q_OBJECT

private slots:
    void numbersMeasureAsTheTextLayoutDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("amount") << QStringLiteral("113,300,000");
        QTest::newRow("date") << QStringLiteral("1404/01/15");
        QTest::newRow("marked left to right") << kLre + QStringLiteral("1404/01/15") + kPdf;
        QTest::newRow("negative, marked") << kLre + QStringLiteral("-52,727,000") + kPdf;
        QTest::newRow("Persian digits") << QStringLiteral("۱۴۰۴/۰۱/۱۵");
        QTest::newRow("one digit") << QStringLiteral("7");
    }

    void numbersMeasureAsTheTextLayoutDoes()
    {
        QFETCH(QString, text);
        const NumberGlyphs glyphs(listFont());
        const double width = glyphs.width(text);
        QVERIFY2(width > 0, qPrintable(text));
        QVERIFY2(qAbs(width - QFontMetricsF(listFont()).horizontalAdvance(text)) < 0.5,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(text).arg(width).arg(QFontMetricsF(listFont()).horizontalAdvance(text))));
        const QList<NumberGlyphs::Line> one = glyphs.lines(text);
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().width, width);
    }

    // Texts a right-to-left paragraph would reorder or shape stay with the text layout.
    void otherTextsAreNotNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("words") << QStringLiteral("مهرداد");
        QTest::newRow("figures with a word") << QStringLiteral("12 قسط");
        QTest::newRow("two numbers apart") << QStringLiteral("0912 0935");
        QTest::newRow("separator at the end") << QStringLiteral("1404/");
        QTest::newRow("two separators in a row") << QStringLiteral("1404//01");
        QTest::newRow("minus unmarked") << QStringLiteral("-5");
        QTest::newRow("a mark left open") << kLre + QStringLiteral("1404");
        QTest::newRow("digits of two families") << QStringLiteral("12/۳۴");
    }

    void otherTextsAreNotNumbers()
    {
        QFETCH(QString, text);
        const NumberGlyphs glyphs(listFont());
        QCOMPARE(glyphs.width(text), -1.0);
        QVERIFY(glyphs.lines(text).isEmpty());
        QVERIFY(glyphs.lines(text, 1000).isEmpty());
        QCOMPARE(glyphs.widestPiece(text), -1.0);
    }

    // Phone numbers joined by '/' in a narrow column: one number a line, each line within the
    // width, every letter once and in order.
    void longNumbersBreakAfterTheirSeparators()
    {
        const NumberGlyphs glyphs(listFont());
        const QString phones = kLre + QStringLiteral("02188776655/09121234567/09350000000") + kPdf;
        // One number with the separator after it.
        const double one = glyphs.widestPiece(phones);
        QVERIFY(one > glyphs.width(QStringLiteral("09121234567")));
        QVERIFY(one < glyphs.width(QStringLiteral("09121234567/0")));
        const QList<NumberGlyphs::Line> lines = glyphs.lines(phones, one + 1);
        QCOMPARE(lines.size(), 3);
        qsizetype next = 0;
        for (const NumberGlyphs::Line &l : lines) {
            QCOMPARE(l.first, next);
            QVERIFY(l.width <= one + 1);
            next = l.first + l.count;
        }
        QCOMPARE(next, 35);
        QCOMPARE(lines.at(0).count, 12);
        QCOMPARE(lines.at(2).count, 11);
        // Narrower than one number: broken between two digits, never an empty line.
        const QList<NumberGlyphs::Line> narrow = glyphs.lines(phones, one / 2);
        QVERIFY(narrow.size() >= 6);
        for (const NumberGlyphs::Line &l : narrow)
            QVERIFY(l.count > 0);
    }

    void theFiguresReadBackFromAPdf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("numbers.pdf"));
        const NumberGlyphs glyphs(listFont());
        const QString date = kLre + QStringLiteral("1404/01/15") + kPdf;
        const QString amount = QStringLiteral("113,300,000");
        {
            QPdfWriter writer(path);
            QPainter painter(&writer);
            painter.scale(writer.resolution() / 96.0, writer.resolution() / 96.0);
            for (const QGlyphRun &run : glyphs.runs(date, glyphs.lines(date).first(), QPointF(40, 40)))
                painter.drawGlyphRun(QPointF(), run);
            for (const QGlyphRun &run : glyphs.runs(amount, glyphs.lines(amount).first(), QPointF(40, 80)))
                painter.drawGlyphRun(QPointF(), run);
        }
        const QStringList pages = PdfText::pages(path);
        if (pages.isEmpty())
            QSKIP("pdftotext is missing");
        QVERIFY2(PdfText::has(pages.first(), QStringLiteral("1404/01/15")), qPrintable(pages.first()));
        QVERIFY2(PdfText::has(pages.first(), amount), qPrintable(pages.first()));
    }
};

QTEST_MAIN(NumberGlyphsTest)
#include "tst_numberglyphs.moc"
