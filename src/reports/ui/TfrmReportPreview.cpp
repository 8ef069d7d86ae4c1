#include "TfrmReportPreview.h"
#include "common/ui/AppLook.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/BackgroundTask.h"
#include "masterdata/ui/MasterGrid.h"
#include "ReportSheetView.h"
#include "reports/ReportLayout.h"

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
    : TfrmReportPreview(document, std::make_unique<ReportLayout>(document), parent)
{
}

TfrmReportPreview::TfrmReportPreview(const ReportDocument &document, std::unique_ptr<ReportLayout> laidOut, QWidget *parent)
    : TvxDialog(parent), m_document(document), m_layout(std::move(laidOut))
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
    for (QWidget *w : {static_cast<QWidget *>(btnPrint), static_cast<QWidget *>(btnPdf), static_cast<QWidget *>(btnJpeg),
                       static_cast<QWidget *>(btnZoomIn), static_cast<QWidget *>(btnZoomOut),
                       static_cast<QWidget *>(pbExport), static_cast<QWidget *>(btnCancelExport)})
        tools->addWidget(w);
    tools->addStretch(1);
    tools->addWidget(lblPages);
    tools->addWidget(btnClose);
    layout->addLayout(tools);

    m_scroll = new QScrollArea(body());
    m_scroll->setObjectName(QStringLiteral("scrlSheets"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_sheets = new ReportSheetView(*m_layout);
    m_scroll->setWidget(m_sheets);
    layout->addWidget(m_scroll, 1);

    lblPages->setText(QStringLiteral("تعداد صفحات : %1").arg(m_layout->pageCount()));
    setBusy(false);

    connect(btnPrint, &QAbstractButton::clicked, this, &TfrmReportPreview::printClick);
    connect(btnPdf, &QAbstractButton::clicked, this, [this] { exportClick(Format::Pdf); });
    connect(btnJpeg, &QAbstractButton::clicked, this, [this] { exportClick(Format::Jpeg); });
    connect(btnZoomIn, &QAbstractButton::clicked, this, [this] { m_sheets->setZoom(m_sheets->zoom() * 1.25); });
    connect(btnZoomOut, &QAbstractButton::clicked, this, [this] { m_sheets->setZoom(m_sheets->zoom() / 1.25); });
    connect(btnCancelExport, &QAbstractButton::clicked, this, &TfrmReportPreview::cancelExport);
    connect(btnClose, &QAbstractButton::clicked, this, &QDialog::reject);

    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1024, 768);
    resize(qMin(screen.width(), 1100), screen.height() * 9 / 10);
}

void TfrmReportPreview::showEvent(QShowEvent *event)
{
    TvxDialog::showEvent(event);
    // A sheet fills the width of the view when the preview opens.
    const int width = m_scroll->viewport()->width() - m_scroll->verticalScrollBar()->sizeHint().width();
    m_sheets->setZoom(m_sheets->zoomForWidth(width));
}

TfrmReportPreview::~TfrmReportPreview()
{
    // A running export is cancelled; the task's destructor waits for its worker.
    cancelExport();
}

void TfrmReportPreview::done(int result)
{
    cancelExport();
    TvxDialog::done(result);
}

int TfrmReportPreview::pageCount() const
{
    return m_layout->pageCount();
}

bool TfrmReportPreview::exporting() const
{
    return m_task && m_task->isRunning();
}

void TfrmReportPreview::cancelExport()
{
    if (m_task)
        m_task->cancel();
}

void TfrmReportPreview::setBusy(bool busy)
{
    pbExport->setValue(0);
    pbExport->setVisible(busy);
    btnCancelExport->setVisible(busy);
    for (TvxButton *b : {btnPrint, btnPdf, btnJpeg, btnClose})
        b->setEnabled(!busy);
}

void TfrmReportPreview::printClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    m_layout->configure(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setLayoutDirection(Qt::RightToLeft);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_layout->paint(printer);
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
    const bool hasSuffix = path.endsWith(suffix, Qt::CaseInsensitive) || (!pdf && path.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive));
    exportTo(format, hasSuffix ? path : path + suffix);
}

ReportExport::Result TfrmReportPreview::exportTo(Format format, const QString &path, bool quiet)
{
    if (exporting())
        return ReportExport::Result::Failed;
    if (!m_task) {
        m_task = new BackgroundTask({}, this);
        connect(m_task, &BackgroundTask::progressChanged, pbExport, &QProgressBar::setValue);
    }
    // The worker gets its own copy of the document and lays it out on its own thread.
    const ReportDocument document = m_document;
    auto written = std::make_shared<QStringList>();
    m_task->setWork([document, format, path, written](const DatabaseBackup::Progress &progress,
                                                      const DatabaseBackup::Cancelled &cancelled, QString *error) {
        auto step = [&progress](int done, int total) { progress(done, total); };
        ReportExport::Result result;
        if (format == Format::Pdf) {
            result = ReportExport::toPdf(document, path, step, cancelled, error);
            if (result == ReportExport::Result::Written)
                written->append(path);
        } else {
            result = ReportExport::toJpeg(document, path, step, cancelled, written.get(), error);
        }
        return int(result);
    });
    QEventLoop loop;
    ReportExport::Result result = ReportExport::Result::Failed;
    QString error;
    auto connection = connect(m_task, &BackgroundTask::finished, this, [&](int r, const QString &e) {
        result = ReportExport::Result(r);
        error = e;
        loop.quit();
    });
    setBusy(true);
    m_task->start();
    loop.exec();
    disconnect(connection);
    setBusy(false);
    m_lastWritten = *written;
    if (quiet)
        return result;
    if (result == ReportExport::Result::Written) {
        const QString where = QDir::toNativeSeparators(m_lastWritten.isEmpty() ? path : m_lastWritten.first());
        TvxMessageBox::tell(this, QStringLiteral("پیغام"), maInfo,
                            m_lastWritten.size() > 1
                                ? QStringLiteral("%1 صفحه در پوشه «%2» ذخیره شد.")
                                      .arg(m_lastWritten.size())
                                      .arg(QDir::toNativeSeparators(QFileInfo(where).absolutePath()))
                                : QStringLiteral("فایل «%1» ذخیره شد.").arg(where),
                            QStringLiteral("متوجه شدم"));
    } else if (result == ReportExport::Result::Failed) {
        TvxMessageBox::warn(this, error);
    }
    return result;
}
