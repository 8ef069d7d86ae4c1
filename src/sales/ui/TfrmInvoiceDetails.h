#pragma once
#include "common/ui/TvxDialog.h"

class JalaliDateEdit;
class QLabel;
class QLineEdit;
class TvxButton;

// The last look at an invoice before it is stored: the figures the editor is about to write, read
// from Shared::InvoiceSummary, and the question whether they are right. Only "بله" sets
// Shared::InvoiceDetailsConfirmed; "خیر" and the close mark leave it false.
class TfrmInvoiceDetails : public TvxDialog
{
    Q_OBJECT
public:
    // The summary's thirteen values, in this order.
    enum Value {
        Number, InvoiceDate, CustomerCode, CustomerName, Phone, Mobile, Total, TotalWords,
        Prepayment, InstallmentCount, InstallmentFee, PayDay, StartDate, ValueCount
    };
    // The shared summary text of the values (one a line; amounts as plain digits, dates "YYYY/MM/DD").
    static QString summaryText(const QStringList &values);
    static QStringList summaryValues(const QString &summary);
    static QString question();

    explicit TfrmInvoiceDetails(QWidget *parent = nullptr);

    QLineEdit *edtINVL_No, *edtCUST_Code, *edtCUST_Name, *edtCUST_Tel1, *edtCUST_Mobile1;
    QLineEdit *edtTotal, *edtTotalWords, *edtPayFee, *edtInsmFee, *edtInsmNum, *edtPayDay;
    JalaliDateEdit *dtpINVL_Date, *dtpStartDate;
    QLabel *lblQuestion;
    TvxButton *btnYes, *btnNo;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill();
};
