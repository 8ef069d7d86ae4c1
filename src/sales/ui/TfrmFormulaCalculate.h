#pragma once
#include "common/ui/TvxDialog.h"

class FormulaFigures;
class TvxButton;

// The installment calculator, a modal dialog created for each use:
//   TfrmFormulaCalculate dialog(this); dialog.exec();
// Shared::CalculatorMode says how it opens: 0 for the invoice editor (the price starts as
// Shared::CalculatorInvoiceTotal, "اعمال شود" hands the figures back through the Shared::Calculator...
// values and HandOver::calculatorApplied), anything else stand-alone (no hand-over).
class TfrmFormulaCalculate : public TvxDialog
{
    Q_OBJECT
public:
    explicit TfrmFormulaCalculate(QWidget *parent = nullptr);

    bool invoiceMode() const { return m_invoiceMode; }
    // False when the settings lack one of the three formulas; "محاسبه شود" is then hidden.
    bool formulasReady() const { return m_formulasReady; }
    static QString missingFormulasMessage();

    FormulaFigures *figures;
    TvxButton *btnCalculate;
    TvxButton *btnApply;
    TvxButton *btnExit;

public slots:
    void applyClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_invoiceMode = false;
    bool m_formulasReady = false;
    bool m_warned = false;
    QString m_prepayment, m_installment, m_cheque;
};
