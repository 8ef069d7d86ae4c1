/*
 * Creates the price, prepayment, count and financed-amount inputs, the three result fields and
 * their labels on the owning widget. It runs the formulas supplied through the three std::function
 * members. apply() reads all four inputs afresh on each call, so a formula run after the
 * prepayment is filled sees the new prepayment. An event filter on the inputs turns Enter and
 * Shift+Enter into enterPressed(), which commits typed text, fills defaults and moves the focus.
 * calculate() fills the three results in order and stops at the first formula that fails.
 */
#include "FormulaFigures.h"
#include "common/Palette.h"
#include "FormulaAmountEdit.h"
#include "common/NumberToWords.h"
#include "common/ui/TvxMessageBox.h"
#include "sales/InstallmentFormula.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QSpinBox>
#include <cmath>

namespace {
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setStyleSheet(Palette::sheet(QStringLiteral("color: @Text;")));
    return l;
}

// Words fields are read-only and take no focus, so keyboard navigation passes them by.
QLineEdit *wordsField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(Palette::sheet(QStringLiteral("QLineEdit { border: none; background: transparent; color: @Navy; }")));
    return e;
}

QString amountWords(double amount)
{
    // The amount is rounded to a whole rial before it is spelled out.
    return NumberToWords(QString::number(static_cast<qint64>(std::llround(amount)))).trimmed() + QStringLiteral(" ") +
           QStringLiteral("ریال");
}
} // namespace

FormulaFigures::FormulaFigures(QWidget *owner) : QObject(owner), m_owner(owner)
{
    edtKalaFee = new FormulaAmountEdit(owner);
    edtKalaFee->setObjectName(QStringLiteral("edtKalaFee"));
    edtPish = new FormulaAmountEdit(owner);
    edtPish->setObjectName(QStringLiteral("edtPish"));
    edtPish->setReadOnly(true);
    edtGestQty = new QSpinBox(owner);
    edtGestQty->setObjectName(QStringLiteral("edtGestQty"));
    edtGestQty->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtGestQty->setRange(1, 360);
    edtGestQty->setValue(6);
    edtGestQty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtGestQty->setFixedHeight(28);
    edtTashilat = new FormulaAmountEdit(owner);
    edtTashilat->setObjectName(QStringLiteral("edtTashilat"));
    edtInsmFee = new FormulaAmountEdit(owner);
    edtInsmFee->setObjectName(QStringLiteral("edtInsmFee"));
    edtInsmFee->setReadOnly(true);
    edtInsmFeeWords = wordsField(owner, "edtInsmFeeWords");
    edtChequeFee = new FormulaAmountEdit(owner);
    edtChequeFee->setObjectName(QStringLiteral("edtChequeFee"));
    edtChequeFee->setReadOnly(true);
    edtChequeFeeWords = wordsField(owner, "edtChequeFeeWords");
    // Read-only results get the palette's read-only background.
    for (FormulaAmountEdit *readOnly : {edtPish, edtInsmFee, edtChequeFee})
        readOnly->setStyleSheet(Palette::sheet(QStringLiteral("QDoubleSpinBox { background: @ReadOnly; }")));

    lblKalaFee = label(owner, "lblKalaFee", QStringLiteral("قیمت کالا :"));
    lblPish = label(owner, "lblPish", QStringLiteral("پیش پرداخت :"));
    lblGestQty = label(owner, "lblGestQty", QStringLiteral("تعداد اقساط :"));
    lblTashilat = label(owner, "lblTashilat", QStringLiteral("مبلغ تسهیلات :"));
    lblInsmFee = label(owner, "lblInsmFee", QStringLiteral("مبلغ اقساط :"));
    lblChequeFee = label(owner, "lblChequeFee", QStringLiteral("مبلغ چک :"));

    // The read-only prepayment field gets the filter too, so Enter there also moves on.
    for (QWidget *w : inputs())
        w->installEventFilter(this);
}

QList<QWidget *> FormulaFigures::inputs() const { return {edtKalaFee, edtPish, edtGestQty, edtTashilat}; }

bool FormulaFigures::apply(const QString &formula, const QString &name, double *result)
{
    // An unset formula callback reaches here as an empty formula text from the callers.
    const FormulaValues values =
        SaleFormulaValues(edtKalaFee->value(), edtPish->value(), edtTashilat->value(), edtGestQty->value());
    try {
        *result = ApplyFormula(formula, values);
        return true;
    } catch (const FormulaError &e) {
        TvxMessageBox::warn(m_owner, QStringLiteral("%1 قابل محاسبه نیست:\n%2").arg(name, e.message()));
        return false;
    }
}

bool FormulaFigures::calculate()
{
    double value = 0;
    if (!apply(prepaymentFormula ? prepaymentFormula() : QString(), QStringLiteral("فرمول محاسبه پیش پرداخت"), &value))
        return false;
    // Set before the next formula runs, since apply() reads edtPish again.
    edtPish->setValue(value);
    if (!apply(installmentFormula ? installmentFormula() : QString(), QStringLiteral("فرمول محاسبه اقساط"), &value))
        return false;
    edtInsmFee->setValue(value);
    edtInsmFeeWords->setText(amountWords(value));
    if (!apply(chequeFormula ? chequeFormula() : QString(), QStringLiteral("فرمول محاسبه چک تضمین"), &value))
        return false;
    edtChequeFee->setValue(value);
    edtChequeFeeWords->setText(amountWords(value));
    return true;
}

void FormulaFigures::enterPressed(QWidget *field, bool backwards)
{
    // A value being typed counts as entered.
    for (QAbstractSpinBox *box : {static_cast<QAbstractSpinBox *>(edtKalaFee), static_cast<QAbstractSpinBox *>(edtGestQty),
                                  static_cast<QAbstractSpinBox *>(edtTashilat)})
        box->interpretText();
    // A financed amount of 0 defaults to the whole price.
    if (edtTashilat->value() == 0)
        edtTashilat->setValue(edtKalaFee->value());
    const QString formula = prepaymentFormula ? prepaymentFormula() : QString();
    double value = 0;
    // Without a prepayment formula there is nothing to work out yet.
    if (!formula.trimmed().isEmpty() && apply(formula, QStringLiteral("فرمول محاسبه پیش پرداخت"), &value))
        edtPish->setValue(value);

    // A field the user cannot type into (the prepayment the formula fills) is passed over.
    const auto typable = [](QWidget *w) {
        const auto *box = qobject_cast<QAbstractSpinBox *>(w);
        return w->isVisibleTo(w->window()) && w->isEnabled() && !(box && box->isReadOnly());
    };
    const QList<QWidget *> order = inputs();
    QWidget *next = nullptr;
    // Steps from the field's position in input order. For example, forward Enter in the price
    // field tries the read-only prepayment, skips it and lands on the count. For a field not in
    // the list, the forward search starts at the price and the backward search does not run.
    for (int i = int(order.indexOf(field)) + (backwards ? -1 : 1); i >= 0 && i < order.size(); i += backwards ? -1 : 1)
        if (typable(order.at(i))) {
            next = order.at(i);
            break;
        }
    // Going forward past the last input, the focus goes to afterLastInput when it is set. Going
    // back from the first input, the focus stays where it is.
    if (!next && !backwards)
        next = afterLastInput;
    if (next)
        next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

bool FormulaFigures::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Only the inputs carry this filter, so watched is one of those widgets; Shift selects
            // the backward direction.
            enterPressed(static_cast<QWidget *>(watched), key->modifiers() & Qt::ShiftModifier);
            // The key is consumed, so the spin box itself never sees this Enter.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
