#pragma once
#include "sales/ui/TfrmFormulaCreator.h"
#include "settings/SettingsRecord.h"

#include <QScrollArea>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class TvxButton;

// The settings tab of the installment formulas (written in the formula designer) and of the
// collecting rules: grace days, the delay fee's cap, the payoff discount, what a payment covers first.
class SettingsFormulasTab : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsFormulasTab(QWidget *parent = nullptr);

    void load(const SettingsRecord &r);
    // Writes this tab's part into `r`.
    void store(SettingsRecord &r) const;
    // Empty when the collecting formulas can be computed; else the Persian reason, with the
    // field to put right in `field`.
    QString problem(QLineEdit **field) const;

    QLineEdit *edtPishPardakht, *edtFormula, *edtCheque_Guarantee, *edtDelay;
    TvxButton *btnFormulaCreate;
    QSpinBox *edtDelayGraceDays;
    QLineEdit *edtDelayCap, *edtPayoffDiscount;
    QCheckBox *chkDelayFeeLast;

public slots:
    void formulaCreateClick();
    // Shows the formulas the designer applied.
    void takeAppliedFormulas(const FormulaTexts &texts);

private:
    QList<QLineEdit *> formulaFields() const { return {edtPishPardakht, edtFormula, edtCheque_Guarantee, edtDelay}; }
};
