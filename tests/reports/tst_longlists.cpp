// Long printed lists, laid out a run of rows at a time: every row once and in order, the header
// on every sheet, no sheet left short before the last, the text around the table where it
// belongs, and the same column widths on every sheet.
#include "PdfText.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "reports/ReportEngine.h"
#include "reports/PdfBackSheets.h"
#include "reports/ReportExport.h"
#include "reports/ReportLayout.h"
#include "reports/ReportTemplate.h"

#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray kTemplate = "@@vxr 1\n"
                             "@@page pgLong\n"
                             "<!-- orientation: portrait -->\n"
                             "<!-- title: فهرست بلند -->\n"
                             "<p>سرجمع : {{total}}</p>\n"
                             "<table class=\"grid\" width=\"100%\" border=\"1\" cellspacing=\"0\">\n"
                             "<thead><tr><th>ستون اول</th><th>ستون دوم</th><th>ستون سوم</th></tr></thead>\n"
                             "<tbody>{{#rows}}<tr><td>ردیف{{n}}</td><td>{{value}}</td><td class=\"amount\">{{amount}}</td></tr>{{/rows}}</tbody>\n"
                             "</table>\n"
                             "<p>پایان فهرست</p>\n"
                             "@@page pgShortList\n"
                             "<!-- orientation: portrait -->\n"
                             "<!-- title: فهرست کوتاه -->\n"
                             "<p>سرجمع : {{total}}</p>\n"
                             "<table class=\"grid list\" width=\"100%\" border=\"1\" cellspacing=\"0\">\n"
                             "<thead><tr><th>ستون اول</th><th>ستون دوم</th><th>ستون سوم</th></tr></thead>\n"
                             "<tbody>{{#rows}}<tr><td>ردیف{{n}}</td><td>{{value}}</td><td class=\"amount\">{{amount}}</td></tr>{{/rows}}</tbody>\n"
                             "</table>\n"
                             "<p>پایان فهرست</p>\n"
                             "@@end\n";

ReportLetterhead shop()
{
    ReportLetterhead h;
    h.coName = QStringLiteral("فروشگاه آزمایش");
    h.tel = QStringLiteral("021-88776655");
    return h;
}

// Rows whose texts grow towards the end of the list: a run of rows that sized its columns by
// its own rows would give them other widths than the first sheets. In the last column, one
// text of few but wide letters (ش), never broken, is the widest among many longer narrow ones (ا).
QVariantMap rows(int count)
{
    QVariantList list;
    for (int i = 1; i <= count; ++i) {
        const QString value = i == count ? QStringLiteral("مقدار %1 با شرحی بسیار بلندتر از همه ردیف های دیگر فهرست، "
                                                         "چنان بلند که در ستون خود به دو سطر می رسد و جای خالی را می گیرد").arg(i)
                                         : QStringLiteral("مقدار %1").arg(i);
        const QString amount = i == count * 2 / 3 ? QString(11, QChar(0x0634)) : QString(24, QChar(0x0627)) + QString::number(i); // ش, ا
        list.append(QVariantMap{{QStringLiteral("n"), i}, {QStringLiteral("value"), value}, {QStringLiteral("amount"), amount}});
    }
    return {{QStringLiteral("rows"), list}, {QStringLiteral("total"), QStringLiteral("1,500,000")}};
}

qsizetype occurrences(const QString &text, const QString &word)
{
    return PdfText::words(text).split(QLatin1Char(' ')).count(word);
}
} // namespace

class LongListsTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    ReportDocument prepared(int count, const QString &page = QStringLiteral("pgLong"))
    {
        QString error;
        const std::optional<ReportDocument> doc = ReportEngine::prepare(QStringLiteral("long"), page, rows(count), shop(), &error);
        if (!doc)
            qFatal("not prepared: %s", qPrintable(error));
        return *doc;
    }

private slots:
    void initTestCase()
    {
        AppLook::install(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        ReportTemplate::setFolder(m_dir.path());
        QFile f(m_dir.filePath(QStringLiteral("long") + ReportTemplate::extension()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kTemplate);
    }

    void everyRowIsPrintedOnceUnderTheHeader_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("laid out whole") << 120;
        QTest::newRow("laid out in runs") << 430;
        QTest::newRow("runs, a sheet's worth more") << 457;
    }

    void everyRowIsPrintedOnceUnderTheHeader()
    {
        QFETCH(int, count);
        const ReportDocument doc = prepared(count);
        const QString path = m_dir.filePath(QStringLiteral("long-%1.pdf").arg(count));
        QString error;
        QCOMPARE(ReportExport::toPdf(doc, path, {}, {}, &error), ReportExport::Result::Written);
        const QStringList pages = PdfText::pages(path);
        QCOMPARE(pages.size(), ReportLayout(doc).pageCount());
        QVERIFY(pages.size() >= 4);

        QList<qsizetype> rowsOnSheet;
        for (int i = 0; i < pages.size(); ++i) {
            const QString where = QStringLiteral("sheet %1 of %2").arg(i + 1).arg(pages.size());
            QVERIFY2(PdfText::has(pages.at(i), QStringLiteral("صفحه : %1 از : %2").arg(i + 1).arg(pages.size())), qPrintable(where));
            QVERIFY2(PdfText::has(pages.at(i), QStringLiteral("ستون سوم ستون دوم ستون اول")), qPrintable(where));
            // The text before the table opens the first sheet, the text after it ends the last.
            QCOMPARE(PdfText::has(pages.at(i), QStringLiteral("سرجمع : 1,500,000")), i == 0);
            QCOMPARE(PdfText::has(pages.at(i), QStringLiteral("پایان فهرست")), i == pages.size() - 1);
            rowsOnSheet << occurrences(pages.at(i), QStringLiteral("مقدار"));
        }
        // Rows of one height: every sheet between the first and the last is as full as the others.
        for (int i = 2; i < pages.size() - 1; ++i)
            QVERIFY2(rowsOnSheet.at(i) == rowsOnSheet.at(1), qPrintable(QStringLiteral("sheet %1 holds %2 rows, sheet 2 holds %3")
                                                                            .arg(i + 1)
                                                                            .arg(rowsOnSheet.at(i))
                                                                            .arg(rowsOnSheet.at(1))));
        QVERIFY(rowsOnSheet.first() <= rowsOnSheet.at(1) && rowsOnSheet.last() <= rowsOnSheet.at(1));

        const QString all = PdfText::words(pages.join(QLatin1Char(' '))) + QLatin1Char(' ');
        qsizetype at = 0;
        for (int i = 1; i <= count; ++i) {
            const QString cell = QStringLiteral("مقدار %1 ").arg(i);
            const qsizetype found = all.indexOf(cell, at);
            QVERIFY2(found >= 0, qPrintable(cell));
            QVERIFY2(all.indexOf(cell, found + 1) < 0, qPrintable(cell + QStringLiteral("twice")));
            at = found;
        }
    }

    // A page's list (class="list") is drawn by the table painter however short it is, so that it
    // prints as its long form does; another table under the painter's length (an invoice's lines)
    // and an empty list stay laid out as text. Either way every row is printed once, in order,
    // with the text around the table.
    void aShortListIsDrawnLikeALongOne_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("painted");
        QTest::newRow("list of three rows") << "pgShortList" << 3 << true;
        QTest::newRow("list of one row") << "pgShortList" << 1 << true;
        QTest::newRow("empty list") << "pgShortList" << 0 << false;
        QTest::newRow("other table of three rows") << "pgLong" << 3 << false;
    }

    void aShortListIsDrawnLikeALongOne()
    {
        QFETCH(QString, page);
        QFETCH(int, count);
        QFETCH(bool, painted);
        const ReportDocument doc = prepared(count, page);
        QCOMPARE(ReportLayout(doc).listRows(), painted ? count : 0);
        const QString path = m_dir.filePath(QStringLiteral("short-%1-%2.pdf").arg(page).arg(count));
        QString error;
        QCOMPARE(ReportExport::toPdf(doc, path, {}, {}, &error), ReportExport::Result::Written);
        const QStringList pages = PdfText::pages(path);
        QCOMPARE(pages.size(), 1);
        QVERIFY(PdfText::has(pages.first(), QStringLiteral("ستون سوم ستون دوم ستون اول")));
        QVERIFY(PdfText::has(pages.first(), QStringLiteral("سرجمع : 1,500,000")));
        QVERIFY(PdfText::has(pages.first(), QStringLiteral("پایان فهرست")));
        const QString all = PdfText::words(pages.first()) + QLatin1Char(' ');
        qsizetype at = 0;
        for (int i = 1; i <= count; ++i) {
            const QString cell = QStringLiteral("مقدار %1 ").arg(i);
            const qsizetype found = all.indexOf(cell, at);
            QVERIFY2(found >= 0, qPrintable(cell));
            QVERIFY2(all.indexOf(cell, found + 1) < 0, qPrintable(cell + QStringLiteral("twice")));
            at = found;
        }
    }

    // Rows of one, two and three lines: a row stands whole on one sheet, its first and last words
    // together; laid out in slices, the list gets the same sheets as laid out at once, and its
    // first sheets are there before the last rows are laid out.
    void aPageBreakNeverCutsARow()
    {
        QVariantList list;
        for (int i = 1; i <= 400; ++i) {
            const QString filler = QStringLiteral(" شرح بلند ردیف").repeated(i % 3 == 0 ? 40 : (i % 3 == 1 ? 0 : 18));
            list.append(QVariantMap{{QStringLiteral("n"), i},
                                    {QStringLiteral("value"), QStringLiteral("%1%2 %3").arg(10000 + i).arg(filler).arg(20000 + i)},
                                    {QStringLiteral("amount"), QStringLiteral("%L1").arg(i * 1000)}});
        }
        QString error;
        const std::optional<ReportDocument> doc = ReportEngine::prepare(
            QStringLiteral("long"), QStringLiteral("pgLong"), {{QStringLiteral("rows"), list}, {QStringLiteral("total"), QStringLiteral("1")}},
            shop(), &error);
        QVERIFY2(doc, qPrintable(error));
        const QString path = m_dir.filePath(QStringLiteral("uneven.pdf"));
        QCOMPARE(ReportExport::toPdf(*doc, path, {}, {}, &error), ReportExport::Result::Written);
        const QStringList pages = PdfText::pages(path);
        QVERIFY(pages.size() > 10);
        int found = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList words = PdfText::words(pages.at(p)).split(QLatin1Char(' '));
            for (int i = 1; i <= 400; ++i) {
                const bool first = words.contains(QString::number(10000 + i));
                QVERIFY2(first == words.contains(QString::number(20000 + i)),
                         qPrintable(QStringLiteral("row %1 is cut at the end of sheet %2").arg(i).arg(p + 1)));
                found += first;
            }
        }
        QCOMPARE(found, 400);

        ReportLayout sliced(*doc, ReportLayout::Pace::InSlices);
        QVERIFY(!sliced.isComplete());
        QCOMPARE(sliced.listRows(), 400);
        QVERIFY(!sliced.layOutMore(100));
        QVERIFY(sliced.pageCount() >= 1);
        const QImage early = sliced.pageImage(0, 96);
        while (!sliced.layOutMore(100)) {
        }
        QCOMPARE(sliced.pageCount(), pages.size());
        // The first sheet painted early differs from the final one only in the footer's count.
        const QImage final = sliced.pageImage(0, 96);
        const int footer = int(sliced.bodyRect().bottom());
        QCOMPARE(early.copy(0, 0, early.width(), footer), final.copy(0, 0, final.width(), footer));
        QVERIFY(early != final);
    }

    // A cell of many phone numbers joined by '/' (as the arrears list prints them) wraps between
    // the numbers: each number stays whole.
    void aLongNumberWrapsBetweenItsParts()
    {
        QVariantList list;
        QStringList phones;
        for (int i = 0; i < 200; ++i) {
            QStringList own;
            for (int k = 0; k < 9; ++k)
                own << QStringLiteral("09%1").arg(100000000 + i * 10 + k);
            phones << own;
            list.append(QVariantMap{{QStringLiteral("n"), i + 1},
                                    {QStringLiteral("value"), own.join(QLatin1Char('/'))},
                                    {QStringLiteral("amount"), QStringLiteral("%L1").arg(i * 1000)}});
        }
        QString error;
        const std::optional<ReportDocument> doc = ReportEngine::prepare(
            QStringLiteral("long"), QStringLiteral("pgLong"), {{QStringLiteral("rows"), list}, {QStringLiteral("total"), QStringLiteral("1")}},
            shop(), &error);
        QVERIFY2(doc, qPrintable(error));
        const QString path = m_dir.filePath(QStringLiteral("phones.pdf"));
        QCOMPARE(ReportExport::toPdf(*doc, path, {}, {}, &error), ReportExport::Result::Written);
        const QStringList pages = PdfText::pages(path);
        QVERIFY(pages.size() > 1);
        QStringList words;
        for (const QString &page : pages)
            words << PdfText::words(QString(page).replace(QLatin1Char('/'), QLatin1Char(' '))).split(QLatin1Char(' '));
        for (const QString &phone : std::as_const(phones))
            QVERIFY2(words.count(phone) == 1, qPrintable(phone + QStringLiteral(" is not printed whole once")));
    }

    // A long list's PDF is written by two threads, each painting its sheets into a file of its
    // own, joined at the end: it reads as the one thread's PDF does, sheet by sheet, from the
    // document as from the layout a preview keeps.
    void twoThreadsWriteTheSameSheetsAsOne_data()
    {
        QTest::addColumn<bool>("fromLayout");
        QTest::addColumn<int>("count");
        QTest::newRow("from the document") << false << 900;
        QTest::newRow("from the preview's layout") << true << 2500;
        QTest::newRow("from the layout, a dozen sheets or so") << true << 480;
    }

    void twoThreadsWriteTheSameSheetsAsOne()
    {
        QFETCH(bool, fromLayout);
        QFETCH(int, count);
        if (!PdfBackSheets::worthIt(30))
            QSKIP("one processor: the PDF is written by one thread");
        const ReportDocument doc = prepared(count);
        // As a preview lays it out: a slice of rows at a time.
        ReportLayout layout(doc, fromLayout ? ReportLayout::Pace::InSlices : ReportLayout::Pace::Whole);
        if (fromLayout) {
            while (!layout.layOutMore(100)) {
            }
            QVERIFY(PdfBackSheets::worthIt(layout.pageCount()));
        } else {
            QVERIFY(PdfBackSheets::worthIt(doc));
        }
        const QString one = m_dir.filePath(QStringLiteral("one-thread-%1.pdf").arg(count));
        {
            QPdfWriter writer(one);
            PdfBackSheets::prepare(writer, layout, doc.title);
            QVERIFY(layout.paint(writer));
        }
        const QString two = m_dir.filePath(QStringLiteral("two-threads-%1-%2.pdf").arg(count).arg(fromLayout));
        QString error;
        int lastDone = 0;
        auto progress = [&lastDone](int done, int total) {
            QVERIFY(done >= lastDone && done <= total);
            lastDone = done;
        };
        const ReportExport::Result result = fromLayout ? ReportExport::toPdf(layout, doc.title, two, progress, {}, &error)
                                                       : ReportExport::toPdf(doc, two, progress, {}, &error);
        QCOMPARE(result, ReportExport::Result::Written);
        QCOMPARE(lastDone, layout.pageCount());
        const QStringList expected = PdfText::pages(one);
        const QStringList pages = PdfText::pages(two);
        QCOMPARE(pages.size(), layout.pageCount());
        QCOMPARE(pages.size(), expected.size());
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY2(PdfText::simplified(pages.at(i)) == PdfText::simplified(expected.at(i)),
                     qPrintable(QStringLiteral("sheet %1 of %2").arg(i + 1).arg(pages.size())));
        QCOMPARE(PdfText::pageSize(two), PdfText::pageSize(one));
        // The second thread's sheets are there with the fonts its writer embedded. (From a layout
        // already made, this thread may have painted every sheet before the other has laid its
        // own out: a matter of the machine's load.)
        auto fontsIn = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll().count("/Type /FontDescriptor") : -1;
        };
        if (!fromLayout)
            QVERIFY2(fontsIn(two) > fontsIn(one), "one writer wrote every sheet");
        QVERIFY(PdfText::has(pages.last(), QStringLiteral("صفحه : %1 از : %1").arg(pages.size())));
    }

    // Cancelled while both threads paint: no file, and the second thread has stopped by the time
    // the call returns.
    void aCancelLeavesNoPdf()
    {
        if (!PdfBackSheets::worthIt(30))
            QSKIP("one processor: the PDF is written by one thread");
        const ReportDocument doc = prepared(900);
        const QString path = m_dir.filePath(QStringLiteral("cancelled.pdf"));
        bool cancel = false;
        QString error;
        QCOMPARE(ReportExport::toPdf(doc, path, [&cancel](int done, int) { cancel = cancel || done >= 4; },
                                     [&cancel] { return cancel; }, &error),
                 ReportExport::Result::Cancelled);
        QVERIFY(cancel);
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("cancelled*")}, QDir::Files).isEmpty());
    }

    void theColumnsKeepTheirWidthsOnEverySheet()
    {
        const ReportLayout layout(prepared(430));
        QVERIFY(layout.pageCount() >= 10);
        const QRect body = layout.bodyRect().toRect();
        const QColor headerBackground(0xe4, 0xe4, 0xe4);
        QList<int> firstBorders;
        for (int i = 0; i < layout.pageCount(); ++i) {
            const QImage sheet = layout.pageImage(i, int(ReportLayout::UnitsPerInch));
            // The header row: the first line of the body mostly in the header's grey. Its top line
            // of pixels inside the border is grey but where a column border crosses it.
            int y = body.top();
            auto greyShare = [&](int line) {
                int grey = 0;
                for (int x = body.left(); x < body.right(); ++x)
                    grey += sheet.pixelColor(x, line) == headerBackground;
                return double(grey) / body.width();
            };
            while (y < body.bottom() && greyShare(y) < 0.5)
                ++y;
            QVERIFY2(y < body.bottom(), qPrintable(QStringLiteral("no header on sheet %1").arg(i + 1)));
            QList<int> borders;
            for (int x = body.left(); x <= body.right(); ++x)
                if (sheet.pixelColor(x, y + 1).lightness() < 160)
                    borders << x;
            QVERIFY(borders.size() >= 4);
            if (i == 0)
                firstBorders = borders;
            else
                QVERIFY2(borders == firstBorders, qPrintable(QStringLiteral("sheet %1").arg(i + 1)));
        }
    }
};

QTEST_MAIN(LongListsTest)
#include "tst_longlists.moc"
