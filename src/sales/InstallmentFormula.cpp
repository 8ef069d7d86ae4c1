#include "InstallmentFormula.h"

#include "FormulaExpression.h"
#include "common/DecimalNumber.h"

#include <cmath>

FormulaValues SaleFormulaValues(double price, double prepayment, double financed, double count)
{
    return {{FormulaToken::Price, price},
            {FormulaToken::Prepayment, prepayment},
            {FormulaToken::Financed, financed},
            {FormulaToken::Count, count}};
}

FormulaValues DelayFormulaValues(double delayDays, double installmentFee)
{
    return {{FormulaToken::DelayDays, delayDays}, {FormulaToken::InstallmentFee, installmentFee}};
}

double EvaluateFormula(const QString &formula, const FormulaValues &values)
{
    QStringList tokens;
    QList<double> numbers;
    for (const auto &[token, value] : values) {
        tokens.append(token);
        numbers.append(value);
    }
    const double result = FormulaExpression(formula, tokens).evaluate(numbers);
    // The value as a spreadsheet cell shows it (15 significant digits), read back as a number.
    return DecimalNumber::fromDouble(result, 15).toDouble();
}

double RoundUpToThousand(double x)
{
    if (!std::isfinite(x))
        return x;
    // x in tenths of a rial, the tie going to the even neighbour.
    const DecimalNumber tenths = DecimalNumber::fromDouble(x).rounded(1, DecimalNumber::Rounding::HalfEven);
    // A positive amount goes up to the next whole thousand; one that already is a whole thousand
    // stays. Zero and negative amounts keep their tenths.
    if (tenths.isZero() || tenths.isNegative())
        return tenths.toDouble();
    return tenths.rounded(-3, DecimalNumber::Rounding::Ceiling).toDouble();
}

double ApplyFormula(const QString &formula, const FormulaValues &values)
{
    return RoundUpToThousand(EvaluateFormula(formula, values));
}

QString CheckFormula(const QString &formula, const QStringList &tokens)
{
    if (formula.trimmed().isEmpty())
        return QString();
    try {
        const FormulaExpression readable(formula, tokens);
        Q_UNUSED(readable)
    } catch (const FormulaError &e) {
        return e.message();
    }
    return QString();
}
