#pragma once
#include "common/ui/TvxDialog.h"

// The installment calculator: a modal dialog opened for each use. How it opens
// (stand-alone or for the invoice editor) comes from Shared::CalculatorMode.
class TfrmFormulaCalculate : public TvxDialog
{
    Q_OBJECT
public:
    explicit TfrmFormulaCalculate(QWidget *parent = nullptr);
};
