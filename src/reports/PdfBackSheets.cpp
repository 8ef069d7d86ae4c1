#include "PdfBackSheets.h"
#include "ReportLayout.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QThread>

namespace {
// Below these the second thread's own layout and font files cost about what it would save.
constexpr int kFewestSheets = 12;
constexpr qsizetype kLongestShortBody = 60'000; // characters of filled HTML: some twelve sheets of a list
} // namespace

PdfBackSheets::PdfBackSheets(const ReportDocument &document, const QString &title)
{
    m_thread.reset(QThread::create([this, document, title] { run(document, title); }));
    m_thread->setObjectName(QStringLiteral("PdfBackSheets"));
    m_thread->start();
}

PdfBackSheets::~PdfBackSheets()
{
    stop();
    m_thread->wait();
}

bool PdfBackSheets::worthIt(int sheets)
{
    return sheets >= kFewestSheets && QThread::idealThreadCount() > 1;
}

bool PdfBackSheets::worthIt(const ReportDocument &document)
{
    return document.bodyHtml.size() > kLongestShortBody && QThread::idealThreadCount() > 1;
}

void PdfBackSheets::prepare(QPdfWriter &writer, const ReportLayout &layout, const QString &title)
{
    writer.setCreator(QStringLiteral("Vantor Installment"));
    writer.setTitle(title);
    writer.setResolution(300);
    layout.configure(writer);
}

void PdfBackSheets::begin(int sheets)
{
    QMutexLocker lock(&m_mutex);
    m_sheets = sheets;
    m_back = sheets;
    m_begun.wakeAll();
}

int PdfBackSheets::takeFront()
{
    QMutexLocker lock(&m_mutex);
    // Asked for the next one: the one taken before is painted.
    m_frontDone = m_front;
    if (m_stopped || m_front >= m_back)
        return -1;
    return m_front++;
}

int PdfBackSheets::takeBack()
{
    QMutexLocker lock(&m_mutex);
    if (m_stopped || m_back <= m_front)
        return -1;
    return --m_back;
}

void PdfBackSheets::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stopped = true;
    m_begun.wakeAll();
}

QByteArray PdfBackSheets::finish(int *sheets)
{
    {
        QMutexLocker lock(&m_mutex);
        while (!m_finished)
            m_done.wait(&m_mutex);
    }
    *sheets = m_failed ? -1 : m_painted;
    return m_failed ? QByteArray() : m_pdf;
}

void PdfBackSheets::run(const ReportDocument &document, const QString &title)
{
    const ReportLayout layout(document);
    // Told before the layout goes (freeing a long list's rows takes a while): the caller joins the
    // files meanwhile.
    struct Told {
        PdfBackSheets *self;
        ~Told()
        {
            QMutexLocker lock(&self->m_mutex);
            self->m_finished = true;
            self->m_done.wakeAll();
        }
    } told{this};
    {
        QMutexLocker lock(&m_mutex);
        while (m_sheets < 0 && !m_stopped)
            m_begun.wait(&m_mutex);
        // Sheets other than the caller's would be out of place among them: the caller paints all.
        if (m_stopped || layout.pageCount() != m_sheets)
            return;
    }
    const int first = takeBack();
    if (first < 0)
        return;
    QBuffer buffer(&m_pdf);
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        QPdfWriter writer(&buffer);
        prepare(writer, layout, title);
        bool started = false;
        painted = layout.paint(writer, [&]() {
            if (!started) {
                started = true;
                return first;
            }
            ++m_backDone;
            return takeBack();
        });
    }
    m_painted = m_backDone.load();
    m_failed = !painted;
}
