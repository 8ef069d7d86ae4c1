#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "FormulaError.h"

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

// The formula filled in with the values and computed like a spreadsheet cell. Besides numbers,
// the tokens, + - * / ^ with the usual precedence (^ from left to right), unary minus and plus
// (binding tighter than ^: -2^2 is 4), brackets and a trailing % (per cent), it accepts the
// comparisons = <> < > <= >= (also == and !=, compared at 15 significant digits, giving 1 or 0)
// and the functions IF(c, a, b), MIN, MAX, ROUND(x, n), ROUNDUP(x, n), ROUNDDOWN(x, n) and ABS,
// in any letter case; arguments are separated by commas (or semicolons), and a comma anywhere else
// is a fault. Line feeds count as blanks; Persian digits are read as digits (and "٫" as the decimal
// point), × and ÷ as * and /. The result is read back at 15 significant digits, as a cell shows
// it. Throws FormulaError, also when any step gives a value that is not a finite number.
double EvaluateFormula(const QString &formula, const FormulaValues &values);

// Rounds up to the next whole thousand rials; whole thousands (to within 0.05 rial) and zero stay;
// a negative amount is only rounded to a tenth of a rial. Exact for any amount: the decimal digits
// of x are rounded, not a scaled binary fraction.
double RoundUpToThousand(double x);

// RoundUpToThousand(EvaluateFormula(formula, values)). Throws FormulaError.
double ApplyFormula(const QString &formula, const FormulaValues &values);

// Checks a formula as it is being written, with each of `tokens` standing for a sample value.
// Empty when it computes (or is empty); otherwise the Persian message of its first fault.
// Faults that depend on the figures (a division by zero) are not reported here.
QString CheckFormula(const QString &formula, const QStringList &tokens);
