#pragma once
#include "common/ui/TvxDialog.h"
#include "sales/InstallmentPayment.h"

class JalaliDateEdit;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;
class TvxButton;

// The payment dialog: records that the earliest unpaid installment of an invoice was paid, with
// its date, time, delay, delay fee, amount, way of payment and tracking code. Opened for each use
// through payNext(); the opener checks the user's role first.
class TfrmPayed : public TvxDialog
{
    Q_OBJECT
public:
    // Opens the dialog on the earliest unpaid installment of Shared::SelectedInvoiceNo and
    // Shared::SelectedCustomerCode. An invoice with nothing left to pay is refused with a message
    // and no dialog. True when a payment was stored (Shared::InstallmentPaid and
    // HandOver::installmentPaid tell the waiting screens too).
    static bool payNext(QWidget *owner);

    TfrmPayed(const PaymentProposal &proposal, QWidget *parent = nullptr);

    // Shown, read-only.
    QLineEdit *edtINSM_INVL_No, *edtINSM_Date, *edtCUST_Code, *edtCUST_Name, *edtCUST_Tel1, *edtCUST_Mobile1,
        *edtINSM_Row, *edtINSM_Fee, *edtINSM_Delay_Day, *edtINSM_Delay_Fee, *edtPayable;
    // Entered.
    JalaliDateEdit *dtpckrINSM_Pay_Date;
    QTimeEdit *tmINSM_Pay_Time;
    QLineEdit *edtINSM_Tracking_Code;
    QComboBox *cbbINSM_Pay_Mode;
    QLineEdit *edtINSM_Payed_Fee;
    QPlainTextEdit *mmINSM_Pay_Description;
    TvxButton *btnPayed, *btnCancel;

public slots:
    // Stores the payment and closes; a refusal is told and the dialog stays open.
    void payedClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PaymentProposal m_proposal;
};
