#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <stdexcept>

// The shop's installment formulas: free texts in terms of a few bracketed tokens, filled in
// and computed like a spreadsheet cell, every result rounded up to whole thousands of rials.

// The tokens a formula may contain.
namespace FormulaToken {
inline const QString Price = QStringLiteral("[KALAFEE]");        // price of the goods
inline const QString Prepayment = QStringLiteral("[PISH]");      // prepayment
inline const QString Financed = QStringLiteral("[TASHILAT]");    // amount financed
inline const QString Count = QStringLiteral("[GESTQTY]");        // number of installments
inline const QString DelayDays = QStringLiteral("[DLYDAY]");     // days of delay
inline const QString InstallmentFee = QStringLiteral("[INSMFEE]"); // installment amount
} // namespace FormulaToken

// Token -> value, replaced in this order.
using FormulaValues = QList<QPair<QString, double>>;

// The values of the prepayment, installment and cheque formulas.
FormulaValues SaleFormulaValues(double price, double prepayment, double financed, double count);
// The values of the delay formula.
FormulaValues DelayFormulaValues(double delayDays, double installmentFee);

// A formula that cannot be computed. message() is Persian and tells what is wrong and,
// when it is known, where; position() is the 1-based character of the formula text (0: unknown).
class FormulaError : public std::runtime_error
{
public:
    FormulaError(const QString &message, int position)
        : std::runtime_error(message.toStdString()), m_message(message), m_position(position)
    {
    }
    QString message() const { return m_message; }
    int position() const { return m_position; }

private:
    QString m_message;
    int m_position;
};

// The formula filled in with the values and computed. Besides numbers, the tokens,
// + - * / ^ with the usual precedence, unary minus, brackets and a trailing % (per cent), it accepts
// the comparisons = <> < > <= >= (also == and !=) and the functions IF(c, a, b), MIN, MAX, ROUND(x, n),
// ROUNDUP(x, n), ROUNDDOWN(x, n) and ABS, in any letter case; arguments are separated by commas
// (or semicolons). Line feeds count as blanks; Persian digits are read as digits. Throws FormulaError.
double EvaluateFormula(const QString &formula, const FormulaValues &values);

// Rounds up to the next whole thousand rials; whole thousands (to within 0.05 rial) and zero stay;
// a negative amount is only rounded to a tenth of a rial.
double RoundUpToThousand(double x);

// RoundUpToThousand(EvaluateFormula(formula, values)). Throws FormulaError.
double ApplyFormula(const QString &formula, const FormulaValues &values);

// Checks a formula as it is being written, with each of `tokens` standing for a sample value.
// Empty when it computes (or is empty); otherwise the Persian message of its first fault.
// Faults that depend on the figures (a division by zero) are not reported here.
QString CheckFormula(const QString &formula, const QStringList &tokens);
