#include "TfrmPayed.h"
#include "common/JalaliDate.h"
#include "common/ui/AmountFieldFormat.h"
#include "common/ui/AppLook.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/ReadingOrderNavigator.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/SharedValues.h"
#include "data/TDM.h"
#include "sales/InvoiceListStore.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم");

QString amount(qint64 v) { return InvoiceListStore::amountText(QVariant(v)); }
} // namespace

bool TfrmPayed::payNext(QWidget *owner)
{
    Shared::InstallmentPaid = false;
    bool ok = false;
    const qint64 invoiceNo = Shared::SelectedInvoiceNo.trimmed().toLongLong(&ok);
    std::optional<PaymentProposal> proposal;
    if (ok) {
        try {
            proposal = InstallmentPayment(TDM::instance().db())
                           .propose(invoiceNo, Shared::SelectedCustomerCode.trimmed(), QDate::currentDate());
        } catch (const DbError &e) {
            ShowDbError(owner, e);
            return false;
        }
    }
    if (!proposal) {
        TvxMessageBox::tell(owner, kWarning, maWarning, InstallmentPayment::noUnpaidMessage(), kGotIt);
        return false;
    }
    if (!proposal->formulaProblem.isEmpty())
        TvxMessageBox::tell(owner, kWarning, maWarning, proposal->formulaProblem, kGotIt);
    TfrmPayed dialog(*proposal, owner);
    dialog.exec();
    return Shared::InstallmentPaid;
}

TfrmPayed::TfrmPayed(const PaymentProposal &proposal, QWidget *parent) : TvxDialog(parent), m_proposal(proposal)
{
    setObjectName(QStringLiteral("frmPayed"));
    setTitle(QStringLiteral("ثبت مشخصات پرداخت اقساط"));
    setModal(true);
    Shared::InstallmentPaid = false;

    auto *outer = new QVBoxLayout(body());
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(10);

    auto panel = [this](const char *name) {
        auto *p = new QFrame(body());
        p->setObjectName(QLatin1String(name));
        p->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #DADBDC; }").arg(QLatin1String(name)));
        auto *g = new QGridLayout(p);
        g->setContentsMargins(14, 10, 14, 10);
        g->setHorizontalSpacing(10);
        g->setVerticalSpacing(6);
        return std::pair{p, g};
    };
    auto shown = [this](const char *name, const QString &text, bool leftToRight = false) {
        auto *e = new QLineEdit(text, body());
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        if (leftToRight)
            e->setLayoutDirection(Qt::LeftToRight);
        // Digits would otherwise start at the left edge of a right-to-left form.
        e->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        return e;
    };
    auto caption = [this](const QString &text) {
        auto *l = new QLabel(text, body());
        l->setMinimumWidth(120);
        return l;
    };

    const DueInstallment &due = proposal.due;
    edtINSM_INVL_No = shown("edtINSM_INVL_No", QString::number(due.invoiceNo));
    edtINSM_Date = shown("edtINSM_Date", due.scheduleDate, true);
    edtCUST_Code = shown("edtCUST_Code", due.customerCode);
    edtCUST_Name = shown("edtCUST_Name", due.customerName.trimmed());
    edtCUST_Tel1 = shown("edtCUST_Tel1", due.phone);
    edtCUST_Mobile1 = shown("edtCUST_Mobile1", due.mobile);
    edtINSM_Row = shown("edtINSM_Row", InstallmentPayment::rowText(due.row));
    edtINSM_Fee = shown("edtINSM_Fee", amount(due.fee));
    edtINSM_Delay_Day = shown("edtINSM_Delay_Day", QString::number(proposal.delayDays));
    edtINSM_Delay_Fee = shown("edtINSM_Delay_Fee", amount(proposal.delayFee));
    edtPayable = shown("edtPayable", amount(proposal.payable));

    auto [info, infoGrid] = panel("pnlInstallment");
    // Two columns of captioned values: invoice and customer on the right, the installment on the left.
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
        {QStringLiteral("مبلغ قابل پرداخت :"), edtPayable}};
    for (int r = 0; r < right.size(); ++r) {
        infoGrid->addWidget(caption(right.at(r).first), r, 0);
        infoGrid->addWidget(right.at(r).second, r, 1);
    }
    for (int r = 0; r < left.size(); ++r) {
        infoGrid->addWidget(caption(left.at(r).first), r, 2);
        infoGrid->addWidget(left.at(r).second, r, 3);
    }
    infoGrid->setColumnStretch(1, 1);
    infoGrid->setColumnStretch(3, 1);
    outer->addWidget(info);

    dtpckrINSM_Pay_Date = new JalaliDateEdit(body());
    dtpckrINSM_Pay_Date->setObjectName(QStringLiteral("dtpckrINSM_Pay_Date"));
    dtpckrINSM_Pay_Date->setToday();
    tmINSM_Pay_Time = new QTimeEdit(QTime::currentTime(), body());
    tmINSM_Pay_Time->setObjectName(QStringLiteral("tmINSM_Pay_Time"));
    // Hours on the left, as clocks are read; set before the format, which mirrors its sections in a
    // right-to-left field.
    tmINSM_Pay_Time->setLayoutDirection(Qt::LeftToRight);
    tmINSM_Pay_Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edtINSM_Tracking_Code = new QLineEdit(body());
    edtINSM_Tracking_Code->setObjectName(QStringLiteral("edtINSM_Tracking_Code"));
    edtINSM_Tracking_Code->setMaxLength(50);
    cbbINSM_Pay_Mode = new QComboBox(body());
    cbbINSM_Pay_Mode->setObjectName(QStringLiteral("cbbINSM_Pay_Mode"));
    cbbINSM_Pay_Mode->addItems(InstallmentPayment::payModes());
    cbbINSM_Pay_Mode->setCurrentIndex(0);
    edtINSM_Payed_Fee = new QLineEdit(body());
    edtINSM_Payed_Fee->setObjectName(QStringLiteral("edtINSM_Payed_Fee"));
    AmountFieldFormat::attach(edtINSM_Payed_Fee);
    edtINSM_Payed_Fee->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    edtINSM_Tracking_Code->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    edtINSM_Payed_Fee->setText(QString::number(proposal.payable));
    mmINSM_Pay_Description = new QPlainTextEdit(body());
    mmINSM_Pay_Description->setObjectName(QStringLiteral("mmINSM_Pay_Description"));
    mmINSM_Pay_Description->setFixedHeight(60);
    mmINSM_Pay_Description->setTabChangesFocus(true);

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
    entryGrid->setColumnStretch(1, 1);
    entryGrid->setColumnStretch(3, 1);
    outer->addWidget(entry);

    auto *buttons = new QHBoxLayout;
    btnPayed = TvxButton::filled(body(), "btnPayed", QStringLiteral("پرداخت شد"), AppLook::Green);
    btnCancel = TvxButton::filled(body(), "btnCancel", QStringLiteral("انصراف"), AppLook::TitleRed);
    btnPayed->setMinimumWidth(qMax(120, btnPayed->minimumWidth()));
    btnCancel->setMinimumWidth(qMax(120, btnCancel->minimumWidth()));
    buttons->addWidget(btnPayed);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    connect(btnPayed, &TvxButton::clicked, this, &TfrmPayed::payedClick);
    connect(btnCancel, &TvxButton::clicked, this, &QDialog::reject);

    // Enter and Tab walk the entries in reading order. The dialog's own filter, installed after the
    // navigator's, sees Enter first on the entries whose next stop it names itself.
    new ReadingOrderNavigator(this);
    for (QWidget *w : {static_cast<QWidget *>(edtINSM_Tracking_Code), static_cast<QWidget *>(cbbINSM_Pay_Mode),
                       static_cast<QWidget *>(edtINSM_Payed_Fee)})
        w->installEventFilter(this);
    setMinimumWidth(640);
    edtINSM_Tracking_Code->setFocus();
}

bool TfrmPayed::eventFilter(QObject *watched, QEvent *event)
{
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

void TfrmPayed::payedClick()
{
    const QString typed = AmountFieldFormat::plain(edtINSM_Payed_Fee->text());
    bool ok = false;
    const qint64 paid = typed.toLongLong(&ok);
    if (!ok) {
        TvxMessageBox::tell(this, kWarning, maWarning, QStringLiteral("مبلغ پرداختی را به ریال و بدون اعشار درج نمایید."),
                            kGotIt);
        edtINSM_Payed_Fee->setFocus();
        return;
    }
    PaymentEntry e;
    e.invoiceNo = m_proposal.due.invoiceNo;
    e.customerCode = m_proposal.due.customerCode;
    e.row = m_proposal.due.row;
    e.payDate = dtpckrINSM_Pay_Date->dateText();
    e.payTime = tmINSM_Pay_Time->time();
    e.paidAmount = paid;
    e.delayDays = m_proposal.delayDays;
    e.delayFee = m_proposal.delayFee;
    e.trackingCode = edtINSM_Tracking_Code->text().trimmed();
    e.payMode = cbbINSM_Pay_Mode->currentText();
    e.description = mmINSM_Pay_Description->toPlainText().trimmed();
    QString refusal;
    try {
        refusal = InstallmentPayment(TDM::instance().db()).pay(e);
    } catch (const DbError &err) {
        ShowDbError(this, err);
        return;
    }
    if (!refusal.isEmpty()) {
        TvxMessageBox::tell(this, kWarning, maWarning, refusal, kGotIt);
        return;
    }
    Shared::InstallmentPaid = true;
    emit HandOver::instance().installmentPaid();
    accept();
}
