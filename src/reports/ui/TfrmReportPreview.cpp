/*
 * Runs the print preview dialog around a ReportRenderer that the constructor starts on the
 * document. A preparing panel with an endless bar is shown until the renderer reports laid-out
 * sheets; the stack then switches to a scroll area holding a ReportSheetView. sheetsLaidOut can
 * show the first sheets before layoutReady gives the final count. Painted sheets go from the
 * renderer straight to the view, and the view's requests go back through paintSheets. Printing and
 * exports are jobs on the renderer, run by runJob in a nested event loop until jobFinished, with
 * setBusy switching the controls before and after.
 */
#include "TfrmReportPreview.h"
#include "common/ui/AppLook.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "lists/ui/MasterGrid.h"
#include "ReportSheetView.h"
#include "reports/ReportLayout.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
TvxButton *toolButton(QWidget *parent, const char *name, const QString &caption)
{
    TvxButton *b = MasterGrid::button(parent, name, caption);
    b->setMinimumWidth(110);
    return b;
}
} // namespace

TfrmReportPreview::TfrmReportPreview(const ReportDocument &document, QWidget *parent)
    : TvxDialog(parent), m_document(document), m_renderer(ReportRenderer::start(document))
{
    setObjectName(QStringLiteral("TfrmReportPreview"));
    setTitle(QStringLiteral("پیش نمایش چاپ") + (document.title.isEmpty() ? QString() : QStringLiteral(" - ") + document.title));

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(8, 8, 8, 8);
    auto *tools = new QHBoxLayout;
    btnPrint = toolButton(body(), "btnPrint", QStringLiteral("چاپ"));
    btnPdf = toolButton(body(), "btnExportPdf", QStringLiteral("ذخیره PDF"));
    btnJpeg = toolButton(body(), "btnExportJpeg", QStringLiteral("ذخیره JPEG"));
    btnZoomIn = toolButton(body(), "btnZoomIn", QStringLiteral("بزرگنمایی +"));
    btnZoomOut = toolButton(body(), "btnZoomOut", QStringLiteral("کوچک نمایی -"));
    btnCancelExport = toolButton(body(), "btnCancelExport", QStringLiteral("انصراف"));
    btnClose = toolButton(body(), "btnClose", QStringLiteral("بستن"));
    lblPages = new QLabel(body());
    lblPages->setObjectName(QStringLiteral("lblPages"));
    pbExport = new QProgressBar(body());
    pbExport->setObjectName(QStringLiteral("pbExport"));
    pbExport->setRange(0, 100);
    pbExport->setMaximumWidth(160);
    // The export progress bar and its cancel button sit among the tools, hidden by setBusy except
    // while a job runs.
    for (QWidget *w : {static_cast<QWidget *>(btnPrint), static_cast<QWidget *>(btnPdf), static_cast<QWidget *>(btnJpeg),
                       static_cast<QWidget *>(btnZoomIn), static_cast<QWidget *>(btnZoomOut),
                       static_cast<QWidget *>(pbExport), static_cast<QWidget *>(btnCancelExport)})
        tools->addWidget(w);
    tools->addStretch(1);
    tools->addWidget(lblPages);
    tools->addWidget(btnClose);
    layout->addLayout(tools);

    // Shown until the layout is ready: what is going on, and a way out.
    pnlPreparing = new QWidget(body());
    pnlPreparing->setObjectName(QStringLiteral("pnlPreparing"));
    auto *preparing = new QVBoxLayout(pnlPreparing);
    preparing->addStretch(1);
    auto *lblPreparing = new QLabel(QStringLiteral("در حال آماده سازی پیش نمایش..."), pnlPreparing);
    lblPreparing->setObjectName(QStringLiteral("lblPreparing"));
    lblPreparing->setAlignment(Qt::AlignCenter);
    preparing->addWidget(lblPreparing);
    pbPreparing = new QProgressBar(pnlPreparing);
    pbPreparing->setObjectName(QStringLiteral("pbPreparing"));
    pbPreparing->setRange(0, 0); // no count is known while the text is laid out
    pbPreparing->setFixedWidth(320);
    pbPreparing->setTextVisible(false);
    preparing->addWidget(pbPreparing, 0, Qt::AlignHCenter);
    btnCancelPreparing = toolButton(pnlPreparing, "btnCancelPreparing", QStringLiteral("انصراف"));
    preparing->addWidget(btnCancelPreparing, 0, Qt::AlignHCenter);
    preparing->addStretch(2);

    m_scroll = new QScrollArea(body());
    m_scroll->setObjectName(QStringLiteral("scrlSheets"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_sheets = new ReportSheetView;
    // The view is made without a parent; setWidget makes the scroll area its owner.
    m_scroll->setWidget(m_sheets);

    m_stack = new QStackedWidget(body());
    m_stack->addWidget(pnlPreparing);
    m_stack->addWidget(m_scroll);
    layout->addWidget(m_stack, 1);
    // At this point print and export stay disabled because m_ready is false, and zoom stays
    // disabled because no sheets are shown.
    setBusy(false);

    connect(m_renderer, &ReportRenderer::ready, this, &TfrmReportPreview::layoutReady);
    connect(m_renderer, &ReportRenderer::sheetsLaidOut, this, &TfrmReportPreview::sheetsLaidOut);
    // Each picture goes straight into the view, which decides whether it still matches the current
    // zoom.
    connect(m_renderer, &ReportRenderer::sheetPainted, m_sheets, &ReportSheetView::setSheetImage);
    // Called here, on the window's thread: the renderer queues the painting on its own.
    connect(m_sheets, &ReportSheetView::sheetsWanted, this,
            [this](const QList<int> &sheets, double scale) {
                // Requests that arrive after the renderer is gone are dropped.
                if (m_renderer)
                    m_renderer->paintSheets(sheets, scale);
            });
    connect(m_renderer, &ReportRenderer::jobProgress, this, [this](int done, int total) {
        // Converts to a percentage in 64 bits so done times 100 cannot overflow; for example 3 of
        // 8 gives 37, and a total of 0 gives 0.
        pbExport->setValue(total > 0 ? int(qint64(done) * 100 / total) : 0);
    });

    connect(btnPrint, &QAbstractButton::clicked, this, &TfrmReportPreview::printClick);
    connect(btnPdf, &QAbstractButton::clicked, this, [this] { exportClick(Format::Pdf); });
    connect(btnJpeg, &QAbstractButton::clicked, this, [this] { exportClick(Format::Jpeg); });
    connect(btnZoomIn, &QAbstractButton::clicked, this, [this] { m_sheets->setZoom(m_sheets->zoom() * 1.25); });
    connect(btnZoomOut, &QAbstractButton::clicked, this, [this] { m_sheets->setZoom(m_sheets->zoom() / 1.25); });
    connect(btnCancelExport, &QAbstractButton::clicked, this, &TfrmReportPreview::cancelExport);
    // Both buttons go through reject, and therefore through done, which cancels a running job.
    connect(btnClose, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(btnCancelPreparing, &QAbstractButton::clicked, this, &QDialog::reject);

    // Falls back to 1024 by 768 when there is no primary screen.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1024, 768);
    // Width is capped at 1100 and height is nine tenths of the available height; for example 1920
    // by 1040 gives 1100 by 936.
    resize(qMin(screen.width(), 1100), screen.height() * 9 / 10);
}

TfrmReportPreview::~TfrmReportPreview()
{
    // The renderer goes on its own thread once the step it is on is over; nothing here waits for it.
    if (m_renderer) {
        m_renderer->cancelJob();
        m_renderer->release();
    }
}

void TfrmReportPreview::layoutReady(int pageCount, const QSizeF &pageSize)
{
    // Checked before anything changes, so the fit and zoom setup run only if no early sheets were
    // shown.
    const bool shown = m_stack->currentWidget() == m_scroll;
    m_ready = true;
    m_pageCount = pageCount;
    // This resets the view with the final count even when early sheets are already shown, so it
    // drops their pictures.
    m_sheets->setSheets(pageCount, pageSize);
    lblPages->setText(QStringLiteral("تعداد صفحات : %1").arg(pageCount));
    if (!shown)
        showSheets();
    // Keeps the busy state if a job is somehow running, and otherwise enables print and export now
    // that m_ready is true.
    setBusy(m_jobRunning);
    // Emitted last, so waitUntilReady sees m_ready set when its loop ends.
    emit ready();
}

void TfrmReportPreview::sheetsLaidOut(int count, const QSizeF &pageSize)
{
    // Partial reports that arrive after the final layout are ignored.
    if (m_ready)
        return;
    // The count so far, with the mark that more are coming.
    lblPages->setText(QStringLiteral("تعداد صفحات : %1 %2").arg(count).arg(QChar(0x2026)));
    // Only the first partial report sizes the view and switches to it; later ones add sheets and
    // keep the pictures already painted.
    if (m_stack->currentWidget() == m_scroll) {
        m_sheets->addSheets(count);
        return;
    }
    m_sheets->setSheets(count, pageSize);
    showSheets();
}

void TfrmReportPreview::showSheets()
{
    m_stack->setCurrentWidget(m_scroll);
    // The fit comes after the switch and before zoom is enabled.
    fitWidth();
    for (TvxButton *b : {btnZoomIn, btnZoomOut})
        b->setEnabled(true);
}

int TfrmReportPreview::sheetsShown() const
{
    // Counts as 0 while the preparing panel is up, whatever the view holds.
    return m_stack->currentWidget() == m_scroll ? m_sheets->sheetCount() : 0;
}

bool TfrmReportPreview::waitUntilFirstSheetPainted(int ms)
{
    auto painted = [this] {
        // Posted events are flushed first, so queued pictures and sheet requests are delivered
        // before the check.
        QCoreApplication::sendPostedEvents();
        return sheetsShown() > 0 && m_sheets->sheetsInViewPainted();
    };
    if (painted())
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Each arriving picture triggers a re-check; unlike waitUntilSheetsPainted, this does not wait
    // for the full layout.
    connect(m_sheets, &ReportSheetView::sheetImageArrived, &loop, [&] {
        if (painted())
            loop.quit();
    });
    timeout.start(ms);
    loop.exec();
    return painted();
}

void TfrmReportPreview::fitWidth()
{
    // A sheet fills the width of the view. Measured on the stack, which has its size whichever
    // of its pages is shown.
    const int width = m_stack->contentsRect().width() - 2 * m_scroll->frameWidth() -
                      m_scroll->verticalScrollBar()->sizeHint().width();
    m_sheets->setZoom(m_sheets->zoomForWidth(width));
}

void TfrmReportPreview::showEvent(QShowEvent *event)
{
    TvxDialog::showEvent(event);
    // The size can change once the window is shown, so the fit is redone; before the layout is
    // ready, showSheets does the fit later.
    if (m_ready)
        fitWidth();
}

void TfrmReportPreview::done(int result)
{
    // Any running print or export is cancelled before the dialog closes.
    cancelExport();
    TvxDialog::done(result);
}

bool TfrmReportPreview::waitUntilReady(int ms)
{
    if (m_ready)
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TfrmReportPreview::ready, &loop, &QEventLoop::quit);
    timeout.start(ms);
    loop.exec();
    return m_ready;
}

bool TfrmReportPreview::waitUntilSheetsPainted(int ms)
{
    // One deadline covers both waits, so together they take at most `ms`.
    const QDeadlineTimer deadline(ms);
    if (!waitUntilReady(ms))
        return false;
    // The sheets are asked for when the view is drawn.
    QCoreApplication::sendPostedEvents();
    if (m_sheets->sheetsInViewPainted())
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(m_sheets, &ReportSheetView::sheetImageArrived, &loop, [this, &loop] {
        if (m_sheets->sheetsInViewPainted())
            loop.quit();
    });
    // The second wait gets only the time that is left, but at least 1 ms, so the timer still fires
    // and ends the loop.
    timeout.start(int(qMax<qint64>(1, deadline.remainingTime())));
    loop.exec();
    return m_sheets->sheetsInViewPainted();
}

void TfrmReportPreview::cancelExport()
{
    if (m_renderer)
        m_renderer->cancelJob();
}

void TfrmReportPreview::setBusy(bool busy)
{
    // The bar restarts at 0 on every switch, so a new job never shows the last job's percentage.
    pbExport->setValue(0);
    pbExport->setVisible(busy);
    btnCancelExport->setVisible(busy);
    // Close is disabled while busy; the export cancel button is how a running job is stopped.
    btnClose->setEnabled(!busy);
    // Printing and exports wait for the layout.
    for (TvxButton *b : {btnPrint, btnPdf, btnJpeg})
        b->setEnabled(!busy && m_ready);
    for (TvxButton *b : {btnZoomIn, btnZoomOut})
        b->setEnabled(sheetsShown() > 0);
}

int TfrmReportPreview::runJob(ReportRenderer::Job job, QString *error)
{
    if (!m_renderer)
        return -1;
    QEventLoop loop;
    int result = -1;
    // Connected before the job starts, so a fast finish is not missed; the slot writes to locals
    // on this stack frame.
    auto connection = connect(m_renderer.data(), &ReportRenderer::jobFinished, this, [&](int r, const QString &e) {
        result = r;
        if (error)
            *error = e;
        loop.quit();
    });
    // Set for the whole nested loop, so printTo and exportTo refuse a second job started from
    // within it.
    m_jobRunning = true;
    setBusy(true);
    m_renderer->run(std::move(job));
    // Left early only when the program quits.
    loop.exec();
    // Disconnected before returning, so a later jobFinished cannot reach the dead locals.
    disconnect(connection);
    m_jobRunning = false;
    setBusy(false);
    return result;
}

ReportExport::Result TfrmReportPreview::printTo(const std::shared_ptr<QPrinter> &printer)
{
    // A second print while a job runs is refused as Failed.
    if (exporting())
        return ReportExport::Result::Failed;
    // The worker holds the printer too, in case this window is gone before the last sheet.
    const int result = runJob(
        [printer](const ReportLayout &layout, const ReportRenderer::Progress &progress,
                  const ReportRenderer::Cancelled &cancelled, QString *) {
            // Jobs return plain ints: Written on success, otherwise Cancelled when the cancel flag
            // reads true, else Failed.
            if (layout.paint(*printer, progress, cancelled))
                return int(ReportExport::Result::Written);
            return int(cancelled() ? ReportExport::Result::Cancelled : ReportExport::Result::Failed);
        },
        nullptr);
    // -1, meaning the job never reported back, counts as Cancelled.
    return result < 0 ? ReportExport::Result::Cancelled : ReportExport::Result(result);
}

void TfrmReportPreview::printClick()
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(true);
    // Resolution, full page and orientation are set before the dialog, so the dialog starts from
    // them.
    ReportRenderer::configure(*printer, m_document.landscape);
    QPrintDialog dialog(printer.get(), this);
    dialog.setLayoutDirection(Qt::RightToLeft);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only Failed is reported; a cancelled print closes silently.
    if (printTo(printer) == ReportExport::Result::Failed)
        TvxMessageBox::warn(this, QStringLiteral("چاپ انجام نشد. لطفاً چاپگر را بررسی نمایید."));
}

void TfrmReportPreview::exportClick(Format format)
{
    const bool pdf = format == Format::Pdf;
    const QString proposed = ReportExport::suggestedPath(m_document, pdf ? QStringLiteral(".pdf") : QStringLiteral(".jpg"));
    const QString path = QFileDialog::getSaveFileName(
        this, pdf ? QStringLiteral("ذخیره به صورت PDF") : QStringLiteral("ذخیره به صورت JPEG"), proposed,
        pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("JPEG (*.jpg *.jpeg)"));
    if (path.isEmpty())
        return;
    const QString suffix = pdf ? QStringLiteral(".pdf") : QStringLiteral(".jpg");
    // For example "report" becomes "report.pdf"; "a.JPEG" is kept for JPEG; "x.pdf" chosen for
    // JPEG becomes "x.pdf.jpg".
    const bool hasSuffix = path.endsWith(suffix, Qt::CaseInsensitive) || (!pdf && path.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive));
    exportTo(format, hasSuffix ? path : path + suffix);
}

QString TfrmReportPreview::savedMessage(const QStringList &written)
{
    // Several files are reported by count and the folder of the first; otherwise the single file
    // is named.
    if (written.size() > 1)
        return QStringLiteral("%1 صفحه در پوشه «%2» ذخیره شد.")
            .arg(written.size())
            .arg(ReportExport::shownPath(QFileInfo(written.first()).absolutePath()));
    return QStringLiteral("فایل «%1» ذخیره شد.").arg(ReportExport::shownPath(written.value(0)));
}

ReportExport::Result TfrmReportPreview::exportTo(Format format, const QString &path, bool quiet)
{
    if (exporting())
        return ReportExport::Result::Failed;
    // Written from the layout the worker keeps for the preview.
    const QString title = m_document.title;
    // The list is shared with the worker's job, which appends to it, and is read here after runJob
    // returns; a PDF is added only when it was written.
    auto written = std::make_shared<QStringList>();
    QString error;
    const int outcome = runJob(
        [format, path, title, written](const ReportLayout &layout, const ReportRenderer::Progress &progress,
                                       const ReportRenderer::Cancelled &cancelled, QString *message) {
            ReportExport::Result result;
            if (format == Format::Pdf) {
                result = ReportExport::toPdf(layout, title, path, progress, cancelled, message);
                if (result == ReportExport::Result::Written)
                    written->append(path);
            } else {
                result = ReportExport::toJpeg(layout, path, progress, cancelled, written.get(), message);
            }
            return int(result);
        },
        &error);
    const ReportExport::Result result = outcome < 0 ? ReportExport::Result::Cancelled : ReportExport::Result(outcome);
    // Taken whatever the outcome, so lastWritten reflects this job even if it failed or was
    // cancelled.
    m_lastWritten = *written;
    if (quiet)
        return result;
    if (result == ReportExport::Result::Written) {
        // If the job listed no files, the chosen path is named instead.
        TvxMessageBox::tell(this, QStringLiteral("پیغام"), maInfo, savedMessage(m_lastWritten.isEmpty() ? QStringList{path} : m_lastWritten),
                            QStringLiteral("متوجه شدم"));
    } else if (result == ReportExport::Result::Failed) {
        // Failed shows the job's own message; Cancelled shows nothing.
        TvxMessageBox::warn(this, error);
    }
    return result;
}
