#pragma once
#include "ReportDocument.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSizeF>

#include <atomic>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class ReportLayout;

// Keeps a document's layout on a thread of its own for as long as a preview shows it: laying a
// long list out and painting its sheets never hold up the window. A long list is laid out a slice
// of rows at a time: its first sheets are told (sheetsLaidOut) and can be painted while the rest
// are laid out; ready() gives the count once all are. The layout is made, painted and deleted on that thread, since its shaped text keeps
// the font engines of the thread that laid it out.
//
// The owner calls the functions below from its own thread; they only queue the work. Answers come
// as signals, which reach the owner through queued connections. The owner never deletes a
// renderer: release() lets it go, and it goes with its thread once the step it is on is over (a
// layout cannot be stopped halfway). The program waits for such threads when it ends.
class ReportRenderer : public QObject
{
    Q_OBJECT
public:
    using Progress = std::function<void(int done, int total)>;
    using Cancelled = std::function<bool()>;
    // Work on the finished layout, on the renderer's thread: a result code and, on failure, *error.
    using Job = std::function<int(const ReportLayout &layout, const Progress &progress, const Cancelled &cancelled,
                                  QString *error)>;

    // Rows of a long list laid out between two looks at the sheets wanted.
    static constexpr int RowsPerSlice = 250;

    // Starts laying `document` out on a new thread; ready() tells when it is done.
    static ReportRenderer *start(const ReportDocument &document);
    // The owner is done with the renderer: waiting sheets and jobs are dropped, a running job is
    // cancelled. The renderer must not be used afterwards.
    void release();

    // Paints `sheets` (0-based, most wanted first) as pictures at `scale` device pixels per layout
    // unit, one sheetPainted() each; replaces sheets asked for before and not yet painted.
    void paintSheets(const QList<int> &sheets, double scale);
    // Runs `job` on the complete layout (what is left is laid out first), after the sheets being
    // painted; jobProgress() and
    // jobFinished() report on it. One job at a time.
    void run(Job job);
    // Asks the running (or waiting) job to stop at its next check.
    void cancelJob();

    // One sheet as a white picture at `scale` device pixels per layout unit.
    static QImage sheetImage(const ReportLayout &layout, int index, double scale);
    // Sets A4 and the document's orientation, without margins, on a printer or PDF writer.
    static void configure(QPagedPaintDevice &device, bool landscape);

    // Renderer threads not yet ended, released or not, and layouts being made on them now.
    static int liveThreads();
    static int layoutsUnderWay();
    // Ends every renderer thread, waiting for layouts under way; a renderer not yet released is
    // deleted with its thread (owners keep a QPointer). Called when the program ends.
    static void waitForAll();

signals:
    // The first sheets of a document still being laid out, then more: `count` sheets so far.
    void sheetsLaidOut(int count, const QSizeF &pageSize);
    void ready(int pageCount, const QSizeF &pageSize);
    void sheetPainted(int index, double scale, const QImage &image);
    void jobProgress(int done, int total);
    void jobFinished(int result, const QString &error);

private:
    explicit ReportRenderer(const ReportDocument &document);
    ~ReportRenderer() override;

    void layOut();
    void layOutSlice();
    void layoutEnded();
    void paintNext();
    void runJob(const Job &job);
    bool released() const { return m_released.load(); }

    ReportDocument m_document;
    std::unique_ptr<ReportLayout> m_layout;
    int m_sheetsTold = 0;
    bool m_layingOut = false;

    // Shared with the owner's thread.
    QMutex m_mutex;
    QList<int> m_wanted;
    double m_scale = 1.0;
    bool m_paintQueued = false;
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_jobCancelled{false};
};
