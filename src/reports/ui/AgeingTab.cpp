#include "AgeingTab.h"
#include "ReportPrinting.h"
#include "WorkerRead.h"
#include "common/ui/GridLook.h"
#include "data/HandOver.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "masterdata/ui/MasterGrid.h"
#include "reports/PrintFormat.h"
#include "reports/ReportTemplate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

AgeingTab::AgeingTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsAgeing"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    dtpAgeing_Date = new JalaliDateEdit(this);
    dtpAgeing_Date->setObjectName(QStringLiteral("dtpAgeing_Date"));
    dtpAgeing_Date->setToday();
    dtpAgeing_Date->setMinimumWidth(130);
    btnAgeing_Show = MasterGrid::button(this, "btnAgeing_Show", QStringLiteral("نمایش"));
    btnAgeing_Print = MasterGrid::button(this, "btnAgeing_Print", QStringLiteral("چاپ Կ"));
    auto *top = new QHBoxLayout;
    top->addWidget(MasterGrid::caption(this, QStringLiteral("بدهی ها تا تاریخ :")));
    top->addWidget(dtpAgeing_Date);
    top->addWidget(btnAgeing_Show);
    top->addWidget(btnAgeing_Print);
    top->addStretch(1);
    v->addLayout(top);

    sgAgeing = new QTableWidget(this);
    sgAgeing->setObjectName(QStringLiteral("sgAgeing"));
    sgAgeing->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgAgeing->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgAgeing->verticalHeader()->hide();
    ApplyGridLookTo(sgAgeing, false);
    sgAgeing->setSortingEnabled(false);
    v->addWidget(sgAgeing, 1);
    lblAgeing_State = new QLabel(this);
    lblAgeing_State->setObjectName(QStringLiteral("lblAgeing_State"));
    v->addWidget(lblAgeing_State);

    connect(btnAgeing_Show, &TvxButton::clicked, this, &AgeingTab::load);
    connect(btnAgeing_Print, &TvxButton::clicked, this, &AgeingTab::printClick);
    // A payment or sale elsewhere changes what is owed: read again now when shown, else when next shown.
    auto stale = [this] {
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

void AgeingTab::load()
{
    if (m_loading)
        return;
    m_loading = true;
    m_loadedOnce = true;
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
    m_loading = false;
    if (!error.isEmpty()) {
        lblAgeing_State->setText(error);
        emit loaded();
        return;
    }
    m_result = r;
    const QStringList captions = ArrearsAgeingStore::bucketCaptions(r.edges);
    QStringList headers = {QStringLiteral("کدملی مشتری"), QStringLiteral("نام مشتری"), QStringLiteral("تلفن همراه")};
    headers << captions << QStringLiteral("جمع");
    sgAgeing->clear();
    sgAgeing->setColumnCount(int(headers.size()));
    sgAgeing->setHorizontalHeaderLabels(headers);
    sgAgeing->setRowCount(int(r.rows.size()) + 1);
    auto put = [this](int row, const QStringList &cells, bool bold) {
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c >= 3)
                item->setTextAlignment(Qt::AlignCenter);
            if (bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            sgAgeing->setItem(row, c, item);
        }
    };
    auto cells = [](const ArrearsAgeingStore::Row &row, const QString &code, const QString &name) {
        QStringList t = {code, name, row.phone};
        for (int b = 0; b < ArrearsAgeingStore::BucketCount; ++b)
            t << PrintFormat::amount(row.buckets[b]);
        t << PrintFormat::amount(row.total);
        return t;
    };
    for (int i = 0; i < r.rows.size(); ++i)
        put(i, cells(r.rows.at(i), r.rows.at(i).customerCode, r.rows.at(i).customerName), false);
    put(int(r.rows.size()), cells(r.totals, QString(), QStringLiteral("جمع کل")), true);
    sgAgeing->resizeColumnsToContents();
    lblAgeing_State->setText(QStringLiteral("%1 مشتری بدهکار").arg(r.rows.size()));
    emit loaded();
}

void AgeingTab::printClick()
{
    if (m_loading || !m_shownDay.isValid())
        return;
    const ArrearsAgeingStore::Result r = m_result;
    const QDate day = m_shownDay;
    ReportPrinting::preview(this, ReportTemplate::reportBase(), ArrearsAgeingStore::page(),
                            [r, day](const QSqlDatabase &) { return ArrearsAgeingStore::pageData(r, day); });
}
