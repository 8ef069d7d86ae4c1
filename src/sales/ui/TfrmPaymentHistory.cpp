/*
 * Shows one invoice's payment records in a read-only grid where a single row can be selected, with
 * a reason box and buttons to reverse a payment, reprint a receipt and close. showFor runs the
 * dialog modally and then reports through reversed() whether any reversal was stored. reload fills
 * m_records from PaymentLedger and rebuilds the grid from it row for row, so a grid row index is
 * also an index into m_records. chosenReceipt relies on that to turn the current row into a
 * receipt number for both reverseClick and printReceiptClick, and after a reversal attempt the
 * grid is reloaded.
 */
#include "TfrmPaymentHistory.h"
#include "common/ui/AppLook.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridLook.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "reports/ReceiptPrint.h"
#include "reports/ui/ReportPrinting.h"
#include "sales/InvoiceListStore.h"
#include "shell/Session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Title and button text shared by every warning box in this file.
const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم");
} // namespace

bool TfrmPaymentHistory::showFor(QWidget *owner, qint64 invoiceNo)
{
    // The dialog lives on the stack: exec() blocks until it closes, and its m_reversed is read
    // before the dialog is destroyed.
    TfrmPaymentHistory dialog(invoiceNo, owner);
    dialog.exec();
    return dialog.reversed();
}

TfrmPaymentHistory::TfrmPaymentHistory(qint64 invoiceNo, QWidget *parent) : TvxDialog(parent), m_invoiceNo(invoiceNo)
{
    setObjectName(QStringLiteral("frmPaymentHistory"));
    setTitle(QStringLiteral("سوابق پرداخت فاکتور %1").arg(invoiceNo));
    setModal(true);
    auto *outer = new QVBoxLayout(body());
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(8);

    // ColumnCount from the Column enum sets the width of the grid, so the nine header labels below
    // must stay in the enum's order.
    sgPayments = new QTableWidget(0, ColumnCount, body());
    sgPayments->setObjectName(QStringLiteral("sgPayments"));
    sgPayments->setHorizontalHeaderLabels({QStringLiteral("شماره رسید"), QStringLiteral("نوع"), QStringLiteral("تاریخ"),
                                           QStringLiteral("ساعت"), QStringLiteral("مبلغ"), QStringLiteral("نحوه پرداخت"),
                                           QStringLiteral("کدرهگیری"), QStringLiteral("کاربر"), QStringLiteral("وضعیت")});
    sgPayments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPayments->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgPayments->setSelectionMode(QAbstractItemView::SingleSelection);
    sgPayments->verticalHeader()->hide();
    sgPayments->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sgPayments->setMinimumHeight(200);
    ApplyGridLookTo(sgPayments, false);
    sgPayments->setSortingEnabled(false); // by receipt number, as the records were made
    outer->addWidget(sgPayments, 1);

    auto *reasonRow = new QHBoxLayout;
    reasonRow->addWidget(new QLabel(QStringLiteral("علت برگشت :"), body()));
    edtReason = new QLineEdit(body());
    edtReason->setObjectName(QStringLiteral("edtReason"));
    edtReason->setMaxLength(250);
    reasonRow->addWidget(edtReason, 1);
    outer->addLayout(reasonRow);

    auto *buttons = new QHBoxLayout;
    btnReverse = TvxButton::filled(body(), "btnReverse", QStringLiteral("برگشت پرداخت"), AppLook::TitleRed);
    btnPrintReceipt = TvxButton::filled(body(), "btnPrintReceipt", QStringLiteral("چاپ رسید"), AppLook::Blue);
    btnClose = TvxButton::filled(body(), "btnClose", QStringLiteral("بستن"), AppLook::TextGrey);
    // Each button gets at least 110 pixels of width, or keeps a larger minimum it already has.
    for (TvxButton *b : {btnReverse, btnPrintReceipt, btnClose})
        b->setMinimumWidth(qMax(110, b->minimumWidth()));
    buttons->addWidget(btnReverse);
    buttons->addWidget(btnPrintReceipt);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    outer->addLayout(buttons);
    connect(btnReverse, &TvxButton::clicked, this, &TfrmPaymentHistory::reverseClick);
    connect(btnPrintReceipt, &TvxButton::clicked, this, &TfrmPaymentHistory::printReceiptClick);
    connect(btnClose, &TvxButton::clicked, this, &QDialog::accept);
    // Users who may only look see the records and print receipts.
    btnReverse->setEnabled(Session::current().may(UserRight::ReversePayment));
    // The reason box follows the same right, since only a reversal reads it.
    edtReason->setEnabled(Session::current().may(UserRight::ReversePayment));
    setMinimumWidth(760);
    // Filled at once so the dialog opens with the records already shown.
    reload();
}

void TfrmPaymentHistory::reload()
{
    try {
        // On a DbError both m_records and the grid keep what they held, so a failed reload after a
        // reversal still shows the previous rows.
        m_records = PaymentLedger(TDM::instance().db()).payments(m_invoiceNo);
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    // The row count is set to the record count before filling, which drops leftover rows from an
    // earlier load; every cell then gets a fresh item.
    sgPayments->setRowCount(int(m_records.size()));
    for (int i = 0; i < m_records.size(); ++i) {
        const PaymentRecord &p = m_records.at(i);
        QString state;
        // The state cell stays empty for a record that was not reversed and does not reverse
        // another; when both numbers are positive, reversedBy wins.
        if (p.reversedBy > 0)
            state = QStringLiteral("برگشت خورده با رسید %1").arg(p.reversedBy);
        else if (p.reverses > 0)
            state = QStringLiteral("برگشت رسید %1").arg(p.reverses);
        const QStringList cells = {QString::number(p.receiptNo), PaymentLedger::kindText(p.kind), p.date, p.time,
                                   InvoiceListStore::amountText(QVariant(p.amount)), p.payMode, p.trackingCode, p.user, state};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(Qt::AlignCenter);
            sgPayments->setItem(i, c, item);
        }
    }
    // The last row as loaded starts selected, so Reverse and Print act on it unless the user picks
    // another.
    if (!m_records.isEmpty())
        sgPayments->selectRow(int(m_records.size()) - 1);
}

qint64 TfrmPaymentHistory::chosenReceipt()
{
    const int row = sgPayments->currentRow();
    // currentRow is -1 when nothing is current; callers treat any result of 0 or less as nothing
    // chosen.
    if (row < 0 || row >= m_records.size()) {
        TvxMessageBox::tell(this, kWarning, maWarning, QStringLiteral("ابتدا یک رسید را از فهرست انتخاب نمایید."), kGotIt);
        return 0;
    }
    return m_records.at(row).receiptNo;
}

void TfrmPaymentHistory::reverseClick()
{
    // The checks run in order (a chosen receipt, then a reason, then the user's confirmation), and
    // nothing reaches the ledger until all three pass.
    const qint64 no = chosenReceipt();
    if (no <= 0)
        return;
    // The reason needs some non-blank text; focus moves to the box so the user can type it at
    // once.
    if (edtReason->text().trimmed().isEmpty()) {
        TvxMessageBox::tell(this, kWarning, maWarning, QStringLiteral("علت برگشت پرداخت را بنویسید."), kGotIt);
        edtReason->setFocus();
        return;
    }
    if (!TvxMessageBox::ask(this, QStringLiteral("برگشت پرداخت"), maConfirm,
                            QStringLiteral("پرداخت رسید شماره %1 برگشت داده شود؟ اقساط آن دوباره پرداخت نشده می شوند.").arg(no),
                            QStringLiteral("بله"), QStringLiteral("خیر")))
        return;
    try {
        // The user recorded with the reversal is the session's userId, or its userName when userId
        // is blank.
        const QString user = Session::current().userId.trimmed().isEmpty() ? Session::current().userName : Session::current().userId;
        const PaymentOutcome out = PaymentLedger(TDM::instance().db())
                                       .reverse(no, edtReason->text(), user, Session::current().role, QDate::currentDate(),
                                                QTime::currentTime());
        // A refusal from the ledger is not an error: its text is shown and the grid is not
        // reloaded, since nothing was stored.
        if (!out.stored()) {
            TvxMessageBox::tell(this, kWarning, maWarning, out.refusal, kGotIt);
            return;
        }
        // Set only after the ledger stored the reversal; showFor returns it to the caller.
        m_reversed = true;
        edtReason->clear();
        // Announces the change through HandOver's installmentPaid signal.
        emit HandOver::instance().installmentPaid();
    } catch (const DbError &e) {
        ShowDbError(this, e);
    }
    // Reached after a stored reversal and after a DbError, so the grid shows what the database now
    // holds.
    reload();
}

void TfrmPaymentHistory::printReceiptClick()
{
    const qint64 no = chosenReceipt();
    if (no <= 0)
        return;
    // The loader captures the receipt number by value and receives the connection to read the
    // receipt from.
    ReportPrinting::preview(this, ReceiptPrint::base(), ReceiptPrint::page(),
                            [no](const QSqlDatabase &db) { return ReceiptPrint::load(db, no); });
}
