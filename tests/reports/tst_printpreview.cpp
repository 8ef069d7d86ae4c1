// Printing from the screens: the invoices list's invoice and booklet, the preview dialog's
// exports, and what the user is told when a template is missing. The preview lays out and paints
// on its worker: a long list keeps the window turning, can be left before it is ready, and prints.
#include "ModalAnswerer.h"
#include "PdfText.h"
#include "PrintSamples.h"
#include "TestEnvironment.h"
#include "common/ui/TvxButton.h"
#include "common/JalaliDate.h"
#include "data/AppFolders.h"
#include "data/DbError.h"
#include "reports/ArticleListPrint.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportTemplate.h"
#include "reports/ui/ReportPrinting.h"
#include "reports/ui/ReportSheetView.h"
#include "reports/ui/TfrmReportPreview.h"
#include "sales/ui/TfrmInvoices.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/UserRights.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {
// Shows the main form at a fixed size and opens the invoices list in it by name, so tests can
// click its buttons and choose rows.
struct InvoicesScreen {
    TfrmMainForm main;
    TfrmInvoices *screen = nullptr;
    InvoicesScreen()
    {
        // Both timers are stopped before the form is shown, so their handlers do not run during
        // the test.
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.resize(1366, 768);
        main.show();
        // qobject_cast yields null if the frame is missing or of another type, and that ends the
        // run at once.
        screen = qobject_cast<TfrmInvoices *>(main.ShowFrame(QStringLiteral("frmInvoices")));
        if (!screen)
            qFatal("the invoices list is not registered");
    }
    // Looks the button up by object name; the name has to exist on the screen.
    void click(const char *name) const { screen->findChild<TvxButton *>(QString::fromLatin1(name))->click(); }
    // Print buttons act on the current row, so choosing a row means setting the grid's current
    // index at column 0.
    void selectRow(int row) const
    {
        auto *grid = screen->findChild<QTableView *>(QStringLiteral("sgInvoices"));
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
};

// What a preview showed before the handler closed it.
struct Shown {
    // Filled by the handler from takePreview; left empty and zero if no preview appeared.
    QString page, title, html;
    int sheets = 0;
};

// The returned handler runs on the next modal dialog: for a preview it waits up to 60 s for the
// layout, then copies the page, title, body HTML and sheet count.
ModalAnswerer::Handler takePreview(Shown *shown)
{
    return [shown](QDialog *d) {
        if (auto *preview = qobject_cast<TfrmReportPreview *>(d)) {
            QVERIFY(preview->waitUntilReady(60000));
            shown->page = preview->document().page;
            shown->title = preview->document().title;
            shown->html = preview->document().bodyHtml;
            shown->sheets = preview->pageCount();
        }
        // Every dialog, preview or not, is rejected so its modal call returns to the test.
        d->reject();
    };
}
// A list of `count` rows on a page of its own: long enough, it takes seconds to lay out.
ReportDocument listDocument(int count)
{
    // Static: the template is written once per run into a folder that lives until the program
    // ends, and every call shares it.
    static QTemporaryDir folder;
    // An immediately invoked lambda; the result is true only if the file opened and some bytes
    // were written.
    static const bool written = [] {
        QFile f(folder.filePath(QStringLiteral("tstList") + ReportTemplate::extension()));
        // A one-page template named pgList, portrait, with a title and a grid whose body repeats
        // once per entry of rows, filling n, text and amount.
        return f.open(QIODevice::WriteOnly) &&
               f.write(QStringLiteral("@@vxr 1\n@@page pgList\n"
                                      "<!-- orientation: portrait -->\n<!-- title: فهرست بلند -->\n"
                                      "<table class=\"grid\" width=\"100%\" border=\"1\" cellspacing=\"0\">\n"
                                      "<thead><tr><th>ردیف</th><th>شرح</th><th>مبلغ</th></tr></thead>\n"
                                      "<tbody>{{#rows}}<tr><td>{{n}}</td><td>{{text}}</td><td>{{amount}}</td></tr>{{/rows}}</tbody>\n"
                                      "</table>\n@@end\n")
                           .toUtf8()) > 0;
    }();
    // qFatal ends the whole run, not only the case.
    if (!written)
        qFatal("the list template was not written");
    // Row i has amount i × 125,000 with the locale's digit grouping: row 150 gives 18,750,000.
    QVariantList rows;
    for (int i = 1; i <= count; ++i)
        rows.append(QVariantMap{{QStringLiteral("n"), i},
                                {QStringLiteral("text"), QStringLiteral("قسط شماره %1 مشتری").arg(i)},
                                {QStringLiteral("amount"), QStringLiteral("%L1").arg(qint64(i) * 125000)}});
    // A letterhead with only the shop name and phone.
    ReportLetterhead shop;
    shop.coName = QStringLiteral("فروشگاه آزمایش");
    shop.tel = QStringLiteral("021-88776655");
    // The template folder is swapped to the temporary one only around prepare and then restored,
    // so later cases still find the real templates.
    const QString templates = ReportTemplate::folder();
    ReportTemplate::setFolder(folder.path());
    QString error;
    const std::optional<ReportDocument> doc =
        ReportEngine::prepare(QStringLiteral("tstList"), QStringLiteral("pgList"), {{QStringLiteral("rows"), rows}}, shop, &error);
    ReportTemplate::setFolder(templates);
    // prepare gives no document on failure and writes the reason into error.
    if (!doc)
        qFatal("the list was not prepared: %s", qPrintable(error));
    return *doc;
}

// Whether the sheet's picture as shown has writing on it: pixels much darker than its frame.
bool hasWriting(ReportSheetView *view, int sheet)
{
    // The sheet's rectangle is grabbed inset by 3 pixels on each side, so its frame is not
    // counted.
    const QImage shown = view->grab(view->sheetRect(sheet).adjusted(3, 3, -3, -3)).toImage();
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 80 ? 1 : 0;
    // More than 200 pixels with a gray level under 80 count as writing; an unpainted sheet stays
    // near white and counts close to zero.
    return dark > 200;
}

TvxButton *buttonOf(QWidget *w, const char *name)
{
    return w->findChild<TvxButton *>(QString::fromLatin1(name));
}

// The renderers of earlier cases have ended and been cleaned up.
bool noRendererLeft()
{
    // qWaitFor processes events while it polls, for up to 120 s; starting with no worker threads
    // lets later cases expect exact counts.
    return QTest::qWaitFor([] { return ReportRenderer::liveThreads() == 0; }, 120000);
}
} // namespace

class PrintPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    // A long list is read on a worker with a connection of its own: the window's loop keeps
    // running meanwhile, and a failed read is told in Persian with no preview.
    void thePagesDataIsReadOffTheWindowsThread()
    {
        TestEnvironment env;
        PrintSamples::fill(env.db());
        QThread *readOn = nullptr;
        QString connection;
        // ticks only grow if the window thread's event loop runs: during the 300 ms read a 10 ms
        // timer should fire about 30 times, and at least 10 are required.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        ModalAnswerer answers;
        QString page;
        // Records which page the preview showed, then closes it.
        answers.onNext([&page](QDialog *d) {
            if (auto *preview = qobject_cast<TfrmReportPreview *>(d))
                page = preview->document().page;
            d->reject();
        });
        // The loader is handed a database and its thread and connection name are recorded; preview
        // returns true once a preview has been shown.
        QVERIFY(ReportPrinting::preview(nullptr, ArticleListPrint::base(), ArticleListPrint::page(), [&](const QSqlDatabase &db) {
            readOn = QThread::currentThread();
            connection = db.connectionName();
            // Long enough for the ticker to show that the window thread kept turning.
            QThread::msleep(300); // a long read
            return ArticleListPrint::load(db);
        }));
        QCOMPARE(page, ArticleListPrint::page());
        // The loader ran on a thread other than the application's.
        QVERIFY(readOn && readOn != QCoreApplication::instance()->thread());
        // A QSqlDatabase connection may only be used on the thread that created it, so the worker
        // needs one of its own.
        QVERIFY(connection != env.db().connectionName());
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));

        // The next message box is answered automatically.
        answers.answerMessage();
        // The loader throws, so preview returns false and no preview dialog appears.
        QVERIFY(!ReportPrinting::preview(nullptr, ArticleListPrint::base(), ArticleListPrint::page(), [](const QSqlDatabase &) -> QVariantMap {
            throw DbError(QStringLiteral("خطای آزمایشی"), QStringLiteral("test"));
        }));
        // The message shown is exactly the DbError's first argument.
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("خطای آزمایشی")});
        QCOMPARE(answers.unexpected, 0);
    }

    void theInvoicesListPrintsInvoiceAndBooklet()
    {
        TestEnvironment env;
        // The session is set with the admin role before the screen opens.
        TestEnvironment::setSession(QStringLiteral("admin"), QStringLiteral("admin"), RoleAdmin);
        PrintSamples::fill(env.db());
        InvoicesScreen s;
        // The first row, whose invoice is 501.
        s.selectRow(0);
        ModalAnswerer answers;
        Shown invoice, booklet;
        answers.onNext(takePreview(&invoice));
        // The preview opens modally inside the click; the handler fills invoice and closes it
        // before click returns.
        s.click("btnInvoice_Print");
        QCOMPARE(invoice.page, QStringLiteral("pgInvoice"));
        QCOMPARE(invoice.title, QStringLiteral("فاکتور فروش"));
        QVERIFY(invoice.html.contains(QStringLiteral("علیرضا کریمی")));
        QVERIFY(invoice.html.contains(QStringLiteral("501"))); // the chosen row's invoice
        answers.onNext(takePreview(&booklet));
        s.click("btnInstallment_Print");
        QCOMPARE(booklet.page, QStringLiteral("pgInvoiceInstallment"));
        // The booklet of the sample invoice fills two sheets.
        QCOMPARE(booklet.sheets, 2);
        QCOMPARE(answers.unexpected, 0);
        // Neither print raised a message box.
        QVERIFY(answers.messages.isEmpty());
    }

    void aMissingTemplateIsToldAndNothingShown()
    {
        TestEnvironment env;
        TestEnvironment::setSession(QStringLiteral("admin"), QStringLiteral("admin"), RoleAdmin);
        PrintSamples::fill(env.db());
        // An empty temporary folder stands in for the template folder, so the invoice template
        // cannot be found.
        QTemporaryDir empty;
        ReportTemplate::setFolder(empty.path());
        InvoicesScreen s;
        s.selectRow(0);
        ModalAnswerer answers;
        answers.answerMessage(true);
        s.click("btnInvoice_Print");
        // Exactly one message, naming vxInstallmentInvoice, and no preview dialog.
        QCOMPARE(answers.messageTexts(), QStringList{ReportTemplate::missingMessage(QStringLiteral("vxInstallmentInvoice"))});
        QCOMPARE(answers.unexpected, 0);
    }

    void thePreviewExportsIntoTheExportFolder()
    {
        TestEnvironment env;
        PrintSamples::settings(env.db());
        // 40 articles, enough for more than one sheet.
        PrintSamples::articles(env.db(), 40);
        ModalAnswerer answers;
        QStringList pdfPages;
        QStringList jpegs;
        QString proposed;
        answers.onNext([&](QDialog *d) {
            auto *preview = qobject_cast<TfrmReportPreview *>(d);
            QVERIFY(preview);
            QVERIFY(preview->waitUntilReady(60000));
            QVERIFY(preview->pageCount() > 1);
            // The path the preview proposes for a PDF of this document.
            proposed = ReportExport::suggestedPath(preview->document(), QStringLiteral(".pdf"));
            QCOMPARE(preview->exportTo(TfrmReportPreview::Format::Pdf, proposed, true), ReportExport::Result::Written);
            // The written PDF is read back one text per page.
            pdfPages = PdfText::pages(proposed);
            const QString jpeg = ReportExport::suggestedPath(preview->document(), QStringLiteral(".jpg"));
            QCOMPARE(preview->exportTo(TfrmReportPreview::Format::Jpeg, jpeg, true), ReportExport::Result::Written);
            // lastWritten lists the files of the last export: one JPEG per sheet.
            jpegs = preview->lastWritten();
            QCOMPARE(jpegs.size(), preview->pageCount());
            d->reject();
        });
        // The store's loader is passed as it is.
        QVERIFY(ReportPrinting::preview(nullptr, ArticleListPrint::base(), ArticleListPrint::page(), ArticleListPrint::load));
        QCOMPARE(answers.unexpected, 0);
        QVERIFY(proposed.startsWith(AppFolders::ExportFolder()));
        // Named by the printed title and the Jalali day.
        QVERIFY2(QFileInfo(proposed).fileName().startsWith(QStringLiteral("لیست محصولات-") + JalaliDate::today().replace('/', '-') + '-'),
                 qPrintable(proposed));
        QVERIFY(PdfText::has(pdfPages.value(0), QStringLiteral("لیست محصولات")));
        // The 40th article is on the last sheet, so the list ran to its end.
        QVERIFY(PdfText::has(pdfPages.last(), QStringLiteral("یخچال مدل 40")));
        for (const QString &f : std::as_const(jpegs))
            QVERIFY2(QFile::exists(f) && f.startsWith(AppFolders::ExportFolder()), qPrintable(f));
        // Nothing else is left in the folder: no temporary files.
        QCOMPARE(QDir(AppFolders::ExportFolder()).entryList(QDir::Files | QDir::Hidden).size(), jpegs.size() + 1);
    }

    void exportNamesAreTheTitleAndTheJalaliMoment_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stem");
        // The suffix expected for the fixed moment below: Jalali 1405-09-22 and 14:30:12 as
        // hhmmss.
        const QString at = QStringLiteral("-1405-09-22-143012");
        QTest::newRow("Persian title") << "لیست معوقات" << "لیست معوقات" + at;
        // Every character a file system refuses is dropped, runs of spaces left as one and none
        // kept at the ends.
        QTest::newRow("characters a file system refuses") << "فاکتور/شماره: 12 <چاپ>?" << "فاکتور شماره 12 چاپ" + at;
        // U+202B and U+202C are Unicode embedding and pop-formatting marks; they and the trailing
        // dot are dropped.
        QTest::newRow("direction marks and a trailing dot") << QString(QChar(0x202B)) + "رسید پرداخت." + QChar(0x202C)
                                                            << "رسید پرداخت" + at;
        // Without a title the page name is used.
        QTest::newRow("no title") << "" << "pgDeferredList" + at;
    }
    void exportNamesAreTheTitleAndTheJalaliMoment()
    {
        QFETCH(QString, title);
        QFETCH(QString, stem);
        // A fixed moment keeps the expected name the same on every run.
        QCOMPARE(ReportExport::fileStem(title, QStringLiteral("pgDeferredList"), QDateTime(QDate(2026, 12, 13), QTime(14, 30, 12))),
                 stem);
    }

    // The saved path is shown left to right inside the Persian sentence, so its folders keep their order.
    void theSavedMessageKeepsThePathLeftToRight()
    {
        const QString path = QStringLiteral("/home/shop/Export/لیست معوقات-1405-09-22-143012.pdf");
        // U+2066 and U+2069 are the Unicode left-to-right isolate and its closing mark; the path
        // inside them uses the platform's separators.
        const QString shown = QChar(0x2066) + QDir::toNativeSeparators(path) + QChar(0x2069);
        QCOMPARE(TfrmReportPreview::savedMessage({path}), QStringLiteral("فایل «%1» ذخیره شد.").arg(shown));
        const QString folder = QChar(0x2066) + QDir::toNativeSeparators(QStringLiteral("/home/shop/Export")) + QChar(0x2069);
        // Several files give a count and their shared folder instead of a file name.
        QCOMPARE(TfrmReportPreview::savedMessage({QStringLiteral("/home/shop/Export/a-1.jpg"), QStringLiteral("/home/shop/Export/a-2.jpg")}),
                 QStringLiteral("2 صفحه در پوشه «%1» ذخیره شد.").arg(folder));
    }

    void aLongListOpensAtOnceAndTheWindowKeepsTurning()
    {
        TestEnvironment env;
        // No worker from an earlier case may still be running.
        QVERIFY(noRendererLeft());
        // 4000 rows, enough for the layout to take seconds.
        TfrmReportPreview preview(listDocument(4000));
        preview.show();
        // Open before the layout is done: the progress and the way out are shown, printing waits.
        QVERIFY(!preview.isReady());
        // No sheets are counted until the layout is finished.
        QCOMPARE(preview.pageCount(), 0);
        QVERIFY(preview.findChild<QProgressBar *>(QStringLiteral("pbPreparing"))->isVisible());
        QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("lblPreparing"))->text(), QStringLiteral("در حال آماده سازی پیش نمایش..."));
        QCOMPARE(buttonOf(&preview, "btnCancelPreparing")->text(), QStringLiteral("انصراف"));
        for (const char *name : {"btnPrint", "btnExportPdf", "btnExportJpeg"})
            QVERIFY2(!buttonOf(&preview, name)->isEnabled(), name);

        // A timer of the window's thread keeps ticking while the list is laid out.
        QElapsedTimer clock;
        // The longest gap between ticks of a 20 ms timer; if layout blocked the window's thread
        // the gap would grow with it.
        qint64 lastTick = 0, longestGap = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, &ticker, [&] {
            const qint64 now = clock.elapsed();
            longestGap = qMax(longestGap, now - lastTick);
            lastTick = now;
        });
        clock.start();
        ticker.start(20);
        // Waits for the layout and for the sheets in view to be painted, up to 120 s.
        QVERIFY(preview.waitUntilSheetsPainted(120000));
        ticker.stop();
        QVERIFY2(longestGap < 500, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longestGap)));

        // 4000 rows need more than 40 sheets.
        QVERIFY(preview.pageCount() > 40);
        QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("lblPages"))->text(),
                 QStringLiteral("تعداد صفحات : %1").arg(preview.pageCount()));
        for (const char *name : {"btnPrint", "btnExportPdf", "btnExportJpeg"})
            QVERIFY2(buttonOf(&preview, name)->isEnabled(), name);
        ReportSheetView *view = preview.sheetView();
        QCOMPARE(view->sheetCount(), preview.pageCount());
        QVERIFY(hasWriting(view, 0));

        // Scrolled far down: that sheet comes painted too, where nothing was asked for before.
        const int far = preview.pageCount() - 3;
        QVERIFY(!hasWriting(view, far));
        // Scrolled to that sheet's top, so it becomes the first sheet in view and is painted.
        preview.findChild<QScrollArea *>(QStringLiteral("scrlSheets"))->verticalScrollBar()->setValue(view->sheetTop(far));
        QCOMPARE(view->sheetsInView().first, far);
        QVERIFY(preview.waitUntilSheetsPainted(30000));
        QVERIFY(hasWriting(view, far));

        // A new zoom asks for the sheets again, at its size.
        const double scale = view->scale();
        buttonOf(&preview, "btnZoomIn")->click();
        QVERIFY(view->scale() > scale);
        QVERIFY(preview.waitUntilSheetsPainted(30000));
        QVERIFY(hasWriting(view, view->sheetsInView().first));
    }

    void cancellingWhileLayingOutClosesWithoutWaiting()
    {
        TestEnvironment env;
        QVERIFY(noRendererLeft());
        // On the heap so it can be deleted while its layout is still running.
        auto *preview = new TfrmReportPreview(listDocument(4000));
        preview->show();
        // Waits until the layout worker has started.
        QVERIFY(QTest::qWaitFor([] { return ReportRenderer::layoutsUnderWay() == 1; }, 30000));
        buttonOf(preview, "btnCancelPreparing")->click();
        QVERIFY(!preview->isVisible());
        QCOMPARE(preview->result(), int(QDialog::Rejected));
        // Deleting the preview does not wait for its worker, so both counts still read one just
        // after.
        delete preview;
        // The preview is gone while its layout is still being made; the worker ends on its own.
        QCOMPARE(ReportRenderer::layoutsUnderWay(), 1);
        QCOMPARE(ReportRenderer::liveThreads(), 1);
        // The worker ends on its own, and the layout count falls to zero.
        QVERIFY(noRendererLeft());
        QCOMPARE(ReportRenderer::layoutsUnderWay(), 0);
    }

    void theProgramEndingWaitsForALayoutUnderWay()
    {
        TestEnvironment env;
        QVERIFY(noRendererLeft());
        QTemporaryDir out;
        auto *preview = new TfrmReportPreview(listDocument(2000));
        // The preview is left open while the ending is played out.
        preview->show();
        QVERIFY(QTest::qWaitFor([] { return ReportRenderer::layoutsUnderWay() == 1; }, 30000));
        // What the program does as it ends, the preview still open.
        ReportRenderer::waitForAll();
        QCOMPARE(ReportRenderer::layoutsUnderWay(), 0);
        QCOMPARE(ReportRenderer::liveThreads(), 0);
        // The preview has nothing left to write with, and closes.
        QCOMPARE(preview->exportTo(TfrmReportPreview::Format::Pdf, out.filePath(QStringLiteral("late.pdf")), true),
                 ReportExport::Result::Cancelled);
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("late.pdf"))));
        preview->reject();
        delete preview;
    }

    void printingPaintsEverySheetOnThePrinter()
    {
        TestEnvironment env;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("printed.pdf"));
        // 150 rows, enough for more than two sheets.
        TfrmReportPreview preview(listDocument(150));
        preview.show();
        QVERIFY(preview.waitUntilReady(60000));
        QVERIFY(preview.pageCount() > 2);
        // printTo takes the printer as a shared pointer.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setFullPage(true);
        // The document's template is portrait, so the printer is set for A4 upright: 595 × 842
        // points, as checked below.
        ReportRenderer::configure(*printer, preview.document().landscape);
        QCOMPARE(preview.printTo(printer), ReportExport::Result::Written);
        const QStringList pages = PdfText::pages(path);
        QCOMPARE(pages.size(), preview.pageCount());
        // A4 upright, in points.
        const QStringList size = PdfText::pageSize(path).split(QStringLiteral(" x "));
        QCOMPARE(size.size(), 2);
        QCOMPARE(qRound(size.at(0).toDouble()), 595);
        QCOMPARE(qRound(size.at(1).toDouble()), 842);
        const QString sheets = QString::number(pages.size());
        // The last sheet reads n of n.
        QVERIFY(PdfText::has(pages.last(), QStringLiteral("صفحه : %1 از : %1").arg(sheets)));
        QVERIFY(PdfText::has(pages.last(), QStringLiteral("قسط شماره 150 مشتری")));
        QVERIFY(PdfText::has(pages.first(), QStringLiteral("فهرست بلند")));

        // The cancel button stops a print under way: pressed once the first sheets are printed, on a
        // list long enough that the printer is still busy then (short ones print within a moment).
        TfrmReportPreview longer(listDocument(2000));
        longer.show();
        QVERIFY(longer.waitUntilReady(60000));
        auto second = std::make_shared<QPrinter>(QPrinter::HighResolution);
        second->setOutputFormat(QPrinter::PdfFormat);
        second->setOutputFileName(out.filePath(QStringLiteral("cancelled.pdf")));
        auto *bar = longer.findChild<QProgressBar *>(QStringLiteral("pbExport"));
        // Cancel is pressed as soon as progress passes zero.
        connect(bar, &QProgressBar::valueChanged, &longer, [&longer](int percent) {
            if (percent > 0)
                buttonOf(&longer, "btnCancelExport")->click();
        });
        QCOMPARE(longer.printTo(second), ReportExport::Result::Cancelled);
        QVERIFY(!longer.exporting());
    }

    void closingMidExportLeavesNoFile_data()
    {
        QTest::addColumn<TfrmReportPreview::Format>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("pdf") << TfrmReportPreview::Format::Pdf << QStringLiteral("list.pdf");
        QTest::newRow("jpeg") << TfrmReportPreview::Format::Jpeg << QStringLiteral("list.jpg");
    }

    void closingMidExportLeavesNoFile()
    {
        QFETCH(TfrmReportPreview::Format, format);
        QFETCH(QString, name);
        TestEnvironment env;
        QTemporaryDir out;
        // 600 rows, enough for more than five sheets.
        auto *preview = new TfrmReportPreview(listDocument(600));
        preview->show();
        QVERIFY(preview->waitUntilReady(60000));
        QVERIFY(preview->pageCount() > 5);
        // Closed once the first sheets are written, from the layout the preview already has.
        auto *bar = preview->findChild<QProgressBar *>(QStringLiteral("pbExport"));
        // The preview is closed at the first progress above zero, while the export is still
        // writing.
        connect(bar, &QProgressBar::valueChanged, preview, [preview](int percent) {
            if (percent > 0)
                preview->reject();
        });
        // The export runs from the finished layout, returns Cancelled, and leaves no file, hidden
        // or not, in the folder.
        QCOMPARE(preview->exportTo(format, out.filePath(name), true), ReportExport::Result::Cancelled);
        QVERIFY(!preview->isVisible());
        QVERIFY(!preview->exporting());
        QVERIFY(preview->lastWritten().isEmpty());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        delete preview;
    }

    void closingThePreviewCancelsAnExport()
    {
        TestEnvironment env;
        PrintSamples::settings(env.db());
        // 120 articles, so the export is still writing when the preview is closed.
        PrintSamples::articles(env.db(), 120);
        ModalAnswerer answers;
        QString target;
        answers.onNext([&](QDialog *d) {
            auto *preview = qobject_cast<TfrmReportPreview *>(d);
            target = AppFolders::ExportFolder() + QStringLiteral("cancelled.pdf");
            // The preview is closed as soon as the export starts.
            QTimer::singleShot(0, preview, [preview] { preview->reject(); });
            QCOMPARE(preview->exportTo(TfrmReportPreview::Format::Pdf, target, true), ReportExport::Result::Cancelled);
            // And the cancel button stops the next one.
            QTimer::singleShot(0, preview, [preview] { preview->findChild<TvxButton *>(QStringLiteral("btnCancelExport"))->click(); });
            QCOMPARE(preview->exportTo(TfrmReportPreview::Format::Jpeg, target, true), ReportExport::Result::Cancelled);
        });
        // The result is not checked; the handler makes the checks.
        ReportPrinting::preview(nullptr, ArticleListPrint::base(), ArticleListPrint::page(), ArticleListPrint::load);
        QCOMPARE(answers.unexpected, 0);
        QVERIFY(!QFile::exists(target));
        // Neither export left a file in the export folder.
        QCOMPARE(QDir(AppFolders::ExportFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

// QTEST_MAIN creates the application and runs the slots in order; the moc include is needed for
// the Q_OBJECT class defined here.
QTEST_MAIN(PrintPreviewTest)
#include "tst_printpreview.moc"
