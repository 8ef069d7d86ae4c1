// Printing from the screens: the invoices list's invoice and booklet, the preview dialog's
// exports, and what the user is told when a template is missing.
#include "ModalAnswerer.h"
#include "PdfText.h"
#include "PrintSamples.h"
#include "TestEnvironment.h"
#include "common/ui/TvxButton.h"
#include "data/AppFolders.h"
#include "data/SharedValues.h"
#include "reports/ArticleListPrint.h"
#include "reports/ReportTemplate.h"
#include "reports/ui/ReportPrinting.h"
#include "reports/ui/TfrmReportPreview.h"
#include "sales/ui/TfrmInvoices.h"
#include "shell/ui/TfrmMainForm.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct InvoicesScreen {
    TfrmMainForm main;
    TfrmInvoices *screen = nullptr;
    InvoicesScreen()
    {
        main.tmrSMSCheck.stop();
        main.tmrStart.stop();
        main.resize(1366, 768);
        main.show();
        screen = qobject_cast<TfrmInvoices *>(main.ShowFrame(QStringLiteral("frmInvoices")));
        if (!screen)
            qFatal("the invoices list is not registered");
    }
    void click(const char *name) const { screen->findChild<TvxButton *>(QString::fromLatin1(name))->click(); }
    void selectRow(int row) const
    {
        auto *grid = screen->findChild<QTableView *>(QStringLiteral("sgInvoices"));
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
};

// What a preview showed before the handler closed it.
struct Shown {
    QString page, title, html;
    int sheets = 0;
};

ModalAnswerer::Handler takePreview(Shown *shown)
{
    return [shown](QDialog *d) {
        if (auto *preview = qobject_cast<TfrmReportPreview *>(d)) {
            shown->page = preview->document().page;
            shown->title = preview->document().title;
            shown->html = preview->document().bodyHtml;
            shown->sheets = preview->pageCount();
        }
        d->reject();
    };
}
} // namespace

class PrintPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void theInvoicesListPrintsInvoiceAndBooklet()
    {
        TestEnvironment env;
        TestEnvironment::setSession(QStringLiteral("admin"), QStringLiteral("admin"), RoleAdmin);
        PrintSamples::fill(env.db());
        InvoicesScreen s;
        s.selectRow(0);
        ModalAnswerer answers;
        Shown invoice, booklet;
        answers.onNext(takePreview(&invoice));
        s.click("btnInvoice_Print");
        QCOMPARE(invoice.page, QStringLiteral("pgInvoice"));
        QCOMPARE(invoice.title, QStringLiteral("فاکتور فروش"));
        QVERIFY(invoice.html.contains(QStringLiteral("علیرضا کریمی")));
        QCOMPARE(Shared::SelectedInvoiceNo, QStringLiteral("501"));
        answers.onNext(takePreview(&booklet));
        s.click("btnInstallment_Print");
        QCOMPARE(booklet.page, QStringLiteral("pgInvoiceInstallment"));
        QCOMPARE(booklet.sheets, 2);
        QCOMPARE(answers.unexpected, 0);
        QVERIFY(answers.messages.isEmpty());
    }

    void aMissingTemplateIsToldAndNothingShown()
    {
        TestEnvironment env;
        TestEnvironment::setSession(QStringLiteral("admin"), QStringLiteral("admin"), RoleAdmin);
        PrintSamples::fill(env.db());
        QTemporaryDir empty;
        ReportTemplate::setFolder(empty.path());
        InvoicesScreen s;
        s.selectRow(0);
        ModalAnswerer answers;
        answers.answerMessage(true);
        s.click("btnInvoice_Print");
        QCOMPARE(answers.messageTexts(), QStringList{ReportTemplate::missingMessage(QStringLiteral("vxInstallmentInvoice"))});
        QCOMPARE(answers.unexpected, 0);
    }

    void thePreviewExportsIntoTheExportFolder()
    {
        TestEnvironment env;
        PrintSamples::settings(env.db());
        PrintSamples::articles(env.db(), 40);
        ModalAnswerer answers;
        QStringList pdfPages;
        QStringList jpegs;
        QString proposed;
        answers.onNext([&](QDialog *d) {
            auto *preview = qobject_cast<TfrmReportPreview *>(d);
            QVERIFY(preview);
            QVERIFY(preview->pageCount() > 1);
            proposed = ReportExport::suggestedPath(preview->document(), QStringLiteral(".pdf"));
            QCOMPARE(preview->exportTo(TfrmReportPreview::Format::Pdf, proposed, true), ReportExport::Result::Written);
            pdfPages = PdfText::pages(proposed);
            const QString jpeg = ReportExport::suggestedPath(preview->document(), QStringLiteral(".jpg"));
            QCOMPARE(preview->exportTo(TfrmReportPreview::Format::Jpeg, jpeg, true), ReportExport::Result::Written);
            jpegs = preview->lastWritten();
            QCOMPARE(jpegs.size(), preview->pageCount());
            d->reject();
        });
        QVERIFY(ReportPrinting::preview(nullptr, ArticleListPrint::base(), ArticleListPrint::page(), ArticleListPrint::load));
        QCOMPARE(answers.unexpected, 0);
        QVERIFY(proposed.startsWith(AppFolders::ExportFolder()));
        QVERIFY(PdfText::has(pdfPages.value(0), QStringLiteral("لیست محصولات")));
        QVERIFY(PdfText::has(pdfPages.last(), QStringLiteral("یخچال مدل 40")));
        for (const QString &f : std::as_const(jpegs))
            QVERIFY2(QFile::exists(f) && f.startsWith(AppFolders::ExportFolder()), qPrintable(f));
        // Nothing else is left in the folder: no temporary files.
        QCOMPARE(QDir(AppFolders::ExportFolder()).entryList(QDir::Files | QDir::Hidden).size(), jpegs.size() + 1);
    }

    void closingThePreviewCancelsAnExport()
    {
        TestEnvironment env;
        PrintSamples::settings(env.db());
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
        ReportPrinting::preview(nullptr, ArticleListPrint::base(), ArticleListPrint::page(), ArticleListPrint::load);
        QCOMPARE(answers.unexpected, 0);
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QDir(AppFolders::ExportFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(PrintPreviewTest)
#include "tst_printpreview.moc"
