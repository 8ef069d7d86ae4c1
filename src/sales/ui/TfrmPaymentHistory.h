#pragma once
#include "common/ui/TvxDialog.h"
#include "sales/PaymentLedger.h"

class QLineEdit;
class QTableWidget;
class TvxButton;

// The payment records of one invoice, oldest first: each payment, payoff and reversal with its
// receipt number. From here a receipt is printed again, and the latest payment still standing is
// reversed with a reason (a new record; nothing is deleted).
class TfrmPaymentHistory : public TvxDialog
{
    Q_OBJECT
public:
    // Shows the invoice's records modally; true when a payment was reversed.
    static bool showFor(QWidget *owner, qint64 invoiceNo);

    TfrmPaymentHistory(qint64 invoiceNo, QWidget *parent = nullptr);

    QTableWidget *sgPayments;
    QLineEdit *edtReason;
    TvxButton *btnReverse, *btnPrintReceipt, *btnClose;

    enum Column { ColReceipt, ColKind, ColDate, ColTime, ColAmount, ColPayMode, ColTracking, ColUser, ColState, ColumnCount };

    bool reversed() const { return m_reversed; }

public slots:
    void reverseClick();
    void printReceiptClick();

private:
    void reload();
    // The receipt number of the chosen row; 0 (after telling the user) when none is chosen.
    qint64 chosenReceipt();

    qint64 m_invoiceNo = 0;
    QList<PaymentRecord> m_records;
    bool m_reversed = false;
};
