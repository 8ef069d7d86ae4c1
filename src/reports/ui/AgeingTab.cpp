/*
 * Shows what each customer owes, split into lateness buckets, as of a chosen day, plus a totals
 * line; it also prints that report and writes it to a spreadsheet. The report is read on a worker
 * through WorkerRead, and the answer arrives in showResult. That answer is kept in m_result, and
 * the day it was read for in m_shownDay. Print and export both work from these copies, not from
 * the date picker, so they always match the lines on screen. m_loading keeps reads from
 * overlapping, and m_loadedOnce holds the first read back until the tab is first shown.
 */
#include "AgeingTab.h"
#include "common/ui/RowTextModel.h"
#include "ReportPrinting.h"
#include "SpreadsheetHandOff.h"
#include "WorkerRead.h"
#include "data/BackgroundTask.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "reports/AgeingSpreadsheet.h"
#include "reports/SpreadsheetWriter.h"
#include "common/ui/GridLook.h"
#include "data/HandOver.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "lists/ui/MasterGrid.h"
#include "reports/PrintFormat.h"
#include "reports/ReportTemplate.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

AgeingTab::AgeingTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsAgeing"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    dtpAgeing_Date = new JalaliDateEdit(this);
    dtpAgeing_Date->setObjectName(QStringLiteral("dtpAgeing_Date"));
    // The date starts at today each time the tab is made; it is not remembered between sessions.
    dtpAgeing_Date->setToday();
    dtpAgeing_Date->setMinimumWidth(130);
    btnAgeing_Show = MasterGrid::button(this, "btnAgeing_Show", QStringLiteral("نمایش"));
    edtAgeing_Edges = new QLineEdit(this);
    edtAgeing_Edges->setObjectName(QStringLiteral("edtAgeing_Edges"));
    edtAgeing_Edges->setToolTip(QStringLiteral("سه عدد روز، صعودی و با ویرگول جدا، مانند 30,60,90"));
    // Digits and commas read left to right, as typed.
    edtAgeing_Edges->setLayoutDirection(Qt::LeftToRight);
    edtAgeing_Edges->setMaximumWidth(110);
    btnAgeing_Print = MasterGrid::button(this, "btnAgeing_Print", QStringLiteral("چاپ Կ"));
    btnAgeing_Excel = MasterGrid::button(this, "btnAgeing_Excel", QStringLiteral("ارسال به اکسل Қ "));
    btnAgeing_ExportCancel = MasterGrid::button(this, "btnAgeing_ExportCancel", QStringLiteral("انصراف"));
    pbAgeing_Export = new QProgressBar(this);
    pbAgeing_Export->setObjectName(QStringLiteral("pbAgeing_Export"));
    pbAgeing_Export->setRange(0, 100);
    pbAgeing_Export->setFixedWidth(160);
    pbAgeing_Export->hide();
    btnAgeing_ExportCancel->hide();
    auto *top = new QHBoxLayout;
    top->addWidget(MasterGrid::caption(this, QStringLiteral("بدهی ها تا تاریخ :")));
    top->addWidget(dtpAgeing_Date);
    top->addWidget(MasterGrid::caption(this, QStringLiteral("مرزهای تاخیر (روز) :")));
    top->addWidget(edtAgeing_Edges);
    top->addWidget(btnAgeing_Show);
    top->addWidget(btnAgeing_Print);
    top->addWidget(btnAgeing_Excel);
    top->addWidget(pbAgeing_Export);
    top->addWidget(btnAgeing_ExportCancel);
    top->addStretch(1);
    v->addLayout(top);

    sgAgeing = new QTableView(this);
    sgAgeing->setObjectName(QStringLiteral("sgAgeing"));
    m_lines = new RowTextModel(this);
    // Columns from index 3 on are the bucket columns and the total, which come after the three
    // customer columns.
    m_lines->setCenteredFrom(3);
    sgAgeing->setModel(m_lines);
    sgAgeing->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgAgeing->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgAgeing->verticalHeader()->hide();
    ApplyGridLookTo(sgAgeing, false);
    sgAgeing->setSortingEnabled(false);
    v->addWidget(sgAgeing, 1);
    lblAgeing_State = new QLabel(this);
    lblAgeing_State->setObjectName(QStringLiteral("lblAgeing_State"));
    v->addWidget(lblAgeing_State);

    // exportFinished passes this on to SpreadsheetHandOff, so replacing it changes how a written
    // file gets opened.
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    connect(btnAgeing_Show, &TvxButton::clicked, this, &AgeingTab::showClick);
    // Enter in the edges field acts the same as the Show button, including the check on the edges.
    connect(edtAgeing_Edges, &QLineEdit::returnPressed, this, &AgeingTab::showClick);
    connect(btnAgeing_Print, &TvxButton::clicked, this, &AgeingTab::printClick);
    connect(btnAgeing_Excel, &TvxButton::clicked, this, &AgeingTab::exportClick);
    connect(btnAgeing_ExportCancel, &TvxButton::clicked, this, &AgeingTab::cancelExport);
    // A payment or sale elsewhere changes what is owed: read again now when shown, else when next shown.
    auto stale = [this] {
        // If a read is already running, load returns at once without setting m_loadedOnce. The
        // change is then picked up at the next show rather than lost.
        m_loadedOnce = false;
        if (isVisible())
            load();
    };
    connect(&HandOver::instance(), &HandOver::installmentPaid, this, stale);
    connect(&HandOver::instance(), &HandOver::invoicesChanged, this, stale);
}

void AgeingTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Read when first shown, not when the reports screen is made.
    if (!m_loadedOnce)
        load();
}

QString AgeingTab::badEdgesMessage()
{
    return QStringLiteral("مرزهای تاخیر باید سه عدد صحیح مثبت روز باشند که هر یک از قبلی بزرگتر است، "
                          "با ویرگول جدا، مانند 30,60,90.");
}

void AgeingTab::showEdges(const QList<int> &edges)
{
    QStringList parts;
    for (int d : edges)
        parts << QString::number(d);
    edtAgeing_Edges->setText(parts.join(QLatin1Char(',')));
}

void AgeingTab::showClick()
{
    // A click during a read is dropped whole, and the typed edges are not saved either.
    if (m_loading)
        return;
    // Nothing typed (the report never read): the stored edges stand.
    if (edtAgeing_Edges->text().trimmed().isEmpty()) {
        load();
        return;
    }
    // An empty list is the sign of bad input. For example, "30,60,90" passes, while "60,30,90" or
    // "30,60" would give an empty list.
    const QList<int> edges = ArrearsAgeingStore::parseEdges(edtAgeing_Edges->text());
    if (edges.isEmpty()) {
        TvxMessageBox::warn(this, badEdgesMessage());
        edtAgeing_Edges->setFocus();
        return;
    }
    // The option is written only when the edges differ from the shown report's. Before the first
    // read m_result.edges is empty, so any valid edges are written.
    if (edges != m_result.edges) {
        try {
            // One option row: its own short transaction, before the report is read with it.
            ArrearsAgeingStore(TDM::instance().db()).setEdges(edges);
        } catch (const DbError &e) {
            TvxMessageBox::warn(this, e.userMessage());
            return;
        }
    }
    // load passes only the day; the edges saved just above reach the report only through the
    // store.
    load();
}

void AgeingTab::load()
{
    if (m_loading)
        return;
    // m_loadedOnce is set here, at the start rather than on success, so a failed read is not tried
    // again on every show.
    m_loading = true;
    m_loadedOnce = true;
    // The day is taken now, so changing the picker during the read does not change which day the
    // answer is labelled with.
    const QDate day = dtpAgeing_Date->date();
    lblAgeing_State->setText(QStringLiteral("در حال محاسبه …"));
    WorkerRead::start<ArrearsAgeingStore::Result>(
        this, [day](const QSqlDatabase &db) { return ArrearsAgeingStore(db).byCustomer(day); },
        [this, day](const ArrearsAgeingStore::Result &r, const QString &error) {
            m_shownDay = day;
            showResult(r, error);
        });
}

void AgeingTab::showResult(const ArrearsAgeingStore::Result &r, const QString &error)
{
    // m_loading is cleared before the error check, so a failed read still allows the next one;
    // loaded is emitted on both paths.
    m_loading = false;
    // On error the grid and m_result keep the previous report.
    if (!error.isEmpty()) {
        lblAgeing_State->setText(error);
        emit loaded();
        return;
    }
    m_result = r;
    // The field is rewritten with the edges the report actually used, which replaces whatever was
    // typed.
    showEdges(r.edges);
    const QStringList captions = ArrearsAgeingStore::bucketCaptions(r.edges);
    QStringList headers = {QStringLiteral("کدملی مشتری"), QStringLiteral("نام مشتری"), QStringLiteral("تلفن همراه")};
    // The header has three customer columns, then one per bucket caption, then the total.
    headers << captions << QStringLiteral("جمع");
    // Texts are made only for the lines shown: a shop with many customers in arrears does not
    // wait for every line to be formatted.
    const int count = int(r.rows.size());
    // The model gets one row more than there are customers. With 5 customers, rows 0 to 4 are
    // customers and row 5 is the totals line made below.
    m_lines->reset(headers, count + 1, [this, count](int row) {
        if (row < count)
            return AgeingSpreadsheet::cells(m_result.rows.at(row));
        // The totals are copied so the caption can go in the name cell without changing m_result.
        ArrearsAgeingStore::Row totals = m_result.totals;
        totals.customerName = AgeingSpreadsheet::totalsCaption();
        return AgeingSpreadsheet::cells(totals);
    });
    m_lines->setBoldRow(count);
    sgAgeing->resizeColumnsToContents();
    // The count is of customers only; the totals line is not counted.
    lblAgeing_State->setText(QStringLiteral("%1 مشتری بدهکار").arg(r.rows.size()));
    emit loaded();
}

void AgeingTab::printClick()
{
    // Nothing is printed while a read is running or before any read has answered.
    if (m_loading || !m_shownDay.isValid())
        return;
    // Copies are taken because the data maker runs on a worker and must not touch this widget.
    const ArrearsAgeingStore::Result r = m_result;
    const QDate day = m_shownDay;
    ReportPrinting::preview(this, ReportTemplate::reportBase(), ArrearsAgeingStore::page(),
                            [r, day](const QSqlDatabase &) { return ArrearsAgeingStore::pageData(r, day); });
}

void AgeingTab::exportClick()
{
    // Only one export runs at a time, and only from a report that has been shown.
    if (exporting() || m_loading || !m_shownDay.isValid())
        return;
    // The task is made once and reused, so its signals are connected only once and finished is
    // never delivered twice.
    if (!m_export) {
        m_export = new BackgroundTask({}, this);
        connect(m_export, &BackgroundTask::progressChanged, pbAgeing_Export, &QProgressBar::setValue);
        connect(m_export, &BackgroundTask::finished, this, &AgeingTab::exportFinished);
    }
    // The report as the screen shows it, so that the file's totals are the ones in sight.
    const ArrearsAgeingStore::Result report = m_result;
    // The path is chosen on this thread and kept in m_exportPath so exportFinished can offer that
    // file.
    const QString path = SpreadsheetWriter::exportPath();
    m_export->setWork([report, path](const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled,
                                     QString *error) {
        // The Result enum goes through BackgroundTask as an int; exportFinished casts it back.
        return int(AgeingSpreadsheet::write(report, path, progress, cancelled, error));
    });
    m_exportPath = path;
    setExporting(true);
    m_export->start();
}

bool AgeingTab::exporting() const { return m_export && m_export->isRunning(); }

void AgeingTab::cancelExport()
{
    if (m_export)
        m_export->cancel();
}

void AgeingTab::setExporting(bool running)
{
    // The bar goes back to zero both when an export starts and when it ends, so a new export never
    // shows the last one's progress.
    pbAgeing_Export->setValue(0);
    pbAgeing_Export->setVisible(running);
    btnAgeing_ExportCancel->setVisible(running);
    btnAgeing_Excel->setEnabled(!running);
}

void AgeingTab::exportFinished(int result, const QString &error)
{
    setExporting(false);
    switch (AgeingSpreadsheet::Result(result)) {
    case AgeingSpreadsheet::Result::Written:
        SpreadsheetHandOff::offer(this, m_exportPath, openUrl);
        break;
    case AgeingSpreadsheet::Result::Cancelled:
        break;
    case AgeingSpreadsheet::Result::Failed:
        TvxMessageBox::warn(this, error);
        break;
    }
}
