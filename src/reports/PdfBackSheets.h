#pragma once
#include "ReportDocument.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class QPdfWriter;
class QThread;
class ReportLayout;

// A long document's PDF written by two threads: most of its time is Qt's PDF writer putting the
// sheets' glyphs one by one into the file, on one thread per writer. A thread of this class lays
// out a copy of the document of its own (a layout is used on the thread that made it) and paints
// sheets from the last one backwards into a PDF of its own, while the caller paints from the
// first one forwards; they stop where they meet, and the two files are joined (PdfJoin).
//
// The caller's side: begin() once its layout is done, then takeFront() before each sheet until
// it gives -1, then finish().
class PdfBackSheets
{
public:
    // Starts laying `document` out on a thread of its own; `title` names its PDF.
    PdfBackSheets(const ReportDocument &document, const QString &title);
    // Stops the thread after its sheet under way and waits for it.
    ~PdfBackSheets();
    PdfBackSheets(const PdfBackSheets &) = delete;
    PdfBackSheets &operator=(const PdfBackSheets &) = delete;

    // Whether a document's sheets are worth the second thread: enough of them, and a second core.
    static bool worthIt(int sheets);
    static bool worthIt(const ReportDocument &document);
    // Sets a PDF writer up as the program's PDFs are: both sides' writers alike.
    static void prepare(QPdfWriter &writer, const ReportLayout &layout, const QString &title);

    // The caller's layout holds `sheets` sheets; from now on both sides take them.
    void begin(int sheets);
    // The next sheet for the caller, from the first on; -1 once the two sides have met.
    int takeFront();
    // Sheets painted so far by both sides.
    int sheetsDone() const { return m_frontDone.load() + m_backDone.load(); }
    // Leaves the remaining sheets untaken (a cancel).
    void stop();
    // Waits for the thread's sheets. Its PDF, holding *sheets sheets from the last one backwards; empty
    // with *sheets 0 when it painted none (the caller painted every sheet) and with -1 when it failed.
    QByteArray finish(int *sheets);

private:
    void run(const ReportDocument &document, const QString &title);
    int takeBack();

    QMutex m_mutex;
    QWaitCondition m_begun;
    int m_sheets = -1; // the caller's count, once begun
    int m_front = 0;   // the caller's next sheet
    int m_back = 0;    // this side's last sheet taken (the sheets from m_back on are this side's)
    bool m_stopped = false;
    QWaitCondition m_done;
    bool m_finished = false; // its PDF is complete (or it painted none)
    std::atomic<int> m_frontDone{0};
    std::atomic<int> m_backDone{0};
    QByteArray m_pdf;
    int m_painted = 0;
    bool m_failed = false;
    std::unique_ptr<QThread> m_thread;
};
