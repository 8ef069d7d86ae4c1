#pragma once
#include <QObject>
#include <QString>
#include <functional>

class FormulaAmountEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;

// The input and output fields that the calculator and the formula designer share, and their
// arithmetic: the Enter key fills the prepayment, calculate() all three results.
// The owning dialog lays the fields out and says where the formulas come from.
class FormulaFigures : public QObject
{
    Q_OBJECT
public:
    explicit FormulaFigures(QWidget *owner);

    // The formula texts of one run; the designer hands its boxes, the calculator the stored ones.
    std::function<QString()> prepaymentFormula;
    std::function<QString()> installmentFormula;
    std::function<QString()> chequeFormula;

    // Inputs
    FormulaAmountEdit *edtKalaFee;   // "قیمت کالا :"
    FormulaAmountEdit *edtPish;      // "پیش پرداخت :" (set by the prepayment formula)
    QSpinBox *edtGestQty;            // "تعداد اقساط :"
    FormulaAmountEdit *edtTashilat;  // "مبلغ تسهیلات :"
    // Outputs
    FormulaAmountEdit *edtInsmFee;   // "مبلغ اقساط :"
    QLineEdit *edtInsmFeeWords;
    FormulaAmountEdit *edtChequeFee; // "مبلغ چک :"
    QLineEdit *edtChequeFeeWords;
    // The labels of the fields above, in the same order.
    QLabel *lblKalaFee, *lblPish, *lblGestQty, *lblTashilat, *lblInsmFee, *lblChequeFee;

    // The widget that gets the focus after the last input (the calculate button).
    QWidget *afterLastInput = nullptr;

    // Prepayment, installment amount and cheque amount, in this order, each with the prepayment
    // of this run. A formula that does not compute stops the run with a warning; the results
    // already computed keep their values. True when all three were computed.
    bool calculate();
    // The Enter key in an input field: financed amount from the price when it is 0, then the prepayment.
    void enterPressed(QWidget *field, bool backwards);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool apply(const QString &formula, const QString &name, double *result);
    QList<QWidget *> inputs() const;
    QWidget *m_owner;
};
