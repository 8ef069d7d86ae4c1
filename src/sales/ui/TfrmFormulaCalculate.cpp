#include "TfrmFormulaCalculate.h"
#include "data/SharedValues.h"

TfrmFormulaCalculate::TfrmFormulaCalculate(QWidget *parent)
    : TvxDialog(parent)
{
    setObjectName(QStringLiteral("frmFormulaCalculate"));
    setTitle(QStringLiteral("محاسبه اقساط"));
}
