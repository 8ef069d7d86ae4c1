// The printed documents drawn as pictures, and the print preview dialog as a preview.
#include "DocumentPreviews.h"
#include "PreviewRegistry.h"
#include "PrintSamples.h"
#include "data/TDM.h"
#include "masterdata/CustomerStore.h"
#include "reports/ArrearsListStore.h"
#include "reports/ArticleListPrint.h"
#include "reports/BookletPrint.h"
#include "reports/CustomerSheetPrint.h"
#include "reports/CustomerStatementStore.h"
#include "reports/InvoicePrint.h"
#include "reports/InvoiceStateListStore.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"
#include "reports/ReportTemplate.h"
#include "reports/StockPrint.h"
#include "reports/ui/TfrmReportPreview.h"

#include <QSqlDatabase>
#include <cstdio>
#include <functional>

namespace {
// One printable document: the template base and the page inside it, both handed to
// ReportEngine::prepare, and a function that loads that page's data from a database.
struct Document {
    QString base, page;
    std::function<QVariantMap(const QSqlDatabase &)> data;
};

// Answers every document renderDocuments draws, in drawing order. The customer code and invoice
// number come from PrintSamples, so the loaders read the rows that seed stores. The four stock
// documents share StockPrint::base and differ only in their page. The five report-screen lists
// share ReportTemplate::reportBase.
QList<Document> documents()
{
    const QString customer = PrintSamples::customerCode();
    const QString invoice = QString::number(PrintSamples::invoiceNo());
    return {
        {ArticleListPrint::base(), ArticleListPrint::page(), ArticleListPrint::load},
        {CustomerSheetPrint::base(), CustomerSheetPrint::page(),
         [customer](const QSqlDatabase &db) { return CustomerSheetPrint::load(db, customer); }},
        {InvoicePrint::base(), InvoicePrint::page(),
         [invoice, customer](const QSqlDatabase &db) { return InvoicePrint::load(db, invoice, customer); }},
        {BookletPrint::base(), BookletPrint::page(), [invoice](const QSqlDatabase &db) { return BookletPrint::load(db, invoice); }},
        {StockPrint::base(), StockPrint::deliveryPage(), [](const QSqlDatabase &db) { return StockPrint::loadDelivery(db, "20"); }},
        {StockPrint::base(), StockPrint::documentPage(),
         [](const QSqlDatabase &db) { return StockPrint::loadDocument(db, "11", "BACK"); }},
        {StockPrint::base(), StockPrint::openingListPage(), StockPrint::loadOpeningList},
        {StockPrint::base(), StockPrint::quantityListPage(), StockPrint::loadQuantityList},
        // The reports screen's lists.
        {ReportTemplate::reportBase(), QStringLiteral("pgDeferredList"),
         [](const QSqlDatabase &db) {
             // The arrears list is built with the all-arrears filter and an empty period text. The
             // caption of that same period is passed as its title.
             return ArrearsListStore(db).pageData(ArrearsFilter::forPeriod(ArrearsFilter::AllArrears, QString()),
                                                  ArrearsFilter::periodCaptions().at(ArrearsFilter::AllArrears));
         }},
        {ReportTemplate::reportBase(), QStringLiteral("pgDuringInvoiceList"),
         [](const QSqlDatabase &db) { return InvoiceStateListStore(db).pageData(InvoiceStateListStore::InProgress); }},
        {ReportTemplate::reportBase(), QStringLiteral("pgOpenInvoiceList"),
         [](const QSqlDatabase &db) { return InvoiceStateListStore(db).pageData(InvoiceStateListStore::NotInstallmented); }},
        {ReportTemplate::reportBase(), QStringLiteral("pgFinishedInvoiceList"),
         [](const QSqlDatabase &db) { return InvoiceStateListStore(db).pageData(InvoiceStateListStore::Closed); }},
        {ReportTemplate::reportBase(), QStringLiteral("pgCustomerStatementList"),
         [customer](const QSqlDatabase &db) { return CustomerStatementStore(db).pageData(customer); }},
    };
}

// The sample shop, once per database.
void seed()
{
    // Returns early when the sample customer already exists. This lets prepare call seed before
    // every document without filling the database twice.
    const QSqlDatabase db = TDM::instance().db();
    if (CustomerStore(db).customerExists(PrintSamples::customerCode()))
        return;
    PrintSamples::fill(db);
    PrintSamples::reportInvoices(db);
}

// Points ReportTemplate at the build's template folder and seeds the sample data. It then lays the
// page out with its loaded data and the stored letterhead (or the default one). On failure it
// prints the page name and the engine's error and answers an empty optional.
std::optional<ReportDocument> prepare(const Document &d)
{
    ReportTemplate::setFolder(QStringLiteral(VX_REPORT_TEMPLATE_DIR));
    seed();
    const QSqlDatabase db = TDM::instance().db();
    QString error;
    std::optional<ReportDocument> doc =
        ReportEngine::prepare(d.base, d.page, d.data(db), ReportLetterhead::loadOrDefault(db), &error);
    if (!doc)
        std::printf("FAILED %s: %s\n", qPrintable(d.page), qPrintable(error));
    return doc;
}
} // namespace

// A non-empty filter keeps only documents whose page name contains it. Each failed prepare and
// each failed save of a first sheet adds one to the answer; later sheets are saved without being
// counted.
int renderDocuments(const QString &out, const QString &filter, bool allSheets)
{
    int failures = 0;
    for (const Document &d : documents()) {
        if (!filter.isEmpty() && !d.page.contains(filter))
            continue;
        const std::optional<ReportDocument> doc = prepare(d);
        if (!doc) {
            ++failures;
            continue;
        }
        const ReportLayout layout(*doc);
        const QString path = out + QStringLiteral("/doc_") + d.page + QStringLiteral(".png");
        // The first sheet is drawn with the same 110 argument as the later sheets, and its path is
        // doc_<page>.png under out.
        const bool ok = layout.pageImage(0, 110).save(path);
        std::printf("%s %s (%d pages)\n", ok ? "wrote" : "FAILED", qPrintable(path), layout.pageCount());
        failures += ok ? 0 : 1;
        // The later sheets too, when asked: --documents-all.
        for (int i = 1; allSheets && i < layout.pageCount(); ++i)
            layout.pageImage(i, 110).save(out + QStringLiteral("/doc_%1_%2.png").arg(d.page).arg(i + 1));
    }
    return failures;
}

// Opens the preview dialog on the first entry of documents(), the article list. A null widget is
// returned when that document cannot be prepared.
REGISTER_PREVIEW("dialog_reportPreview", [] {
    const std::optional<ReportDocument> doc = prepare(documents().first());
    if (!doc)
        return static_cast<QWidget *>(nullptr);
    auto *preview = new TfrmReportPreview(*doc);
    preview->resize(PreviewRegistry::screenSize() * 9 / 10);
    // The sheets are laid out and painted on the preview's worker: drawn once they are in.
    preview->show();
    // Waits for the worker's sheets with a limit of 60000. When they are not painted in time, a
    // line is printed and the dialog is still returned.
    if (!preview->waitUntilSheetsPainted(60000))
        std::printf("the preview's sheets were not painted in time\n");
    return static_cast<QWidget *>(preview);
});
