// The report engine on pages written by the test: template files, filling, sheets with the
// letterhead and "صفحه : n از : m", repeated table headers, PDF and JPEG export.
#include "PdfText.h"
#include "TestEnvironment.h"
#include "common/ui/AppLook.h"
#include "reports/ReportEngine.h"
#include "reports/TemplateFiller.h"
#include "reports/ReportExport.h"
#include "reports/ReportLayout.h"
#include "reports/ReportTemplate.h"
#include "reports/TemplateFiller.h"
#include "data/BackgroundTask.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A list page built for these tests. Its header comments set the orientation and the title.
// {{total}} is a plain tag, and {{#rows}}…{{/rows}} repeats one table row per item of the "rows"
// list. The thead row is the header the long-list test expects on every sheet.
const QString kListPage = QStringLiteral(
    "<!-- orientation: portrait -->\n"
    "<!-- title: فهرست آزمایشی -->\n"
    "<p>سرجمع : {{total}}</p>\n"
    "<table class=\"grid\" width=\"100%\" border=\"1\" cellspacing=\"0\">\n"
    "<thead><tr><th>ستون اول</th><th>ستون دوم</th></tr></thead>\n"
    "<tbody>{{#rows}}<tr><td>ردیف{{n}}</td><td>{{value}}</td></tr>{{/rows}}</tbody>\n"
    "</table>\n");
// A landscape page with a single {{text}} tag, used where only the orientation or a small document
// matters.
const QString kWidePage = QStringLiteral("<!-- orientation: landscape -->\n<p>{{text}}</p>\n");

// Every contact field is filled, so the sheet checks can look for the company name, phone and
// address on each page.
ReportLetterhead shop()
{
    ReportLetterhead h;
    h.coName = QStringLiteral("فروشگاه آزمایش");
    h.tel = QStringLiteral("021-88776655");
    h.fax = QStringLiteral("021-88776656");
    h.web = QStringLiteral("www.shop.ir");
    h.email = QStringLiteral("a@shop.ir");
    h.address = QStringLiteral("تهران، خیابان آزادی");
    return h;
}

// Builds template bytes: a "@@vxr 1" line, then "@@page <name>" followed by each page's text, then
// "@@end". Markers are appended directly after the page text, so each text must end in a newline;
// kListPage and kWidePage both do.
QByteArray templateFile(const QList<QPair<QString, QString>> &pages)
{
    QByteArray bytes = "@@vxr 1\n";
    for (const auto &p : pages)
        bytes += "@@page " + p.first.toUtf8() + "\n" + p.second.toUtf8();
    bytes += "@@end\n";
    return bytes;
}

// Rows numbered n = 1..count, each with the value "مقدار n", plus a fixed total. For example,
// rows(2) gives two rows valued "مقدار 1" and "مقدار 2", and rows(0) gives an empty list with the
// total still set.
QVariantMap rows(int count)
{
    QVariantList list;
    for (int i = 1; i <= count; ++i)
        list.append(QVariantMap{{QStringLiteral("n"), i}, {QStringLiteral("value"), QStringLiteral("مقدار %1").arg(i)}});
    return {{QStringLiteral("rows"), list}, {QStringLiteral("total"), QStringLiteral("1,500,000")}};
}
} // namespace

// Tests write templates into m_dir, which initTestCase makes the template folder, then prepare
// documents and check them through the prepared HTML, the layout, or the text read back from
// exported PDFs and pictures.
class ReportEngineTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Writes to "<base><extension>" in the temporary folder and truncates any earlier file of that
    // name, so each data row's template replaces the one before.
    void writeTemplate(const QString &base, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(base + ReportTemplate::extension()));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Prepares a page of the "tst" template with the shop letterhead. A failure aborts the whole
    // run with the engine's error, since no later check can work without a document.
    ReportDocument prepared(const QString &page, const QVariantMap &data)
    {
        QString error;
        const std::optional<ReportDocument> doc = ReportEngine::prepare(QStringLiteral("tst"), page, data, shop(), &error);
        if (!doc)
            qFatal("not prepared: %s", qPrintable(error));
        return *doc;
    }

    // Exports with no progress or cancel callbacks and returns the path. Any result but Written
    // aborts the run.
    QString pdfOf(const ReportDocument &doc, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (ReportExport::toPdf(doc, path, {}, {}, &error) != ReportExport::Result::Written)
            qFatal("not written: %s", qPrintable(error));
        return path;
    }

private slots:
    // Texts are cut at the bound before they are laid out; texts within it print whole.
    void longTextsAreCut_data()
    {
        // Lengths are chosen around the bound: well below it, exactly at it, one past it, and far
        // past it.
        QTest::addColumn<int>("length");
        QTest::newRow("a name of 100") << 100;
        QTest::newRow("at the bound") << TemplateFiller::MaxTextLength;
        QTest::newRow("one past") << TemplateFiller::MaxTextLength + 1;
        QTest::newRow("40000 characters") << 40000;
    }
    void longTextsAreCut()
    {
        QFETCH(int, length);
        // The text is `length` copies of one letter (U+0645), so counting that letter in the
        // output measures how much of the text survived.
        const QString name(length, QChar(0x0645));
        QString reason;
        QMap<QString, QImage> images;
        const std::optional<QString> html =
            TemplateFiller::fill(QStringLiteral("<p>{{name}}</p>"), {{QStringLiteral("name"), name}}, &images, &reason);
        QVERIFY2(html, qPrintable(reason));
        // A cut text keeps exactly MaxTextLength letters and gains an ellipsis (U+2026). For
        // example, at MaxTextLength + 1 the count equals the bound and the ellipsis is present; at
        // the bound itself, the ellipsis is absent.
        const bool cut = length > TemplateFiller::MaxTextLength;
        QCOMPARE(html->count(QChar(0x0645)), qMin(length, int(TemplateFiller::MaxTextLength)));
        QCOMPARE(html->contains(QChar(0x2026)), cut);
    }

    // A text typed over several lines keeps its lines in the printed paragraph, still escaped.
    void multiLineTextsKeepTheirLines_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("filled");
        // Angle brackets become entities, and each line end becomes <br>. "\r\n" counts as one
        // line end, including a trailing one, which leaves "<br>" just before "</p>".
        QTest::newRow("one line") << "قوانین <فروشگاه>" << "<p>قوانین &lt;فروشگاه&gt;</p>";
        QTest::newRow("two lines") << "خط اول\nخط دوم" << "<p>خط اول<br>خط دوم</p>";
        QTest::newRow("Windows line ends") << "خط اول\r\nخط دوم\r\n" << "<p>خط اول<br>خط دوم<br></p>";
    }
    void multiLineTextsKeepTheirLines()
    {
        QFETCH(QString, value);
        QFETCH(QString, filled);
        // Images and reason are passed as null. A failed fill yields an empty string, which
        // matches no expected value.
        QCOMPARE(TemplateFiller::fill(QStringLiteral("<p>{{text}}</p>"), {{QStringLiteral("text"), value}}, nullptr, nullptr).value_or(QString()),
                 filled);
    }

    void initTestCase()
    {
        // Installed once, before any test lays out or draws a sheet; the cast assumes the test
        // application is a QApplication.
        AppLook::install(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        // The folder is set before the template is written, so "tst" and every later writeTemplate
        // name resolve inside m_dir.
        ReportTemplate::setFolder(m_dir.path());
        writeTemplate(QStringLiteral("tst"), templateFile({{QStringLiteral("pgList"), kListPage},
                                                           {QStringLiteral("pgWide"), kWidePage}}));
        // Passes when PdfText::pages returns something for an empty path or when
        // /usr/bin/pdftotext exists. Otherwise the run stops naming the tool that the text checks
        // rely on.
        QVERIFY2(!PdfText::pages(QString()).isEmpty() || QFile::exists(QStringLiteral("/usr/bin/pdftotext")),
                 "pdftotext (poppler-utils) is needed");
    }

    // Exports hold customers' data: PDF and JPEG files are the user's alone.
    void exportsArePrivate()
    {
        const ReportDocument doc = prepared(QStringLiteral("pgWide"), {{QStringLiteral("text"), QStringLiteral("متن")}});
        // Any group or other read or write bit counts as exposure, so the masked permissions must
        // come out empty.
        const QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        const QString pdf = pdfOf(doc, QStringLiteral("private.pdf"));
        QCOMPARE(QFile::permissions(pdf) & others, QFileDevice::Permissions());
        const QString jpg = m_dir.filePath(QStringLiteral("private.jpg"));
        QStringList written;
        QString error;
        // toJpeg lists every file it wrote in `written`, and each one is checked, not only the
        // first.
        QCOMPARE(ReportExport::toJpeg(doc, jpg, {}, {}, &written, &error), ReportExport::Result::Written);
        QVERIFY(!written.isEmpty());
        for (const QString &f : written)
            QCOMPARE(QFile::permissions(f) & others, QFileDevice::Permissions());
    }

    void aLongListRunsOverSheetsWithItsHeaderOnEach()
    {
        // Ninety rows must spread over at least three sheets, so that page breaks fall inside the
        // table and the header has to repeat.
        const ReportDocument doc = prepared(QStringLiteral("pgList"), rows(90));
        const ReportLayout layout(doc);
        QVERIFY(layout.pageCount() >= 3);
        const QStringList pages = PdfText::pages(pdfOf(doc, QStringLiteral("long.pdf")));
        // The PDF must have exactly as many pages as the layout counts, so pages.size() serves as
        // m in the sheet number.
        QCOMPARE(pages.size(), layout.pageCount());
        for (int i = 0; i < pages.size(); ++i) {
            const QString text = PdfText::simplified(pages.at(i));
            const QString where = QStringLiteral("sheet %1: ").arg(i + 1) + text.right(300);
            // Each sheet carries its number and the total. For example, the second of three sheets
            // must show "صفحه : 2 از : 3".
            QVERIFY2(PdfText::has(text, QStringLiteral("صفحه : %1 از : %2").arg(i + 1).arg(pages.size())), qPrintable(where));
            QVERIFY2(PdfText::has(text, QStringLiteral("ستون دوم ستون اول")), qPrintable(where)); // drawn from the right
            // The letterhead's company name and the page's title comment must appear on every
            // sheet, not only the first.
            QVERIFY2(PdfText::has(text, QStringLiteral("فروشگاه آزمایش")) && PdfText::has(text, QStringLiteral("فهرست آزمایشی")),
                     qPrintable(where));
            QVERIFY2(PdfText::has(text, QStringLiteral("تلفن : 021-88776655")) && PdfText::has(text, QStringLiteral("آدرس : تهران، خیابان آزادی")),
                     qPrintable(where));
        }
        // Every row is printed once, in order, none lost at a page break.
        const QString all = PdfText::words(pages.join(QLatin1Char(' '))) + QLatin1Char(' ');
        // `at` is where the previous row's cell was found, and each search starts there, so rows
        // must appear in ascending order. The trailing space in `cell` and the space appended to
        // `all` stop "مقدار 1 " from matching inside "مقدار 10". The second indexOf rejects a row
        // printed twice.
        qsizetype at = 0;
        for (int i = 1; i <= 90; ++i) {
            const QString cell = QStringLiteral("مقدار %1 ").arg(i);
            const qsizetype found = all.indexOf(cell, at);
            QVERIFY2(found >= 0, qPrintable(cell));
            QCOMPARE(all.indexOf(cell, found + 1), -1);
            at = found;
        }
        // The total line sits above the table, so it is required only on the first sheet.
        QVERIFY(PdfText::has(pages.first(), QStringLiteral("سرجمع : 1,500,000")));
    }

    void pagesKeepTheirOrientation()
    {
        const ReportDocument wide = prepared(QStringLiteral("pgWide"), {{QStringLiteral("text"), QStringLiteral("متن")}});
        QVERIFY(wide.landscape);
        // 842 x 595 and 595 x 842 are A4 landscape and portrait in points, as PdfText::pageSize
        // reports them.
        QCOMPARE(PdfText::pageSize(pdfOf(wide, QStringLiteral("wide.pdf"))), QStringLiteral("842 x 595"));
        const ReportDocument tall = prepared(QStringLiteral("pgList"), rows(1));
        QCOMPARE(PdfText::pageSize(pdfOf(tall, QStringLiteral("tall.pdf"))), QStringLiteral("595 x 842"));
    }

    void dataIsPrintedAsTextNeverAsMarkup()
    {
        QVariantMap data = rows(1);
        // The total is replaced with text full of markup characters.
        data[QStringLiteral("total")] = QStringLiteral("<b>x</b> & <i>y</i>");
        const ReportDocument doc = prepared(QStringLiteral("pgList"), data);
        // The prepared HTML must carry the value entity-escaped, while the PDF must show the
        // literal characters.
        QVERIFY(doc.bodyHtml.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; &lt;i&gt;y&lt;/i&gt;")));
        const QString text = PdfText::simplified(PdfText::pages(pdfOf(doc, QStringLiteral("markup.pdf"))).value(0));
        QVERIFY2(PdfText::has(text, QStringLiteral("<b>x</b> & <i>y</i>")), qPrintable(text));
    }

    void theDataTitleReplacesThePageTitle()
    {
        QVariantMap data = rows(1);
        // Without a "title" key, the page's title comment is used. Once the data holds one, its
        // value wins.
        QCOMPARE(prepared(QStringLiteral("pgList"), data).title, QStringLiteral("فهرست آزمایشی"));
        data[QStringLiteral("title")] = QStringLiteral("سند خرید");
        QCOMPARE(prepared(QStringLiteral("pgList"), data).title, QStringLiteral("سند خرید"));
    }

    void unusableTemplatesAreToldInPersian_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("message");
        // Expected messages come from ReportTemplate's own builders, so the test checks which
        // message is chosen rather than its wording.
        const QString broken = ReportTemplate::brokenMessage(QStringLiteral("bad"));
        const QByteArray good = templateFile({{QStringLiteral("pgList"), kListPage}});
        // Each row makes the file "bad" unusable in one way: absent, wrong format, truncated,
        // without pages, with a duplicate page, with invalid UTF-8, with an unbalanced section or
        // tag, or lacking the requested page. Only the first and last rows expect something other
        // than the broken message.
        QTest::newRow("missing file") << QByteArray() << "pgList" << ReportTemplate::missingMessage(QStringLiteral("bad"));
        QTest::newRow("not a template") << QByteArray("<html>hello</html>\n") << "pgList" << broken;
        // Half of a valid file loses the "@@end" line and part of the page.
        QTest::newRow("cut short") << good.left(good.size() / 2) << "pgList" << broken;
        QTest::newRow("no pages") << QByteArray("@@vxr 1\n@@end\n") << "pgList" << broken;
        QTest::newRow("page twice") << templateFile({{"pgList", kListPage}, {"pgList", kListPage}}) << "pgList" << broken;
        QTest::newRow("not UTF-8") << QByteArray("@@vxr 1\n@@page pgList\n<p>\xff\xfe</p>\n@@end\n") << "pgList" << broken;
        QTest::newRow("unclosed section") << templateFile({{"pgList", "<p>{{#rows}}{{n}}</p>\n"}}) << "pgList" << broken;
        QTest::newRow("unclosed tag") << templateFile({{"pgList", "<p>{{total</p>\n"}}) << "pgList" << broken;
        QTest::newRow("page not in file") << good << "pgOther"
                                          << ReportTemplate::missingPageMessage(QStringLiteral("bad"), QStringLiteral("pgOther"));
    }

    void unusableTemplatesAreToldInPersian()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, page);
        QFETCH(QString, message);
        // The previous row's file is removed first, so an empty `file` leaves no template at all,
        // as the missing-file row needs.
        QFile::remove(m_dir.filePath(QStringLiteral("bad.vxr")));
        if (!file.isEmpty())
            writeTemplate(QStringLiteral("bad"), file);
        QString error;
        QVERIFY(!ReportEngine::prepare(QStringLiteral("bad"), page, rows(2), shop(), &error));
        QCOMPARE(error, message);
        // Whatever the cause, the message must name the file the user would look for.
        QVERIFY(error.contains(QStringLiteral("bad.vxr")));
    }

    void aCancelledExportLeavesNoFile()
    {
        const ReportDocument doc = prepared(QStringLiteral("pgList"), rows(90));
        QTemporaryDir out;
        int sheets = 0;
        // `count` records the sheets done from the progress callback. The PDF export is asked to
        // cancel once one sheet is reported, and the JPEG export once two are.
        auto cancelAfterFirst = [&sheets] { return sheets >= 1; };
        auto count = [&sheets](int done, int) { sheets = done; };
        const QString pdf = out.filePath(QStringLiteral("list.pdf"));
        QCOMPARE(ReportExport::toPdf(doc, pdf, count, cancelAfterFirst, nullptr), ReportExport::Result::Cancelled);
        sheets = 0;
        QStringList written;
        QCOMPARE(ReportExport::toJpeg(doc, out.filePath(QStringLiteral("list.jpg")), count, [&sheets] { return sheets >= 2; },
                                      &written, nullptr),
                 ReportExport::Result::Cancelled);
        // Neither cancelled export may leave a file behind, hidden ones included, and no JPEG
        // names may be reported.
        QVERIFY(written.isEmpty());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void anExportThatCannotBeWrittenSaysWhere()
    {
        const ReportDocument doc = prepared(QStringLiteral("pgList"), rows(3));
        // The folders on this path do not exist, so the write must fail.
        const QString path = m_dir.filePath(QStringLiteral("no/such/folder/list.pdf"));
        QString error;
        QCOMPARE(ReportExport::toPdf(doc, path, {}, {}, &error), ReportExport::Result::Failed);
        // The error is built from the exact path asked for, and no file may appear there.
        QCOMPARE(error, ReportExport::writeFailedMessage(path));
        QVERIFY(!QFile::exists(path));
    }

    void jpegGivesOnePicturePerSheet()
    {
        const ReportDocument doc = prepared(QStringLiteral("pgList"), rows(90));
        // A separate layout of the same document gives the number of pictures expected.
        const int sheets = ReportLayout(doc).pageCount();
        QTemporaryDir out;
        QStringList written;
        QCOMPARE(ReportExport::toJpeg(doc, out.filePath(QStringLiteral("list.jpg")), {}, {}, &written, nullptr),
                 ReportExport::Result::Written);
        QCOMPARE(written.size(), sheets);
        for (int i = 0; i < sheets; ++i) {
            // With several sheets, the names take "-n" before the extension, counted from 1:
            // list-1.jpg, list-2.jpg, and so on.
            QCOMPARE(written.at(i), out.filePath(QStringLiteral("list-%1.jpg").arg(i + 1)));
            QImageReader reader(written.at(i));
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            const QSize size = reader.size();
            // Height over width must be within 0.01 of A4 portrait, 297/210 ≈ 1.414.
            QVERIFY(qAbs(double(size.height()) / size.width() - 297.0 / 210.0) < 0.01);
        }
        // One sheet: the chosen name itself.
        const ReportDocument one = prepared(QStringLiteral("pgList"), rows(2));
        // `written` is reused and must be replaced by the single name, not appended to.
        QCOMPARE(ReportExport::toJpeg(one, out.filePath(QStringLiteral("one.jpg")), {}, {}, &written, nullptr),
                 ReportExport::Result::Written);
        QCOMPARE(written, QStringList{out.filePath(QStringLiteral("one.jpg"))});
    }

    void exportRunsOnAWorkerThread()
    {
        const ReportDocument doc = prepared(QStringLiteral("pgList"), rows(60));
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("worker.pdf"));
        // doc and path are captured by value because the work runs on another thread. Progress is
        // forwarded as (done, total), and the Result is returned as an int.
        BackgroundTask task([doc, path](const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled,
                                        QString *error) {
            return int(ReportExport::toPdf(doc, path, [&progress](int d, int t) { progress(d, t); }, cancelled, error));
        });
        QSignalSpy finished(&task, &BackgroundTask::finished);
        QSignalSpy progress(&task, &BackgroundTask::progressChanged);
        task.start();
        // Waits up to 60 seconds for the finished signal.
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toInt(), int(ReportExport::Result::Written));
        // The last progress signal must carry 100.
        QCOMPARE(progress.last().at(0).toInt(), 100);
        const QStringList pages = PdfText::pages(path);
        QCOMPARE(pages.size(), ReportLayout(doc).pageCount());
        // The last page must hold the last of the 60 rows.
        QVERIFY(PdfText::has(pages.last(), QStringLiteral("مقدار 60")));
    }

    void tablesAreDrawnFromTheRightUnlessMarked_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("drawn"); // pdftotext reads a drawn line from the left
        // Expected texts list cells from the last to the first, because pdftotext reads
        // right-to-left drawn cells from the left. Only the dir="ltr" row keeps source order.
        QTest::newRow("plain") << "<table border=\"1\"><tr><td>یکم</td><td>دوم</td><td>سوم</td></tr></table>"
                               << "سوم دوم یکم";
        // The header row and the full-width colspan row must come out in the same right-to-left
        // order as plain cells.
        QTest::newRow("with header") << "<table width=\"100%\"><thead><tr><th>الف</th><th>ب</th></tr></thead>"
                                        "<tbody><tr><td colspan=\"2\">تمام</td></tr><tr><td>یکم</td><td>دوم</td></tr></tbody></table>"
                                     << "ب الف تمام دوم یکم";
        QTest::newRow("half") << "<table width=\"50%\" border=\"1\"><tr><td>یکم</td><td>دوم</td><td>سوم</td></tr></table>"
                               << "سوم دوم یکم";
        QTest::newRow("fixed") << "<table width=\"300\" border=\"1\"><tr><td>یکم</td><td>دوم</td><td>سوم</td></tr></table>"
                               << "سوم دوم یکم";
        QTest::newRow("full") << "<table width=\"100%\" border=\"1\"><tr><td>یکم</td><td>دوم</td><td>سوم</td></tr></table>"
                               << "سوم دوم یکم";
        QTest::newRow("left to right") << "<table dir=\"ltr\"><tr><td>یکم</td><td>دوم</td></tr></table>" << "یکم دوم";
    }

    void tablesAreDrawnFromTheRightUnlessMarked()
    {
        QFETCH(QString, table);
        QFETCH(QString, drawn);
        // Each row rewrites "tables" with a single page. No data is passed, since the tables hold
        // no tags.
        writeTemplate(QStringLiteral("tables"), templateFile({{QStringLiteral("pgTable"), table + QLatin1Char('\n')}}));
        QString error;
        const std::optional<ReportDocument> doc =
            ReportEngine::prepare(QStringLiteral("tables"), QStringLiteral("pgTable"), {}, shop(), &error);
        QVERIFY2(doc, qPrintable(error));
        // Only the first page's text is checked.
        const QString text = PdfText::pages(pdfOf(*doc, QStringLiteral("table.pdf"))).value(0);
        QVERIFY2(PdfText::has(text, drawn), qPrintable(PdfText::words(text)));
    }

    void picturesInTheDataAreDrawn()
    {
        // The {{#photo}} section prints the picture with {{photo}} as its source. The inverted
        // {{^photo}} section prints the fallback text when there is no usable photo.
        writeTemplate(QStringLiteral("pic"), templateFile({{QStringLiteral("pgPic"),
                                                            "<p>{{#photo}}<img src=\"{{photo}}\" width=\"200\">{{/photo}}"
                                                            "{{^photo}}بدون تصویر{{/photo}}</p>\n"}}));
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QString error;
        std::optional<ReportDocument> doc =
            ReportEngine::prepare(QStringLiteral("pic"), QStringLiteral("pgPic"), {{QStringLiteral("photo"), red}}, shop(), &error);
        QVERIFY(doc);
        // The image given in the data is collected into the document's images, exactly once.
        QCOMPARE(doc->images.size(), 1);
        const ReportLayout layout(*doc);
        // Sheet 0 is drawn at 96 dpi. The sample point is 100 px left of and 60 px below the
        // body's top-right corner, where the 200-wide picture is expected to lie.
        const QImage sheet = layout.pageImage(0, 96);
        const QPoint inBody = layout.bodyRect().topRight().toPoint() + QPoint(-100, 60);
        QCOMPARE(sheet.pixelColor(inBody), QColor(Qt::red));
        // No picture (or bytes that are none): the section is left out.
        doc = ReportEngine::prepare(QStringLiteral("pic"), QStringLiteral("pgPic"),
                                    {{QStringLiteral("photo"), QByteArray("not a picture")}}, shop(), &error);
        QVERIFY(doc);
        QVERIFY(doc->images.isEmpty());
        QVERIFY(doc->bodyHtml.contains(QStringLiteral("بدون تصویر")));
    }
};

QTEST_MAIN(ReportEngineTest)
#include "tst_reportengine.moc"
