#include "TfrmInvoice.h"
#include "common/ui/DraftLinesView.h"
#include "TfrmInvoiceDetails.h"
#include "common/JalaliDate.h"
#include "common/ui/AmountFieldFormat.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "sales/InvoiceSaving.h"
#include "sales/InvoiceStore.h"
#include "stock/StockDocumentStore.h"
#include "shell/ui/RoleCheck.h"
#include "sms/ui/InstallmentReminderPrompt.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimeEdit>

// Saving the invoice: what the editor holds, checked, asked about and stored in one go.

namespace {
const QString kWarning = QStringLiteral("هشدار");
const QString kGotIt = QStringLiteral("متوجه شدم");
} // namespace

std::optional<InvoiceRecord> TfrmInvoice::collect()
{
    auto refuse = [this](const QString &message, QWidget *focus) {
        TvxMessageBox::tell(this, kWarning, maWarning, message, QStringLiteral("متوجه شدم!"));
        if (focus)
            focus->setFocus();
        return std::nullopt;
    };
    InvoiceRecord r;
    bool ok = false;
    r.number = edtINVL_No->text().trimmed().toLongLong(&ok);
    if (!ok)
        r.number = 0; // refused by the store's check with its own message
    r.date = dtpINVL_Date->dateText();
    r.customerCode = edtINVL_CUST_Code->text().trimmed();
    r.remaining = m_remaining;
    r.startDate = dtpINVL_Start_Date->dateText();
    r.printCheques = chkINVL_Cheque_Print->isChecked();

    // The terms are read from their fields now; goods, cheques and files are in the draft already.
    m_draft.terms = {wholeNumber(edtINVL_Total_Price->text()), wholeNumber(edtINVL_Pay_Fee->text()),
                     wholeNumber(edtINVL_INSM_Num->text()), wholeNumber(edtINVL_INSM_Fee->text()),
                     wholeNumber(edtINVL_Pay_Day->text())};
    if (const InvoiceDraft::Problem problem = m_draft.problem(); !problem.isNone()) {
        using F = InvoiceDraft::Field;
        switch (problem.field) {
        case F::Total: return refuse(problem.message, edtINVL_Total_Price);
        case F::Prepayment: return refuse(problem.message, edtINVL_Pay_Fee);
        case F::InstallmentCount: return refuse(problem.message, edtINVL_INSM_Num);
        case F::InstallmentFee: return refuse(problem.message, edtINVL_INSM_Fee);
        case F::PayDay: return refuse(problem.message, edtINVL_Pay_Day);
        case F::LineQuantity:
        case F::LinePrice:
            sgInvoiceData->setCurrentCell(problem.row, problem.field == F::LinePrice ? ItemPrice : ItemQuantity);
            return refuse(problem.message, sgInvoiceData);
        case F::Lines: return refuse(problem.message, sgInvoiceData);
        case F::ChequeAmount:
            sgCheques->setCurrentCell(problem.row, ChequeAmount);
            return refuse(problem.message, sgCheques);
        case F::None: return refuse(problem.message, nullptr);
        }
    }
    m_draft.fillRecord(r);
    // A way of payment chosen in the prepayment panel says the prepayment was received at the
    // sale; the schedule then records it as its first payment.
    if (cbbINSM_Pay_Mode->currentIndex() >= 0)
        r.prepaymentAtSale = PrepaymentReceipt{dtpINSM_Pay_Date->dateText(),
                                               tmeINSM_Pay_Time->time().toString(QStringLiteral("HH:mm:ss")),
                                               edtINSM_Tracking_Code->text().trimmed(), cbbINSM_Pay_Mode->currentText()};
    return r;
}

QStringList TfrmInvoice::summary() const
{
    QStringList v;
    v << edtINVL_No->text().trimmed() << dtpINVL_Date->dateText() << edtINVL_CUST_Code->text().trimmed()
      << edtCUST_Name->text() << edtCUST_Tel1->text() << edtCUST_Mobile1->text()
      << AmountFieldFormat::plain(edtINVL_Total_Price->text()) << edtTotalWords->text()
      << AmountFieldFormat::plain(edtINVL_Pay_Fee->text()) << AmountFieldFormat::plain(edtINVL_INSM_Num->text())
      << AmountFieldFormat::plain(edtINVL_INSM_Fee->text()) << AmountFieldFormat::plain(edtINVL_Pay_Day->text())
      << dtpINVL_Start_Date->dateText();
    return v;
}

void TfrmInvoice::finish()
{
    emit HandOver::instance().invoicesChanged();
    closeScreen();
}

void TfrmInvoice::SaveInvoice()
{
    if (m_mode == emView)
        return;
    if (!RoleCheck::mayChange(this)) {
        finish();
        return;
    }
    if (edtINVL_CUST_Code->text().trimmed().isEmpty()) {
        TvxMessageBox::tell(this, kWarning, maWarning, InvoiceStore::message(InvoiceSaveOutcome::MissingCustomer),
                            QStringLiteral("متوجه شدم!"));
        edtINVL_CUST_Code->setFocus();
        return;
    }
    std::optional<InvoiceRecord> invoice = collect();
    if (!invoice)
        return;
    if (const InvoiceSaveResult checked = InvoiceStore::check(*invoice); !checked.saved()) {
        TvxMessageBox::tell(this, kWarning, maWarning, checked.message, QStringLiteral("متوجه شدم!"));
        return;
    }
    // Selling more than the warehouse holds is the user's decision, asked as the delivery asks it,
    // before anything is written.
    try {
        QList<QPair<QString, double>> sold;
        for (const InvoiceItem &item : invoice->items)
            sold.append({item.articleCode, item.quantity});
        const QList<SaleShortfall> shortfalls = StockDocumentStore(TDM::instance().db()).saleShortfalls(sold);
        if (!shortfalls.isEmpty() &&
            !TvxMessageBox::ask(this, kWarning, maWarning, StockDocumentStore::saleShortfallQuestion(shortfalls),
                                QStringLiteral("بله"), QStringLiteral("خیر"))) {
            sgInvoiceData->setFocus();
            sgInvoiceData->setCurrentCell(shortfalls.first().line, ItemQuantity);
            return;
        }
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }

    bool confirmed = false; // only "بله" confirms; the dialog is gone once exec() returns
    auto *details = new TfrmInvoiceDetails(TfrmInvoiceDetails::summaryText(summary()), this);
    connect(details, &TfrmInvoiceDetails::answered, this, [&confirmed](bool yes) { confirmed = yes; });
    details->exec();
    if (!confirmed)
        return;

    // The questions come before anything is written, and the invoice with its schedule is stored
    // in one go: a refused or failed save leaves nothing behind.
    InvoiceSaving::Questions questions;
    if (!m_installmented)
        questions.schedule = [this] {
            return TvxMessageBox::ask(this, QStringLiteral("پیام"), maConfirm,
                                      QStringLiteral("آیا مایل هستید این فاکتور قسط بندی شود؟"), QStringLiteral("بله"),
                                      QStringLiteral("خیر"));
        };
    questions.reminders = InstallmentReminderPrompt::question(this);
    // The proposed number moves on when another desk saved under it meanwhile; a typed one does not.
    invoice->stamp = m_openedNumber ? m_loadedStamp : QString();
    const InvoiceNumbering numbering = !m_openedNumber && m_proposedNumber == invoice->number
                                           ? InvoiceNumbering::Proposed
                                           : InvoiceNumbering::AsTyped;
    InvoiceSaving::Result result;
    try {
        result = InvoiceSaving(TDM::instance().db())
                     .save(*invoice, m_openedNumber,
                           {edtCUST_Name->text().trimmed(), edtCUST_Mobile1->text().trimmed(), m_today,
                            Session::current().userId.trimmed()},
                           questions, numbering);
    } catch (const DbError &e) {
        ShowDbError(this, e);
        return;
    }
    if (result.outcome == InvoiceSaving::Outcome::ChangedElsewhere) {
        // What the other desk stored is shown; the user makes the edit again on it.
        TvxMessageBox::tell(this, kWarning, maWarning, result.message, kGotIt);
        m_selectedInvoiceNo = QString::number(*m_openedNumber);
        LoadInvoice();
        return;
    }
    if (result.outcome == InvoiceSaving::Outcome::Refused) {
        TvxMessageBox::tell(this, kWarning, maWarning, result.message, QStringLiteral("متوجه شدم!"));
        return;
    }
    // From here on this editor shows the stored invoice: saving again replaces it.
    m_openedNumber = result.number;
    m_loadedStamp = result.stamp;
    if (result.number != invoice->number) {
        edtINVL_No->setText(QString::number(result.number));
        TvxMessageBox::tell(this, QStringLiteral("پیام"), maInfo,
                            QStringLiteral("شماره فاکتور %1 در این فاصله در دستگاه دیگری ثبت شد. این فاکتور با شماره %2 ذخیره شد.")
                                .arg(invoice->number)
                                .arg(result.number),
                            kGotIt);
    }
    if (result.outcome == InvoiceSaving::Outcome::TermsRefused) {
        // The invoice is stored; the schedule waits until the terms are put right and saved again.
        TvxMessageBox::tell(this, kWarning, maWarning, result.message + QStringLiteral("\nفاکتور ذخیره شد ولی قسط بندی نشد."),
                            kGotIt);
        emit HandOver::instance().invoicesChanged();
        return;
    }
    if (result.outcome == InvoiceSaving::Outcome::Scheduled)
        m_installmented = true;
    finish();
}
