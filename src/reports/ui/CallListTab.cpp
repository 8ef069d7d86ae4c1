/*
 * Lists the customers to call today, with their lateness and their last call, and records the
 * outcome of a call for the chosen customer. The list is read on a worker through WorkerRead, and
 * the answer arrives in showEntries. The rows are kept in m_entries, which feeds the grid cells
 * and is also where recordClick finds the customer for a grid row. A recorded outcome is written
 * on the spot with the main connection and then the list is read again. m_loading and m_loadedOnce
 * follow the same pattern as the ageing tab: reads never overlap, and the first read waits for the
 * tab to be shown.
 */
#include "CallListTab.h"
#include "WorkerRead.h"
#include "common/ui/GridLook.h"
#include "common/ui/RowTextModel.h"
#include "data/HandOver.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "lists/ui/MasterGrid.h"
#include "reports/PrintFormat.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// These come in the same order as the Column enum and as cellsOf's cells: nine titles, matching
// ColumnCount.
const QStringList kHeaders = {QStringLiteral("کدملی مشتری"), QStringLiteral("نام مشتری"),
                              QStringLiteral("تلفن ها"), QStringLiteral("تلفن ضامن ها"),
                              QStringLiteral("قدیمی ترین سررسید"), QStringLiteral("روز دیرکرد"),
                              QStringLiteral("مبلغ معوق"), QStringLiteral("سررسید نزدیک"),
                              QStringLiteral("آخرین تماس")};
} // namespace

CallListTab::CallListTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsCallList"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    btnCall_Refresh = MasterGrid::button(this, "btnCall_Refresh", QStringLiteral("بازخوانی"));
    v->addLayout(MasterGrid::buttonRow({btnCall_Refresh}));

    sgCallList = new QTableView(this);
    sgCallList->setObjectName(QStringLiteral("sgCallList"));
    m_lines = new RowTextModel(this);
    // The grid shows its titles with no rows until the first read answers.
    m_lines->reset(kHeaders, 0, {});
    sgCallList->setModel(m_lines);
    sgCallList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCallList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single selection because an outcome is recorded for one customer at a time.
    sgCallList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgCallList->verticalHeader()->hide();
    ApplyGridLookTo(sgCallList, false);
    sgCallList->setSortingEnabled(false);
    v->addWidget(sgCallList, 1);

    cbbCall_Outcome = new QComboBox(this);
    cbbCall_Outcome->setObjectName(QStringLiteral("cbbCall_Outcome"));
    cbbCall_Outcome->addItems(CallListStore::outcomes());
    cbbCall_Outcome->setMinimumWidth(140);
    dtpCall_Promise = new JalaliDateEdit(this);
    dtpCall_Promise->setObjectName(QStringLiteral("dtpCall_Promise"));
    // The promise date defaults to a week after the day the tab was made, not after the day the
    // call is recorded.
    dtpCall_Promise->setDate(QDate::currentDate().addDays(7));
    dtpCall_Promise->setMinimumWidth(130);
    edtCall_Note = new QLineEdit(this);
    edtCall_Note->setObjectName(QStringLiteral("edtCall_Note"));
    edtCall_Note->setMaxLength(250);
    btnCall_Record = MasterGrid::button(this, "btnCall_Record", QStringLiteral("ثبت نتیجه تماس"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(MasterGrid::caption(this, QStringLiteral("نتیجه :")));
    bottom->addWidget(cbbCall_Outcome);
    bottom->addWidget(MasterGrid::caption(this, QStringLiteral("قول پرداخت تا :")));
    bottom->addWidget(dtpCall_Promise);
    bottom->addWidget(MasterGrid::caption(this, QStringLiteral("یادداشت :")));
    bottom->addWidget(edtCall_Note, 1);
    bottom->addWidget(btnCall_Record);
    v->addLayout(bottom);
    lblCall_State = new QLabel(this);
    lblCall_State->setObjectName(QStringLiteral("lblCall_State"));
    v->addWidget(lblCall_State);

    // The promise date is editable only when the outcome is Promised, but recordClick passes the
    // date for every outcome.
    auto promiseShown = [this] { dtpCall_Promise->setEnabled(cbbCall_Outcome->currentText() == CallListStore::Promised); };
    connect(cbbCall_Outcome, &QComboBox::currentIndexChanged, this, promiseShown);
    // This is run once so the first listed outcome sets the starting state.
    promiseShown();
    // Refresh ignores m_loadedOnce, and load's own guard drops clicks made during a read.
    connect(btnCall_Refresh, &TvxButton::clicked, this, &CallListTab::load);
    connect(btnCall_Record, &TvxButton::clicked, this, &CallListTab::recordClick);
    // A payment or sale elsewhere changes what is owed: read again now when shown, else when next shown.
    auto stale = [this] {
        m_loadedOnce = false;
        if (isVisible())
            load();
    };
    connect(&HandOver::instance(), &HandOver::installmentPaid, this, stale);
    connect(&HandOver::instance(), &HandOver::invoicesChanged, this, stale);
}

void CallListTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loadedOnce)
        load();
}

void CallListTab::load()
{
    if (m_loading)
        return;
    m_loading = true;
    m_loadedOnce = true;
    lblCall_State->setText(QStringLiteral("در حال خواندن …"));
    // Today is taken on this thread when the read starts, so a read that crosses midnight lists
    // the earlier day.
    const QDate today = QDate::currentDate();
    WorkerRead::start<QList<CallListStore::Entry>>(
        this, [today](const QSqlDatabase &db) { return CallListStore(db).forDay(today); },
        [this](const QList<CallListStore::Entry> &e, const QString &error) { showEntries(e, error); });
}

void CallListTab::showEntries(const QList<CallListStore::Entry> &entries, const QString &error)
{
    // m_loading is cleared before the error check so a failed read still allows the next one.
    m_loading = false;
    if (!error.isEmpty()) {
        lblCall_State->setText(error);
        emit loaded();
        return;
    }
    // m_entries is stored before the model reset because the cell function reads the member, not
    // the argument.
    m_entries = entries;
    // Texts are made only for the lines shown.
    m_lines->reset(kHeaders, int(entries.size()), [this](int row) { return cellsOf(m_entries.at(row)); });
    sgCallList->resizeColumnsToContents();
    // The first row is made current so that Record has a target without a click.
    if (!entries.isEmpty())
        sgCallList->setCurrentIndex(m_lines->index(0, 0));
    lblCall_State->setText(QStringLiteral("%1 مشتری برای تماس").arg(entries.size()));
    emit loaded();
}

QStringList CallListTab::cellsOf(const CallListStore::Entry &e) const
{
    // With outcome O, call date D and promise date P, the cell reads "O (D) تا P"; an empty date
    // drops its part.
    QString last = e.lastOutcome;
    if (!e.lastCallDate.isEmpty())
        last += QStringLiteral(" (") + e.lastCallDate + QLatin1Char(')');
    if (!e.promiseDate.isEmpty())
        last += QStringLiteral(" تا ") + e.promiseDate;
    return {e.customerCode,
            e.customerName,
            e.phones.join(QStringLiteral(" / ")),
            e.guarantorPhones.join(QStringLiteral(" / ")),
            e.oldestDue,
            QString::number(e.daysLate),
            PrintFormat::amount(e.amountLate),
            e.amountDueSoon ? PrintFormat::amount(e.amountDueSoon) : QString(),
            last};
}

void CallListTab::recordClick()
{
    const QModelIndexList chosen = sgCallList->selectionModel()->selectedRows();
    // The selected row is used if there is one, else the current row. With neither, the row is -1
    // and the check below refuses it.
    const int row = chosen.isEmpty() ? sgCallList->currentIndex().row() : chosen.first().row();
    // The upper bound also holds if the model and m_entries ever differ in size.
    if (row < 0 || row >= m_entries.size()) {
        TvxMessageBox::warn(this, QStringLiteral("ابتدا مشتری را از فهرست انتخاب نمایید."));
        return;
    }
    QString refusal;
    try {
        // The user id is recorded unless it is blank, in which case the user name is used.
        const QString user = Session::current().userId.trimmed().isEmpty() ? Session::current().userName : Session::current().userId;
        // record returns refusal text, which is empty when the call was stored; a DbError's
        // message takes the same path below.
        refusal = CallListStore(TDM::instance().db())
                      .record(m_entries.at(row).customerCode, cbbCall_Outcome->currentText(), dtpCall_Promise->date(),
                              edtCall_Note->text(), user, QDate::currentDate(), QTime::currentTime());
    } catch (const DbError &e) {
        refusal = e.userMessage();
    }
    if (!refusal.isEmpty()) {
        TvxMessageBox::warn(this, refusal);
        return;
    }
    // Only the note is cleared after a successful record; the outcome and the promise date stay
    // for the next call.
    edtCall_Note->clear();
    // The list is read again so the recorded call shows up in the last-call column and in the
    // order.
    load();
}
