/*
 * Reads and stores the shop's collection rules and computes from them the days late, the delay fee
 * and the early-payoff discount. load takes the delay formula from the first Settings row and the
 * other rules from the options in one read; saveOptions writes back all but the delay formula.
 * Every formula amount passes through wholeRials, which throws FormulaError on a value that is not
 * finite or is too large.
 */
#include "CollectionRules.h"
#include "InstallmentFormula.h"
#include "common/JalaliDate.h"
#include "data/SqliteStatement.h"
#include "settings/OptionStore.h"

#include <cmath>

const QString CollectionRules::GraceDaysOption = QStringLiteral("DelayGraceDays");
const QString CollectionRules::CapOption = QStringLiteral("DelayFeeCap");
const QString CollectionRules::FeeLastOption = QStringLiteral("DelayFeeLast");
const QString CollectionRules::PayoffDiscountOption = QStringLiteral("PayoffDiscount");
const QString CollectionRules::ReceiptSmsOption = QStringLiteral("ReceiptSmsText");
const QString CollectionRules::RemainingToken = QStringLiteral("[MANDE]");
const QString CollectionRules::RowsNotDueToken = QStringLiteral("[GESTMANDE]");

namespace {
// The 9.2e18 bound sits just below the largest qint64, about 9.22e18, so llround never overflows;
// halves round away from zero, so 2.5 gives 3.
qint64 wholeRials(double v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        throw FormulaError(QStringLiteral("مبلغ حاصل از فرمول بیش از حد بزرگ است."), 0);
    return std::llround(v);
}
} // namespace

CollectionRules CollectionRules::load(const QSqlDatabase &db)
{
    CollectionRules r;
    {
        SqliteStatement q(db, QStringLiteral("SELECT SET_Delay FROM Settings ORDER BY rowid LIMIT 1"),
                          SqliteStatement::Reuse::Kept);
        // With no Settings row the formula stays empty, and delayFee then charges nothing.
        if (q.next())
            r.delayFormula = q.text(0).trimmed();
    }
    // One read for every option: a payment loads them each time.
    const QHash<QString, QString> o =
        OptionStore(db).values({GraceDaysOption, CapOption, FeeLastOption, PayoffDiscountOption, ReceiptSmsOption});
    // A missing option counts as 0, and the value is kept within 0 to 3650 days: "-4" gives 0,
    // "5000" gives 3650.
    r.graceDays = qBound(0, o.value(GraceDaysOption, QStringLiteral("0")).toInt(), 3650);
    r.capFormula = o.value(CapOption).trimmed();
    // Only the exact text "TRUE", as saveOptions writes it, sets the flag.
    r.feeLast = o.value(FeeLastOption) == QLatin1String("TRUE");
    r.payoffDiscountFormula = o.value(PayoffDiscountOption).trimmed();
    r.receiptSmsTemplate = o.value(ReceiptSmsOption);
    return r;
}

void CollectionRules::saveOptions(const QSqlDatabase &db) const
{
    OptionStore options(db);
    // A negative grace is stored as 0.
    options.setValue(GraceDaysOption, QString::number(qMax(0, graceDays)));
    options.setValue(CapOption, capFormula.trimmed());
    options.setValue(FeeLastOption, feeLast ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    options.setValue(PayoffDiscountOption, payoffDiscountFormula.trimmed());
    options.setValue(ReceiptSmsOption, receiptSmsTemplate);
}

qint64 CollectionRules::daysLate(const QString &dueDate, const QDate &payDate)
{
    const QDate due = JalaliDate::fromText(dueDate.trimmed());
    if (!due.isValid() || !payDate.isValid())
        return 0;
    // A payment on or before the due date counts 0 days; due on the 1st and paid on the 11th gives
    // 10.
    return qMax<qint64>(0, due.daysTo(payDate));
}

qint64 CollectionRules::delayFee(qint64 days, qint64 installmentFee) const
{
    // With 5 grace days, 5 days late costs nothing and 6 goes to the formula.
    if (days <= graceDays || delayFormula.trimmed().isEmpty() || installmentFee <= 0)
        return 0;
    qint64 fee = wholeRials(ApplyFormula(delayFormula, DelayFormulaValues(double(days), double(installmentFee))));
    if (!capFormula.isEmpty()) {
        // The cap formula is evaluated with 0 days; a negative cap counts as 0, so the fee becomes
        // 0. For example, a fee of 50,000 with a cap of 30,000 gives 30,000.
        const qint64 cap = wholeRials(ApplyFormula(capFormula, DelayFormulaValues(0, double(installmentFee))));
        fee = qMin(fee, qMax<qint64>(0, cap));
    }
    return qMax<qint64>(0, fee);
}

qint64 CollectionRules::payoffDiscount(qint64 remaining, int rowsNotDue) const
{
    if (payoffDiscountFormula.isEmpty() || remaining <= 0)
        return 0;
    const FormulaValues values = {{RemainingToken, double(remaining)}, {RowsNotDueToken, double(rowsNotDue)}};
    // A discount is the shop's to give: rounded down to whole rials, not up to thousands.
    const double d = EvaluateFormula(payoffDiscountFormula, values);
    // Floored, then kept within 0 and the remaining amount: with 1,000,000 remaining, 12,345.7
    // gives 12,345 and 2,000,000 gives 1,000,000.
    return qBound<qint64>(0, wholeRials(std::floor(d)), remaining);
}
