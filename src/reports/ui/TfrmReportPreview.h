#pragma once
#include "common/ui/TvxDialog.h"
#include "reports/ReportDocument.h"
#include "reports/ReportExport.h"

#include <QStringList>
#include <memory>

class BackgroundTask;
class QLabel;
class QPrinter;
class QProgressBar;
class QScrollArea;
class ReportLayout;
class ReportSheetView;
class TvxButton;

// The print preview: the document's sheets, right to left, with print, PDF and JPEG export.
// Nothing in it can be edited. Exports run on a worker with progress and cancel; files go to the
// export folder under a proposed name unless the user picks another.
class TfrmReportPreview : public TvxDialog
{
    Q_OBJECT
public:
    explicit TfrmReportPreview(const ReportDocument &document, QWidget *parent = nullptr);
    // With the document already laid out (ReportPrinting lays long documents out on a worker).
    TfrmReportPreview(const ReportDocument &document, std::unique_ptr<ReportLayout> layout, QWidget *parent = nullptr);
    ~TfrmReportPreview() override;

    const ReportDocument &document() const { return m_document; }
    int pageCount() const;

    enum class Format { Pdf, Jpeg };
    // Writes the document to `path` on a worker and waits for it, the window staying responsive;
    // tells the user the outcome unless `quiet`. Used by the export buttons after the file dialog.
    ReportExport::Result exportTo(Format format, const QString &path, bool quiet = false);
    // Files written by the last export.
    QStringList lastWritten() const { return m_lastWritten; }
    // Cancels a running export.
    void cancelExport();
    bool exporting() const;

    ReportSheetView *sheetView() const { return m_sheets; }

private:
    void printClick();
    void exportClick(Format format);
    void setBusy(bool busy);
    void showEvent(QShowEvent *event) override;
    // Closing the preview (close mark, Escape) cancels a running export.
    void done(int result) override;

    ReportDocument m_document;
    std::unique_ptr<ReportLayout> m_layout;
    QScrollArea *m_scroll;
    ReportSheetView *m_sheets;
    TvxButton *btnPrint, *btnPdf, *btnJpeg, *btnZoomIn, *btnZoomOut, *btnCancelExport, *btnClose;
    QLabel *lblPages;
    QProgressBar *pbExport;
    BackgroundTask *m_task = nullptr;
    QStringList m_lastWritten;
};
