// Previews of the settings screen's tabs, the formula designer and the installment calculator.
#include "PreviewRegistry.h"
#include "data/SharedValues.h"
#include "data/TDM.h"
#include "sales/ui/FormulaAmountEdit.h"
#include "sales/ui/FormulaFigures.h"
#include "sales/ui/TfrmFormulaCalculate.h"
#include "sales/ui/TfrmFormulaCreator.h"
#include "settings/SettingsStore.h"

#include <QPlainTextEdit>
#include <QSpinBox>

namespace {
// The shop's formulas, stored as the settings screen would.
void seedFormulas()
{
    SettingsStore store(TDM::instance().db());
    SettingsRecord r = store.loadOrDefaults();
    if (r.installmentFormula.isEmpty()) {
        r.coName = QStringLiteral("فروشگاه لوازم خانگی آریا");
        r.prepaymentFormula = QStringLiteral("[KALAFEE]*0.3");
        r.installmentFormula = QStringLiteral("([KALAFEE]-[PISH])*1.2/[GESTQTY]");
        r.chequeFormula = QStringLiteral("ROUNDUP([TASHILAT]*1.5, -5)");
        r.delayFormula = QStringLiteral("[INSMFEE]*[DLYDAY]*0.001");
        store.save(r);
    }
}
} // namespace

REGISTER_PREVIEW("dialog_formula_calculate_invoice", [] {
    seedFormulas();
    Shared::CalculatorMode = 0;
    Shared::CalculatorInvoiceTotal = 48500000;
    auto *d = new TfrmFormulaCalculate;
    d->figures->edtGestQty->setValue(10);
    d->figures->edtTashilat->setValue(48500000);
    d->figures->calculate();
    return static_cast<QWidget *>(d);
});
REGISTER_PREVIEW("dialog_formula_calculate_standalone", [] {
    seedFormulas();
    Shared::CalculatorMode = 3;
    auto *d = new TfrmFormulaCalculate;
    d->figures->edtKalaFee->setValue(12750000);
    d->figures->edtTashilat->setValue(12750000);
    d->figures->calculate();
    Shared::CalculatorMode = 0;
    return static_cast<QWidget *>(d);
});
REGISTER_PREVIEW("dialog_formula_creator", [] {
    Shared::PrepaymentFormulaText = QStringLiteral("[KALAFEE]*0.3");
    Shared::InstallmentFormulaText = QStringLiteral("([KALAFEE]-[PISH])*1.2\n/[GESTQTY]");
    Shared::ChequeFormulaText = QStringLiteral("ROUNDUP([TASHILAT]*1.5, -5)");
    Shared::DelayFormulaText = QStringLiteral("[INSMFEE]*[DLYDAY]*0.001");
    auto *d = new TfrmFormulaCreator;
    d->figures->edtKalaFee->setValue(10000000);
    d->figures->edtTashilat->setValue(10000000);
    d->figures->calculate();
    return static_cast<QWidget *>(d);
});
REGISTER_PREVIEW("dialog_formula_creator_fault", [] {
    Shared::PrepaymentFormulaText = QStringLiteral("[KALAFEE]*0.3");
    Shared::InstallmentFormulaText = QStringLiteral("([KALAFEE]-[PISH]*1.2/[GESTQTY]");
    Shared::ChequeFormulaText = QStringLiteral("[TASHILAT]*rate");
    Shared::DelayFormulaText = QStringLiteral("[INSMFEE]*[KALAFEE]");
    auto *d = new TfrmFormulaCreator;
    return static_cast<QWidget *>(d);
});
