#include "ReportRenderer.h"
#include "ReportLayout.h"

#include <QCoreApplication>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QThread>

#include <limits>

namespace {
// The renderers' threads by serial number. A thread that has ended is deleted by whoever takes it
// out of the list first: the owner's event loop, or the program's end.
struct RendererThreads {
    QMutex mutex;
    QHash<quint64, QThread *> live;
    quint64 lastId = 0;
    bool waitAtExit = false;
    std::atomic<int> layingOut{0};
};

RendererThreads &rendererThreads()
{
    static RendererThreads threads;
    return threads;
}

void reap(quint64 id)
{
    QThread *thread = nullptr;
    {
        QMutexLocker lock(&rendererThreads().mutex);
        thread = rendererThreads().live.take(id);
    }
    if (!thread)
        return;
    // Its layout went before its loop ended: what is left to wait for is short.
    thread->wait();
    delete thread;
}
} // namespace

ReportRenderer::ReportRenderer(const ReportDocument &document) : m_document(document) {}

// A layout left between two slices (the thread ended first) is under way no more.
ReportRenderer::~ReportRenderer()
{
    layoutEnded();
}

ReportRenderer *ReportRenderer::start(const ReportDocument &document)
{
    auto *renderer = new ReportRenderer(document);
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("ReportRenderer"));
    renderer->moveToThread(thread);
    // Deleted on its own thread once the loop there has ended (the thread runs deferred deletes then).
    connect(thread, &QThread::finished, renderer, &QObject::deleteLater);
    quint64 id = 0;
    {
        RendererThreads &threads = rendererThreads();
        QMutexLocker lock(&threads.mutex);
        id = ++threads.lastId;
        threads.live.insert(id, thread);
        if (!threads.waitAtExit) {
            threads.waitAtExit = true;
            // As the application object goes, while fonts are still there for a layout under way;
            // and earlier, when the program's event loop ends, before its windows go.
            qAddPostRoutine(&ReportRenderer::waitForAll);
            if (QCoreApplication *app = QCoreApplication::instance())
                connect(app, &QCoreApplication::aboutToQuit, app, &ReportRenderer::waitForAll);
        }
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(thread, &QThread::finished, app, [id] { reap(id); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(renderer, &ReportRenderer::layOut, Qt::QueuedConnection);
    thread->start();
    return renderer;
}

void ReportRenderer::release()
{
    m_released = true;
    {
        QMutexLocker lock(&m_mutex);
        m_wanted.clear();
    }
    // Queued behind the step under way: the layout goes on the thread that made it, then the loop ends.
    QMetaObject::invokeMethod(
        this,
        [this] {
            layoutEnded();
            m_layout.reset();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
}

void ReportRenderer::layOut()
{
    if (released())
        return;
    ++rendererThreads().layingOut;
    m_layingOut = true;
    m_layout = std::make_unique<ReportLayout>(m_document, ReportLayout::Pace::InSlices);
    layOutSlice();
}

void ReportRenderer::layOutSlice()
{
    if (released() || !m_layout || m_layout->isComplete())
        return;
    // Slices until a sheet more is laid out; then sheets asked for meanwhile are painted before
    // the next slice (both are queued on this thread's loop).
    bool complete = false;
    do
        complete = m_layout->layOutMore(RowsPerSlice);
    while (!complete && m_layout->pageCount() <= m_sheetsTold);
    if (complete) {
        layoutEnded();
        emit ready(m_layout->pageCount(), m_layout->pageSize());
        return;
    }
    m_sheetsTold = m_layout->pageCount();
    emit sheetsLaidOut(m_sheetsTold, m_layout->pageSize());
    QMetaObject::invokeMethod(this, &ReportRenderer::layOutSlice, Qt::QueuedConnection);
}

void ReportRenderer::layoutEnded()
{
    if (m_layingOut)
        --rendererThreads().layingOut;
    m_layingOut = false;
}

void ReportRenderer::paintSheets(const QList<int> &sheets, double scale)
{
    QMutexLocker lock(&m_mutex);
    m_wanted = sheets;
    m_scale = scale;
    if (m_paintQueued || m_wanted.isEmpty() || released())
        return;
    m_paintQueued = true;
    QMetaObject::invokeMethod(this, &ReportRenderer::paintNext, Qt::QueuedConnection);
}

void ReportRenderer::paintNext()
{
    int index = -1;
    double scale = 1.0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_wanted.isEmpty() || released() || !m_layout) {
            m_paintQueued = false;
            return;
        }
        index = m_wanted.takeFirst();
        scale = m_scale;
    }
    if (index >= 0 && index < m_layout->pageCount())
        emit sheetPainted(index, scale, sheetImage(*m_layout, index, scale));
    QMutexLocker lock(&m_mutex);
    if (m_wanted.isEmpty() || released()) {
        m_paintQueued = false;
        return;
    }
    // One sheet per turn of the loop: newer wishes and jobs queued meanwhile come in between.
    QMetaObject::invokeMethod(this, &ReportRenderer::paintNext, Qt::QueuedConnection);
}

void ReportRenderer::run(Job job)
{
    m_jobCancelled = false;
    QMetaObject::invokeMethod(this, [this, job = std::move(job)] { runJob(job); }, Qt::QueuedConnection);
}

void ReportRenderer::cancelJob()
{
    m_jobCancelled = true;
}

void ReportRenderer::runJob(const Job &job)
{
    if (!m_layout || released()) {
        emit jobFinished(-1, QString());
        return;
    }
    if (!m_layout->isComplete()) {
        m_layout->layOutMore(std::numeric_limits<int>::max());
        layoutEnded();
        emit ready(m_layout->pageCount(), m_layout->pageSize());
    }
    auto progress = [this](int done, int total) { emit jobProgress(done, total); };
    auto cancelled = [this] { return m_jobCancelled.load() || released(); };
    QString error;
    const int result = job(*m_layout, progress, cancelled, &error);
    emit jobFinished(result, error);
}

QImage ReportRenderer::sheetImage(const ReportLayout &layout, int index, double scale)
{
    const QSizeF size = layout.pageSize() * scale;
    QImage image(qMax(1, qCeil(size.width())), qMax(1, qCeil(size.height())), QImage::Format_RGB32);
    // The resolution the body was laid out for (96 dpi), the scale on top as on a screen.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    layout.paintPage(painter, index);
    painter.end();
    return image;
}

void ReportRenderer::configure(QPagedPaintDevice &device, bool landscape)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

int ReportRenderer::liveThreads()
{
    QMutexLocker lock(&rendererThreads().mutex);
    return int(rendererThreads().live.size());
}

int ReportRenderer::layoutsUnderWay()
{
    return rendererThreads().layingOut.load();
}

void ReportRenderer::waitForAll()
{
    QList<QThread *> ending;
    {
        QMutexLocker lock(&rendererThreads().mutex);
        ending = rendererThreads().live.values();
        rendererThreads().live.clear();
    }
    for (QThread *thread : std::as_const(ending)) {
        thread->quit();
        thread->wait();
        delete thread;
    }
}
