/*
 * Shows today's figures as five clickable buttons and two labels, reading them off the GUI thread
 * through WorkerRead::start, which runs TodaysDeskStore::figures(today) and hands the result or an
 * error to showFigures. Two flags coordinate the reads. m_stale starts true and is set again by
 * HandOver's payment and invoice signals; showEvent reads when it is set. m_loading lets only one
 * read run at a time. Each button emits openList with a List value, and loaded is emitted after
 * every result, whether it is figures or an error.
 */
#include "TodaysDeskPanel.h"
#include "common/Palette.h"
#include "common/ui/AppLook.h"
#include "data/HandOver.h"
#include "reports/PrintFormat.h"
#include "reports/ui/WorkerRead.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Formats one count with its unit and a money amount. For example, a count of 3 with an amount of
// 1500000 gives "3 <unit>، <PrintFormat::amount(1500000)> ریال".
QString countAndAmount(qint64 count, const QString &unit, qint64 amount)
{
    return QStringLiteral("%1 %2، %3 ریال").arg(count).arg(unit, PrintFormat::amount(amount));
}
} // namespace

TodaysDeskPanel::TodaysDeskPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlDesk"));
    setStyleSheet(Palette::sheet(QStringLiteral("#pnlDesk { background: rgba(255, 255, 255, 235); border: 1px solid @PanelBorder; }"
                                 "#pnlDesk QPushButton { text-align: right; padding: 6px 10px; border: 1px solid @PanelBorder;"
                                 " background: white; }"
                                 "#pnlDesk QPushButton:hover { background: @AccentWash; }")));
    auto *g = new QGridLayout(this);
    g->setContentsMargins(14, 10, 14, 10);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(6);
    lblDesk_Title = new QLabel(QStringLiteral("میز امروز"), this);
    lblDesk_Title->setObjectName(QStringLiteral("lblDesk_Title"));
    lblDesk_Title->setFont(AppLook::font(16, true));
    g->addWidget(lblDesk_Title, 0, 0, 1, 2);
    // Buttons start with a "…" placeholder until the first successful showFigures replaces it.
    auto button = [this](const char *name) {
        auto *b = new QPushButton(QStringLiteral("…"), this);
        b->setObjectName(QLatin1String(name));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumWidth(240);
        return b;
    };
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        return l;
    };
    btnDesk_DueToday = button("btnDesk_DueToday");
    btnDesk_DueWeek = button("btnDesk_DueWeek");
    btnDesk_Late = button("btnDesk_Late");
    btnDesk_Calls = button("btnDesk_Calls");
    btnDesk_Paid = button("btnDesk_Paid");
    lblDesk_Buckets = label("lblDesk_Buckets");
    lblDesk_PaidModes = label("lblDesk_PaidModes");
    g->addWidget(btnDesk_DueToday, 1, 0);
    g->addWidget(btnDesk_DueWeek, 1, 1);
    g->addWidget(btnDesk_Late, 2, 0);
    g->addWidget(lblDesk_Buckets, 2, 1);
    g->addWidget(btnDesk_Paid, 3, 0);
    g->addWidget(lblDesk_PaidModes, 3, 1);
    g->addWidget(btnDesk_Calls, 4, 0);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);

    // DueToday and Paid both open the Arrears list, and DueWeek and Late both open Ageing, so
    // these four buttons lead to only two lists.
    connect(btnDesk_DueToday, &QPushButton::clicked, this, [this] { emit openList(List::Arrears); });
    connect(btnDesk_DueWeek, &QPushButton::clicked, this, [this] { emit openList(List::Ageing); });
    connect(btnDesk_Late, &QPushButton::clicked, this, [this] { emit openList(List::Ageing); });
    connect(btnDesk_Paid, &QPushButton::clicked, this, [this] { emit openList(List::Arrears); });
    connect(btnDesk_Calls, &QPushButton::clicked, this, [this] { emit openList(List::Calls); });
    // A payment or a sale changes the figures: read again now when shown, else when next shown.
    auto stale = [this] {
        m_stale = true;
        if (isVisible())
            load();
    };
    connect(&HandOver::instance(), &HandOver::installmentPaid, this, stale);
    connect(&HandOver::instance(), &HandOver::invoicesChanged, this, stale);
}

void TodaysDeskPanel::showEvent(QShowEvent *event)
{
    // The base handler runs first. The read is then started only when a change or the initial
    // state marked the figures stale.
    QFrame::showEvent(event);
    if (m_stale)
        load();
}

void TodaysDeskPanel::load()
{
    // load() clears m_stale only when a read actually starts. m_loading stays true until
    // showFigures runs on either outcome.
    if (m_loading)
        return;
    m_loading = true;
    m_stale = false;
    // The date is taken here and captured by value, so the worker queries with this day even if
    // midnight passes while it runs.
    const QDate today = QDate::currentDate();
    WorkerRead::start<TodaysDeskStore::Figures>(
        this, [today](const QSqlDatabase &db) { return TodaysDeskStore(db).figures(today); },
        [this](const TodaysDeskStore::Figures &f, const QString &error) { showFigures(f, error); });
}

void TodaysDeskPanel::showFigures(const TodaysDeskStore::Figures &f, const QString &error)
{
    m_loading = false;
    // On error only the bucket label shows the message. The buttons keep their earlier text and
    // m_figures keeps the earlier figures. m_loading is still cleared so a later load can run.
    if (!error.isEmpty()) {
        lblDesk_Buckets->setText(error);
        emit loaded();
        return;
    }
    m_figures = f;
    btnDesk_DueToday->setText(QStringLiteral("سررسید امروز: ") + countAndAmount(f.dueToday.rows, QStringLiteral("قسط"), f.dueToday.amount));
    btnDesk_DueWeek->setText(QStringLiteral("سررسید این هفته: ") +
                             countAndAmount(f.dueThisWeek.rows, QStringLiteral("قسط"), f.dueThisWeek.amount));
    btnDesk_Late->setText(QStringLiteral("معوق: ") + countAndAmount(f.late.rows, QStringLiteral("قسط"), f.late.amount));
    // The store's bucket edges are used only when exactly three are given; otherwise the captions
    // come from 30, 60 and 90.
    const QStringList captions = ArrearsAgeingStore::bucketCaptions(f.edges.size() == 3 ? f.edges : QList<int>{30, 60, 90});
    QStringList buckets;
    // The loop starts at 1, so bucket 0 is not listed and each remaining bucket gets one line of
    // caption and amount.
    for (int b = 1; b < ArrearsAgeingStore::BucketCount; ++b)
        buckets << captions.at(b) + QStringLiteral(": ") + PrintFormat::amount(f.lateBuckets[b]);
    lblDesk_Buckets->setText(buckets.join(QLatin1Char('\n')));
    btnDesk_Paid->setText(QStringLiteral("دریافتی امروز: ") + countAndAmount(f.paymentsToday, QStringLiteral("پرداخت"), f.paidToday));
    QStringList modes;
    // There is one entry per PaidBy in the order the store returned them; an empty list leaves the
    // label blank.
    for (const TodaysDeskStore::PaidBy &p : f.paidByMode)
        modes << p.payMode + QStringLiteral(": ") + PrintFormat::amount(p.amount);
    lblDesk_PaidModes->setText(modes.join(QStringLiteral("  |  ")));
    btnDesk_Calls->setText(QStringLiteral("تماس های امروز: %1 مشتری").arg(f.toCall));
    emit loaded();
}
