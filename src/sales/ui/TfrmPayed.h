#pragma once
#include "common/ui/TvxDialog.h"
#include "sales/PaymentLedger.h"

class JalaliDateEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QTimeEdit;
class TvxButton;

// The payment dialog: takes a payment of an invoice and shows, before it is stored, how it is
// spread over the open rows (oldest first, delay fees as of the pay date). It also closes the
// invoice at once ("تسویه کامل") and opens the invoice's payment records for a reversal or a
// receipt. Opened for each use through payNext(); the opener checks the user's role first.
class TfrmPayed : public TvxDialog
{
    Q_OBJECT
public:
    // Opens the dialog on that invoice of that customer. An invoice with nothing left to pay is
    // refused with a message and no dialog. True when a payment was stored (HandOver::installmentPaid
    // tells the other waiting screens too).
    static bool payNext(QWidget *owner, const QString &SelectedInvoiceNo, const QString &SelectedCustomerCode);

    TfrmPayed(const InvoiceAccount &account, QWidget *parent = nullptr);

    // Shown, read-only: the invoice and customer, and the first open row.
    QLineEdit *edtINSM_INVL_No, *edtINSM_Date, *edtCUST_Code, *edtCUST_Name, *edtCUST_Tel1, *edtCUST_Mobile1,
        *edtINSM_Row, *edtINSM_Fee, *edtINSM_Delay_Day, *edtINSM_Delay_Fee, *edtPayable, *edtInvoiceLeft;
    // The open rows with what the typed amount pays of each.
    QTableWidget *sgOpenRows;
    QLabel *lblAllocation;
    // Entered.
    JalaliDateEdit *dtpckrINSM_Pay_Date;
    QTimeEdit *tmINSM_Pay_Time;
    QLineEdit *edtINSM_Tracking_Code;
    QComboBox *cbbINSM_Pay_Mode;
    QLineEdit *edtINSM_Payed_Fee;
    QPlainTextEdit *mmINSM_Pay_Description;
    QCheckBox *chkPrintReceipt;
    TvxButton *btnPayed, *btnPayoff, *btnHistory, *btnCancel;

    enum Column { ColRow, ColDueDate, ColFee, ColDays, ColDelay, ColLeft, ColThisPayment, ColumnCount };

    const InvoiceAccount &account() const { return m_account; }
    // The receipt of the payment stored by this dialog; 0 before.
    qint64 storedReceipt() const { return m_receipt; }
    // A payment was stored (InstallmentPaid); the dialog has closed or is closing.
    bool installmentPaid() const { return m_paid; }

public slots:
    // Stores the typed amount and closes; a refusal is told and the dialog stays open.
    void payedClick();
    // Stores what closes the invoice today, after the user confirms the figure.
    void payoffClick();
    void historyClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the invoice again as of the pay date (a changed date changes the days late and fees).
    void reload();
    void showAccount();
    void showAllocation();
    // The typed amount, or nullopt after telling the user what is wrong with it.
    std::optional<qint64> typedAmount();
    void finish(const PaymentOutcome &outcome);

    InvoiceAccount m_account;
    qint64 m_receipt = 0;
    bool m_paid = false;
    bool m_amountTyped = false;
};
