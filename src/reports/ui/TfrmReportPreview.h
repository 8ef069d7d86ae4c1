#pragma once
#include "common/ui/TvxDialog.h"
#include "reports/ReportDocument.h"
#include "reports/ReportExport.h"
#include "reports/ReportRenderer.h"

#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <memory>

class QLabel;
class QPrinter;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class ReportSheetView;
class TvxButton;

// The print preview: the document's sheets, right to left, with print, PDF and JPEG export.
// Nothing in it can be edited. The document is laid out and its sheets painted on a worker
// (ReportRenderer), so the preview opens at once, with a progress bar until the first sheets can
// be shown; a long list's first sheets are shown while the rest are laid out, and the count comes
// when all are. Printing and exports wait for the whole layout and run there too, with progress
// and cancel. Files go to the export
// folder under a proposed name unless the user picks another.
class TfrmReportPreview : public TvxDialog
{
    Q_OBJECT
public:
    explicit TfrmReportPreview(const ReportDocument &document, QWidget *parent = nullptr);
    // Never waits for the worker: a layout under way ends on its own.
    ~TfrmReportPreview() override;

    const ReportDocument &document() const { return m_document; }
    // The number of sheets; 0 until the layout is ready.
    int pageCount() const { return m_pageCount; }
    // The sheets shown so far: the first ones before the layout is ready.
    int sheetsShown() const;
    bool isReady() const { return m_ready; }
    // Turns the event loop until the layout is ready or `ms` have passed; whether it is ready.
    bool waitUntilReady(int ms);
    // The same until the sheets in view are painted as well (pictures, tests).
    bool waitUntilSheetsPainted(int ms);
    // Turns the event loop until the first sheet is shown painted, ready or not, or `ms` have passed.
    bool waitUntilFirstSheetPainted(int ms);

    enum class Format { Pdf, Jpeg };
    // Writes the document to `path` on the worker and waits for it, the window staying responsive;
    // tells the user the outcome unless `quiet`. Used by the export buttons after the file dialog.
    ReportExport::Result exportTo(Format format, const QString &path, bool quiet = false);
    // What the preview says after writing these files (one PDF, or a JPEG per sheet).
    static QString savedMessage(const QStringList &written);
    // Paints every sheet onto `printer` (set up by the print dialog) on the worker and waits for it.
    ReportExport::Result printTo(const std::shared_ptr<QPrinter> &printer);
    // Files written by the last export.
    QStringList lastWritten() const { return m_lastWritten; }
    // Cancels a running export or print.
    void cancelExport();
    bool exporting() const { return m_jobRunning; }

    ReportSheetView *sheetView() const { return m_sheets; }

signals:
    void ready();

private:
    void layoutReady(int pageCount, const QSizeF &pageSize);
    void sheetsLaidOut(int count, const QSizeF &pageSize);
    void showSheets();
    void fitWidth();
    // Runs `job` on the worker with the progress bar and cancel button and waits for its result
    // (-1: it never ran).
    int runJob(ReportRenderer::Job job, QString *error);
    void printClick();
    void exportClick(Format format);
    void setBusy(bool busy);
    void showEvent(QShowEvent *event) override;
    // Closing the preview (close mark, Escape) cancels a running export.
    void done(int result) override;

    ReportDocument m_document;
    // Null once the program, ending, has ended the renderer's thread.
    QPointer<ReportRenderer> m_renderer;
    bool m_ready = false;
    int m_pageCount = 0;
    bool m_jobRunning = false;
    QStackedWidget *m_stack;
    QWidget *pnlPreparing;
    QProgressBar *pbPreparing;
    QScrollArea *m_scroll;
    ReportSheetView *m_sheets;
    TvxButton *btnPrint, *btnPdf, *btnJpeg, *btnZoomIn, *btnZoomOut, *btnCancelExport, *btnClose, *btnCancelPreparing;
    QLabel *lblPages;
    QProgressBar *pbExport;
    QStringList m_lastWritten;
};
