#pragma once
#include "common/ui/OpenRequest.h"
#include "common/ui/ScreenFrame.h"

class QLineEdit;
class QTableWidget;
class TvxButton;

// A customer's statement: every schedule row of the customer's invoices with what was due, what
// was paid and what is left. Read once, for the request's SelectedCustomerCode, when the screen is made.
class TfrmCustomerStatement : public ScreenFrame
{
    Q_OBJECT
public:
    explicit TfrmCustomerStatement(const OpenRequest &request = {}, QWidget *parent = nullptr);
    // What printing says when the customer has no installment to state.
    static QString nothingToPrintMessage();

    QLineEdit *edtCUST_Name, *edtCUST_Code, *edtCUST_Tel1, *edtCUST_Mobile1;
    QTableWidget *sgCustomerStatementList;
    // The customer's payments by receipt number.
    QTableWidget *sgPayments;
    TvxButton *btnStatement_Print;

public slots:
    void printClick();

private:
    void load();
    const QString m_customerCode;
};
