/*
 * The payment dialog's code. payNext reads the invoice's account as of today through PaymentLedger
 * and runs the dialog modally, returning whether a payment was stored. The constructor builds the
 * read-only account panel, the grid of open rows, the entry panel and the buttons, then fills them
 * from m_account through showAccount. Changing the pay date calls reload, which reads the account
 * again for that date and redraws it; editing the amount only recomputes the allocation column and
 * label. payedClick and payoffClick check and confirm first, then build a PaymentRequest and pass
 * the ledger's outcome to finish, which either reports a refusal or records the receipt and
 * closes.
 */
#include "TfrmPayed.h"
#include "common/Palette.h"
#include "common/AmountInput.h"
#include "common/JalaliDate.h"
#include "common/ui/AmountFieldFormat.h"
#include "common/ui/AppLook.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/GridLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/ReadingOrderNavigator.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "reports/ReceiptPrint.h"
#include "reports/ui/ReportPrinting.h"
#include "sales/FormulaError.h"
#include "sales/InstallmentPayment.h"
#include "sales/InvoiceListStore.h"
#include "sales/ui/TfrmPaymentHistory.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم");

// Formats an amount the way the invoice list does, by wrapping it in a QVariant for
// InvoiceListStore::amountText.
QString amount(qint64 v) { return InvoiceListStore::amountText(QVariant(v)); }

// The name stored with a payment: the session's user id when it has non-blank text, otherwise the
// user name; both are trimmed.
QString userName()
{
    return Session::current().userId.trimmed().isEmpty() ? Session::current().userName.trimmed() : Session::current().userId.trimmed();
}
} // namespace

bool TfrmPayed::payNext(QWidget *owner, const QString &SelectedInvoiceNo, const QString &SelectedCustomerCode)
{
    bool ok = false;
    // When the text does not parse, ok stays false, no lookup is made, and the empty account below
    // leads to the ledger's message.
    const qint64 invoiceNo = SelectedInvoiceNo.trimmed().toLongLong(&ok);
    std::optional<InvoiceAccount> account;
    if (ok) {
        try {
            // The account is read as of today; inside the dialog it is read again for whatever pay
            // date the user picks.
            account = PaymentLedger(TDM::instance().db())
                          .account(invoiceNo, SelectedCustomerCode.trimmed(), QDate::currentDate());
        } catch (const DbError &e) {
            // A database failure returns false without opening the dialog, so the caller treats it
            // as no payment.
            ShowDbError(owner, e);
            return false;
        }
    }
    // Both an unparsable number and an empty result from the ledger end here, with the ledger's
    // message and false.
    if (!account) {
        TvxMessageBox::tell(owner, kWarning, maWarning, PaymentLedger::noUnpaidMessage(), kGotIt);
        return false;
    }
    // A formula problem is only a warning: the dialog still opens on the account as it was read.
    if (!account->formulaProblem.isEmpty())
        TvxMessageBox::tell(owner, kWarning, maWarning, account->formulaProblem, kGotIt);
    // exec blocks until the dialog closes; finish sets m_paid before accept, so the value returned
    // reflects a stored payment.
    TfrmPayed dialog(*account, owner);
    dialog.exec();
    return dialog.installmentPaid();
}

TfrmPayed::TfrmPayed(const InvoiceAccount &account, QWidget *parent) : TvxDialog(parent), m_account(account)
{
    setObjectName(QStringLiteral("frmPayed"));
    setTitle(QStringLiteral("ثبت مشخصات پرداخت اقساط"));
    setModal(true);

    auto *outer = new QVBoxLayout(body());
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(8);

    // Each panel is a white bordered QFrame whose style sheet selects it by its own object name,
    // so the border does not apply to the fields inside it. The lambda returns the frame and its
    // grid together for a structured binding.
    auto panel = [this](const char *name) {
        auto *p = new QFrame(body());
        p->setObjectName(QLatin1String(name));
        p->setStyleSheet(Palette::sheet(QStringLiteral("#%1 { background: white; border: 1px solid @PanelBorder; }")).arg(QLatin1String(name)));
        auto *g = new QGridLayout(p);
        g->setContentsMargins(14, 8, 14, 8);
        g->setHorizontalSpacing(10);
        g->setVerticalSpacing(5);
        return std::pair{p, g};
    };
    // The shown fields are read-only and take no focus, so Enter and Tab navigation passes over
    // them. Only the date field is laid out left to right.
    auto shown = [this](const char *name, bool leftToRight = false) {
        auto *e = new QLineEdit(body());
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        if (leftToRight)
            e->setLayoutDirection(Qt::LeftToRight);
        // Digits would otherwise start at the left edge of a right-to-left form.
        e->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        return e;
    };
    // The shared minimum width keeps the captions of both column pairs lined up.
    auto caption = [this](const QString &text) {
        auto *l = new QLabel(text, body());
        l->setMinimumWidth(110);
        return l;
    };

    edtINSM_INVL_No = shown("edtINSM_INVL_No");
    edtINSM_Date = shown("edtINSM_Date", true);
    edtCUST_Code = shown("edtCUST_Code");
    edtCUST_Name = shown("edtCUST_Name");
    edtCUST_Tel1 = shown("edtCUST_Tel1");
    edtCUST_Mobile1 = shown("edtCUST_Mobile1");
    edtINSM_Row = shown("edtINSM_Row");
    edtINSM_Fee = shown("edtINSM_Fee");
    edtINSM_Delay_Day = shown("edtINSM_Delay_Day");
    edtINSM_Delay_Fee = shown("edtINSM_Delay_Fee");
    edtPayable = shown("edtPayable");
    edtInvoiceLeft = shown("edtInvoiceLeft");

    auto [info, infoGrid] = panel("pnlInstallment");
    // Invoice and customer on the right; the first open row and what is owed on the left.
    const QList<std::pair<QString, QLineEdit *>> right = {
        {QStringLiteral("شماره فاکتور :"), edtINSM_INVL_No},
        {QStringLiteral("تاریخ فاکتور :"), edtINSM_Date},
        {QStringLiteral("کد مشتری :"), edtCUST_Code},
        {QStringLiteral("نام و نام خانوادگی :"), edtCUST_Name},
        {QStringLiteral("تلفن ثابت :"), edtCUST_Tel1},
        {QStringLiteral("تلفن همراه :"), edtCUST_Mobile1}};
    const QList<std::pair<QString, QLineEdit *>> left = {
        {QStringLiteral("شماره قسط :"), edtINSM_Row},
        {QStringLiteral("مبلغ قسط :"), edtINSM_Fee},
        {QStringLiteral("تعداد روز دیرکرد :"), edtINSM_Delay_Day},
        {QStringLiteral("مبلغ دیرکرد :"), edtINSM_Delay_Fee},
        {QStringLiteral("مبلغ قابل پرداخت :"), edtPayable},
        {QStringLiteral("مانده کل فاکتور :"), edtInvoiceLeft}};
    // Row r holds the r-th invoice field in grid columns 0 and 1 and the r-th instalment field in
    // columns 2 and 3, so both lists must keep the same length for the rows to pair up.
    for (int r = 0; r < right.size(); ++r) {
        infoGrid->addWidget(caption(right.at(r).first), r, 0);
        infoGrid->addWidget(right.at(r).second, r, 1);
    }
    for (int r = 0; r < left.size(); ++r) {
        infoGrid->addWidget(caption(left.at(r).first), r, 2);
        infoGrid->addWidget(left.at(r).second, r, 3);
    }
    // Only the field columns stretch; the captions keep their minimum width.
    infoGrid->setColumnStretch(1, 1);
    infoGrid->setColumnStretch(3, 1);
    outer->addWidget(info);

    // The column count comes from the Column enum, so the header labels below must stay in the
    // enum's order.
    sgOpenRows = new QTableWidget(0, ColumnCount, body());
    sgOpenRows->setObjectName(QStringLiteral("sgOpenRows"));
    sgOpenRows->setHorizontalHeaderLabels({QStringLiteral("شماره قسط"), QStringLiteral("تاریخ قسط"),
                                           QStringLiteral("مبلغ قسط"), QStringLiteral("روز دیرکرد"),
                                           QStringLiteral("مبلغ دیرکرد"), QStringLiteral("مانده"),
                                           QStringLiteral("از این پرداخت")});
    // The grid is display-only: no editing, no selection and no focus.
    sgOpenRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgOpenRows->setSelectionMode(QAbstractItemView::NoSelection);
    sgOpenRows->setFocusPolicy(Qt::NoFocus);
    sgOpenRows->verticalHeader()->hide();
    sgOpenRows->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sgOpenRows->setMinimumHeight(130);
    ApplyGridLookTo(sgOpenRows, false);
    sgOpenRows->setSortingEnabled(false); // the rows stay oldest first
    outer->addWidget(sgOpenRows, 1);
    lblAllocation = new QLabel(body());
    lblAllocation->setObjectName(QStringLiteral("lblAllocation"));
    lblAllocation->setWordWrap(true);
    outer->addWidget(lblAllocation);

    dtpckrINSM_Pay_Date = new JalaliDateEdit(body());
    dtpckrINSM_Pay_Date->setObjectName(QStringLiteral("dtpckrINSM_Pay_Date"));
    // This date is set before dateChanged is connected, so construction does not trigger a reload.
    // An invalid asOf falls back to today.
    dtpckrINSM_Pay_Date->setDate(account.asOf.isValid() ? account.asOf : QDate::currentDate());
    tmINSM_Pay_Time = new QTimeEdit(QTime::currentTime(), body());
    tmINSM_Pay_Time->setObjectName(QStringLiteral("tmINSM_Pay_Time"));
    // Hours on the left, as clocks are read; set before the format, which mirrors its sections in a
    // right-to-left field.
    tmINSM_Pay_Time->setLayoutDirection(Qt::LeftToRight);
    tmINSM_Pay_Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edtINSM_Tracking_Code = new QLineEdit(body());
    edtINSM_Tracking_Code->setObjectName(QStringLiteral("edtINSM_Tracking_Code"));
    edtINSM_Tracking_Code->setMaxLength(50);
    edtINSM_Tracking_Code->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    cbbINSM_Pay_Mode = new QComboBox(body());
    cbbINSM_Pay_Mode->setObjectName(QStringLiteral("cbbINSM_Pay_Mode"));
    // The first pay mode is preselected; payedClick and payoffClick send the combo box's current
    // text.
    cbbINSM_Pay_Mode->addItems(InstallmentPayment::payModes());
    cbbINSM_Pay_Mode->setCurrentIndex(0);
    edtINSM_Payed_Fee = new QLineEdit(body());
    edtINSM_Payed_Fee->setObjectName(QStringLiteral("edtINSM_Payed_Fee"));
    // The amount's text is always passed through AmountFieldFormat::plain before it is parsed,
    // both in showAllocation and in typedAmount.
    AmountFieldFormat::attach(edtINSM_Payed_Fee);
    edtINSM_Payed_Fee->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    mmINSM_Pay_Description = new QPlainTextEdit(body());
    mmINSM_Pay_Description->setObjectName(QStringLiteral("mmINSM_Pay_Description"));
    mmINSM_Pay_Description->setFixedHeight(52);
    // Tab leaves the description instead of inserting a tab character.
    mmINSM_Pay_Description->setTabChangesFocus(true);
    chkPrintReceipt = new QCheckBox(QStringLiteral("چاپ رسید پس از ثبت"), body());
    chkPrintReceipt->setObjectName(QStringLiteral("chkPrintReceipt"));
    chkPrintReceipt->setChecked(true);

    auto [entry, entryGrid] = panel("pnlPayment");
    entryGrid->addWidget(caption(QStringLiteral("تاریخ پرداخت :")), 0, 0);
    entryGrid->addWidget(dtpckrINSM_Pay_Date, 0, 1);
    entryGrid->addWidget(caption(QStringLiteral("ساعت پرداخت :")), 0, 2);
    entryGrid->addWidget(tmINSM_Pay_Time, 0, 3);
    entryGrid->addWidget(caption(QStringLiteral("کد رهگیری :")), 1, 0);
    entryGrid->addWidget(edtINSM_Tracking_Code, 1, 1);
    entryGrid->addWidget(caption(QStringLiteral("نحوه پرداخت :")), 1, 2);
    entryGrid->addWidget(cbbINSM_Pay_Mode, 1, 3);
    entryGrid->addWidget(caption(QStringLiteral("مبلخ پرداختی :")), 2, 0);
    entryGrid->addWidget(edtINSM_Payed_Fee, 2, 1);
    entryGrid->addWidget(caption(QStringLiteral("شرح :")), 3, 0, Qt::AlignTop);
    entryGrid->addWidget(mmINSM_Pay_Description, 3, 1, 1, 3);
    entryGrid->addWidget(chkPrintReceipt, 4, 1, 1, 3);
    entryGrid->setColumnStretch(1, 1);
    entryGrid->setColumnStretch(3, 1);
    outer->addWidget(entry);

    auto *buttons = new QHBoxLayout;
    btnPayed = TvxButton::filled(body(), "btnPayed", QStringLiteral("پرداخت شد"), AppLook::Green);
    btnPayoff = TvxButton::filled(body(), "btnPayoff", QStringLiteral("تسویه کامل"), AppLook::Blue);
    btnHistory = TvxButton::filled(body(), "btnHistory", QStringLiteral("سوابق پرداخت"), AppLook::Blue);
    btnCancel = TvxButton::filled(body(), "btnCancel", QStringLiteral("انصراف"), AppLook::TitleRed);
    // Each button is at least 110 wide and keeps any larger minimum the filled factory gave it.
    for (TvxButton *b : {btnPayed, btnPayoff, btnHistory, btnCancel})
        b->setMinimumWidth(qMax(110, b->minimumWidth()));
    buttons->addWidget(btnPayed);
    buttons->addWidget(btnPayoff);
    buttons->addWidget(btnHistory);
    // The stretch pushes Cancel to the far end of the row, away from the action buttons.
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    connect(btnPayed, &TvxButton::clicked, this, &TfrmPayed::payedClick);
    connect(btnPayoff, &TvxButton::clicked, this, &TfrmPayed::payoffClick);
    connect(btnHistory, &TvxButton::clicked, this, &TfrmPayed::historyClick);
    // Cancel rejects the dialog, leaving m_paid false, so payNext returns false.
    connect(btnCancel, &TvxButton::clicked, this, &QDialog::reject);
    // A new pay date moves the days late and the fees; the typed amount is kept once typed.
    connect(dtpckrINSM_Pay_Date, &QDateEdit::dateChanged, this, [this] { reload(); });
    // Once set, m_amountTyped stays true for the life of the dialog. Later redraws caused by a
    // date change, a stale refusal or the history dialog keep the user's amount instead of
    // replacing it with the payable amount.
    connect(edtINSM_Payed_Fee, &QLineEdit::textEdited, this, [this] {
        m_amountTyped = true;
        showAllocation();
    });

    // Enter and Tab walk the entries in reading order. The dialog's own filter, installed after the
    // navigator's, sees Enter first on the entries whose next stop it names itself.
    new ReadingOrderNavigator(this);
    // Only these three entries get the dialog's filter, and eventFilter gives each of them a fixed
    // next stop.
    for (QWidget *w : {static_cast<QWidget *>(edtINSM_Tracking_Code), static_cast<QWidget *>(cbbINSM_Pay_Mode),
                       static_cast<QWidget *>(edtINSM_Payed_Fee)})
        w->installEventFilter(this);
    setMinimumWidth(700);
    // With m_amountTyped still false, this first draw also fills the amount field with the payable
    // amount.
    showAccount();
    edtINSM_Tracking_Code->setFocus();
}

// Reads the account again using the stored invoice and customer and the picker's date. If the
// ledger finds nothing open, the user is told and the dialog is rejected. On a DbError, m_account
// keeps its previous reading and the fields are not redrawn.
void TfrmPayed::reload()
{
    try {
        const std::optional<InvoiceAccount> a =
            PaymentLedger(TDM::instance().db()).account(m_account.invoiceNo, m_account.customerCode, dtpckrINSM_Pay_Date->date());
        if (!a) {
            TvxMessageBox::tell(this, kWarning, maWarning, PaymentLedger::noUnpaidMessage(), kGotIt);
            reject();
            return;
        }
        m_account = *a;
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    showAccount();
}

// Needs at least one row in the account, because rows.first() is read without a check.
void TfrmPayed::showAccount()
{
    const InvoiceAccount &a = m_account;
    const LedgerRow &first = a.rows.first();
    edtINSM_INVL_No->setText(QString::number(a.invoiceNo));
    edtINSM_Date->setText(a.scheduleDate);
    edtCUST_Code->setText(a.customerCode);
    edtCUST_Name->setText(a.customerName);
    edtCUST_Tel1->setText(a.phone);
    edtCUST_Mobile1->setText(a.mobile);
    edtINSM_Row->setText(InstallmentPayment::rowText(first.row));
    edtINSM_Fee->setText(amount(first.fee));
    edtINSM_Delay_Day->setText(QString::number(first.daysLate));
    edtINSM_Delay_Fee->setText(amount(first.delayDue));
    // Payable today: the rows already due; before the first falls due, the first row itself.
    const qint64 payable = a.dueLeft > 0 ? a.dueLeft : first.left();
    edtPayable->setText(amount(payable));
    edtInvoiceLeft->setText(amount(a.totalLeft));
    if (!m_amountTyped)
        edtINSM_Payed_Fee->setText(QString::number(payable));

    // Every cell item is recreated on each redraw. The payment column starts empty and is filled
    // by showAllocation, which therefore runs last.
    sgOpenRows->setRowCount(int(a.rows.size()));
    for (int i = 0; i < a.rows.size(); ++i) {
        const LedgerRow &r = a.rows.at(i);
        const QStringList cells = {InstallmentPayment::rowText(r.row), r.dueDate, amount(r.fee), QString::number(r.daysLate),
                                   amount(r.delayDue), amount(r.left()), QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(Qt::AlignCenter);
            sgOpenRows->setItem(i, c, item);
        }
    }
    showAllocation();
}

void TfrmPayed::showAllocation()
{
    qint64 typed = 0;
    // No field name and no reason pointer are passed, so a bad amount silently produces no
    // allocation instead of a message.
    const bool ok = AmountInput::parse(AmountFieldFormat::plain(edtINSM_Payed_Fee->text()), QString(), &typed, nullptr);
    // What each row gets does not depend on whether its fee is covered first or last.
    const QList<AllocationLine> lines =
        ok ? PaymentLedger::allocate(m_account.rows, typed, false) : QList<AllocationLine>();
    int closed = 0;
    for (int i = 0; i < m_account.rows.size(); ++i) {
        const int row = m_account.rows.at(i).row;
        const auto it = std::find_if(lines.cbegin(), lines.cend(), [row](const AllocationLine &l) { return l.row == row; });
        QTableWidgetItem *item = sgOpenRows->item(i, ColThisPayment);
        // Skips a grid row that has no item in the payment column.
        if (!item)
            continue;
        item->setText(it == lines.cend() ? QString() : amount(it->total()));
        // A row counts as closed when this payment leaves nothing on it.
        if (it != lines.cend() && it->leftAfter == 0)
            ++closed;
    }
    // Text that does not parse, or an amount of zero or less, clears the label.
    if (!ok || typed <= 0) {
        lblAllocation->clear();
        return;
    }
    // This is only a warning in the label; payedClick refuses the same amount again when it is
    // stored.
    if (typed > m_account.totalLeft) {
        lblAllocation->setText(QStringLiteral("این مبلغ از کل مانده فاکتور (%1 ریال) بیشتر است.").arg(amount(m_account.totalLeft)));
        return;
    }
    // For example, with 3,000,000 left and 1,200,000 typed, covering two rows fully, the label
    // reports 2 rows closed and 1,800,000 left.
    const qint64 leftAfter = m_account.totalLeft - typed;
    lblAllocation->setText(QStringLiteral("این پرداخت %1 قسط را کامل پرداخت می کند؛ مانده فاکتور پس از آن: %2 ریال")
                               .arg(closed)
                               .arg(amount(leftAfter)));
}

bool TfrmPayed::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves focus from the tracking code to the pay mode, then to the amount, then to the
    // description, and the key is consumed. Any other key or widget goes on to
    // TvxDialog::eventFilter.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtINSM_Tracking_Code) {
                cbbINSM_Pay_Mode->setFocus();
                return true;
            }
            if (watched == cbbINSM_Pay_Mode) {
                edtINSM_Payed_Fee->setFocus();
                return true;
            }
            if (watched == edtINSM_Payed_Fee) {
                mmINSM_Pay_Description->setFocus();
                return true;
            }
        }
    }
    return TvxDialog::eventFilter(watched, event);
}

std::optional<qint64> TfrmPayed::typedAmount()
{
    qint64 paid = 0;
    QString why;
    // The field name is passed so that the reason the parser gives names the field; on failure,
    // focus returns to the amount.
    if (!AmountInput::parse(AmountFieldFormat::plain(edtINSM_Payed_Fee->text()), QStringLiteral("مبلغ پرداختی"), &paid, &why)) {
        TvxMessageBox::tell(this, kWarning, maWarning, why, kGotIt);
        edtINSM_Payed_Fee->setFocus();
        return std::nullopt;
    }
    // Zero parses successfully, so it is refused separately.
    if (paid == 0) {
        TvxMessageBox::tell(this, kWarning, maWarning, QStringLiteral("مبلغ پرداختی باید بیشتر از صفر باشد."), kGotIt);
        edtINSM_Payed_Fee->setFocus();
        return std::nullopt;
    }
    return paid;
}

// The steps run in order: parse the amount, refuse more than the invoice total, confirm more than
// is payable today, and only then build and store the request.
void TfrmPayed::payedClick()
{
    const std::optional<qint64> paid = typedAmount();
    if (!paid)
        return;
    if (*paid > m_account.totalLeft) {
        TvxMessageBox::tell(this, kWarning, maWarning,
                            QStringLiteral("مبلغ پرداختی (%1 ریال) بیشتر از کل مانده این فاکتور (%2 ریال) است.")
                                .arg(amount(*paid), amount(m_account.totalLeft)),
                            kGotIt);
        edtINSM_Payed_Fee->setFocus();
        return;
    }
    // Payable is worked out from m_account by the same rule as in showAccount, not read back from
    // the field.
    const qint64 payable = m_account.dueLeft > 0 ? m_account.dueLeft : m_account.rows.first().left();
    // Asked before anything is stored: no question waits inside a transaction.
    if (*paid > payable &&
        !TvxMessageBox::ask(this, QStringLiteral("پرسش"), maConfirm,
                            QStringLiteral("مبلغ پرداختی (%1 ریال) از مبلغ قابل پرداخت امروز (%2 ریال) بیشتر است و اقساط "
                                           "بعدی را نیز پرداخت می کند. آیا ثبت شود؟")
                                .arg(amount(*paid), amount(payable)),
                            QStringLiteral("بله"), QStringLiteral("خیر")))
        return;
    // The request carries the stamp and the account this dialog shows; when the outcome comes back
    // stale, finish reloads.
    PaymentRequest r;
    r.invoiceNo = m_account.invoiceNo;
    r.customerCode = m_account.customerCode;
    // The pay date comes from the picker, which is the date reload last read the account for.
    r.payDate = dtpckrINSM_Pay_Date->date();
    r.payTime = tmINSM_Pay_Time->time();
    r.amount = *paid;
    r.payMode = cbbINSM_Pay_Mode->currentText();
    r.trackingCode = edtINSM_Tracking_Code->text().trimmed();
    r.description = mmINSM_Pay_Description->toPlainText().trimmed();
    r.user = userName();
    r.expectedStamp = m_account.stamp;
    r.account = m_account;
    try {
        finish(PaymentLedger(TDM::instance().db()).pay(r));
    } catch (const DbError &err) {
        ShowDbError(this, err);
    }
}

// The settlement figure is the total left minus the ledger's payoff discount, both worked out for
// m_account. The typed amount is not used. For example, with 5,000,000 left and a 300,000
// discount, the user is asked to confirm 4,700,000, and the message shows both parts.
void TfrmPayed::payoffClick()
{
    try {
        PaymentLedger ledger(TDM::instance().db());
        const qint64 discount = ledger.payoffDiscount(m_account);
        const qint64 total = m_account.totalLeft - discount;
        QString text = QStringLiteral("مبلغ تسویه کامل این فاکتور در تاریخ %1: %2 ریال").arg(JalaliDate::toText(m_account.asOf), amount(total));
        if (discount > 0)
            text += QStringLiteral(" (مانده %1 ریال، تخفیف تسویه %2 ریال)").arg(amount(m_account.totalLeft), amount(discount));
        text += QStringLiteral(". آیا این مبلغ دریافت و فاکتور تسویه شود؟");
        if (!TvxMessageBox::ask(this, QStringLiteral("تسویه کامل"), maConfirm, text, QStringLiteral("بله"), QStringLiteral("خیر")))
            return;
        PaymentRequest r;
        r.invoiceNo = m_account.invoiceNo;
        r.customerCode = m_account.customerCode;
        // The date stored is asOf, the date the account was read for, which follows the picker
        // after each successful reload.
        r.payDate = m_account.asOf;
        r.payTime = tmINSM_Pay_Time->time();
        r.amount = total;
        r.payMode = cbbINSM_Pay_Mode->currentText();
        r.trackingCode = edtINSM_Tracking_Code->text().trimmed();
        r.description = mmINSM_Pay_Description->toPlainText().trimmed();
        r.user = userName();
        r.expectedStamp = m_account.stamp;
        r.account = m_account;
        finish(ledger.payoff(r));
    } catch (const DbError &err) {
        ShowDbError(this, err);
    } catch (const FormulaError &err) {
        TvxMessageBox::tell(this, kWarning, maWarning, err.message(), kGotIt);
    }
}

// An outcome that was not stored is reported and leaves the dialog open; when it is stale, reload
// redraws the figures and keeps any typed amount.
void TfrmPayed::finish(const PaymentOutcome &outcome)
{
    if (!outcome.stored()) {
        TvxMessageBox::tell(this, kWarning, maWarning, outcome.refusal, kGotIt);
        if (outcome.stale)
            reload();
        return;
    }
    m_receipt = outcome.receiptNo;
    // m_paid is set before the signal and before accept, so both the other screens and payNext see
    // the payment.
    m_paid = true;
    emit HandOver::instance().installmentPaid();
    if (chkPrintReceipt->isChecked()) {
        const qint64 no = outcome.receiptNo;
        // The preview is parented to the dialog's parent because this dialog closes right after.
        // The loader captures the receipt number by value.
        ReportPrinting::preview(parentWidget(), ReceiptPrint::base(), ReceiptPrint::page(),
                                [no](const QSqlDatabase &db) { return ReceiptPrint::load(db, no); });
    }
    accept();
}

void TfrmPayed::historyClick()
{
    // The account is read again afterwards so that anything done in the history dialog shows here.
    // If nothing is left open, reload rejects this dialog.
    TfrmPaymentHistory::showFor(this, m_account.invoiceNo);
    reload();
}
