#pragma once
#include "common/ui/TvxDialog.h"

#include <optional>

class FormulaFigures;
class TvxButton;

// How the calculator opens: for the invoice editor (the price starts as the invoice total and
// "اعمال شود" hands the figures back) or stand-alone from the home screen (nothing handed back).
struct CalculatorRequest {
    enum Mode { ForInvoice = 0, StandAlone = 3 };
    int CalculatorMode = StandAlone;
    double CalculatorInvoiceTotal = 0;
};

// The figures "اعمال شود" hands back to the invoice editor.
struct CalculatorResult {
    double CalculatorPrepayment = 0;
    int CalculatorInstallmentCount = 0;
    double CalculatorInstallmentFee = 0;
};

// The installment calculator, a modal dialog created for each use:
//   TfrmFormulaCalculate dialog({CalculatorRequest::StandAlone}, this); dialog.exec();
// Opened for an invoice, "اعمال شود" emits applied() and closes; appliedFigures() keeps them.
class TfrmFormulaCalculate : public TvxDialog
{
    Q_OBJECT
public:
    explicit TfrmFormulaCalculate(const CalculatorRequest &request, QWidget *parent = nullptr);

    // The figures handed back (CalculatorApplied); nothing when the dialog was left otherwise.
    const std::optional<CalculatorResult> &appliedFigures() const { return m_result; }

    bool invoiceMode() const { return m_invoiceMode; }
    // False when the settings lack one of the three formulas; "محاسبه شود" is then hidden.
    bool formulasReady() const { return m_formulasReady; }
    static QString missingFormulasMessage();

    FormulaFigures *figures;
    TvxButton *btnCalculate;
    TvxButton *btnApply;
    TvxButton *btnExit;

signals:
    void applied(const CalculatorResult &result);

public slots:
    void applyClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_invoiceMode = false;
    bool m_formulasReady = false;
    bool m_warned = false;
    QString m_prepayment, m_installment, m_cheque;
    std::optional<CalculatorResult> m_result;
};
