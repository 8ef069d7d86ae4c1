#pragma once
#include "common/ui/TvxDialog.h"

class JalaliDateEdit;
class QLabel;
class QLineEdit;
class TvxButton;

// The last look at an invoice before it is stored: the figures the editor is about to write (the
// InvoiceSummary it is opened with), and the question whether they are right. Only "بله" confirms;
// "خیر" and the close mark leave the invoice unconfirmed.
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

    explicit TfrmInvoiceDetails(const QString &InvoiceSummary, QWidget *parent = nullptr);
    // "بله" was pressed (InvoiceDetailsConfirmed).
    bool confirmed() const { return m_confirmed; }

    QLineEdit *edtINVL_No, *edtCUST_Code, *edtCUST_Name, *edtCUST_Tel1, *edtCUST_Mobile1;
    QLineEdit *edtTotal, *edtTotalWords, *edtPayFee, *edtInsmFee, *edtInsmNum, *edtPayDay;
    JalaliDateEdit *dtpINVL_Date, *dtpStartDate;
    QLabel *lblQuestion;
    TvxButton *btnYes, *btnNo;

signals:
    // The question was answered: true for "بله", false for "خیر".
    void answered(bool confirmed);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill(const QString &summary);
    bool m_confirmed = false;
};
