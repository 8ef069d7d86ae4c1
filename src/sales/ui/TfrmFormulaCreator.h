#pragma once
#include "common/ui/TvxDialog.h"

class FormulaFigures;
class QLabel;
class QPlainTextEdit;
class TvxButton;

// The formula designer, a modal dialog created for each use. It starts from the four
// Shared::...FormulaText values; "اعمال شود" hands the edited texts back (Shared::FormulasApplied,
// HandOver::formulasApplied). Each box reports a formula that does not compute as it is typed.
class TfrmFormulaCreator : public TvxDialog
{
    Q_OBJECT
public:
    explicit TfrmFormulaCreator(QWidget *parent = nullptr);

    QPlainTextEdit *mmoPishPardakht;
    QPlainTextEdit *mmoFormula;
    QPlainTextEdit *mmoCheque_Guarantee;
    QPlainTextEdit *mmoDelay;
    // Under each box: what is wrong with its formula (hidden while it computes).
    QLabel *lblPishPardakhtError;
    QLabel *lblFormulaError;
    QLabel *lblCheque_GuaranteeError;
    QLabel *lblDelayError;

    FormulaFigures *figures;
    TvxButton *btnCalculate;
    TvxButton *btnApply;
    TvxButton *btnExit;

    // The token button of a box with that caption (null when there is none).
    TvxButton *tokenButton(QPlainTextEdit *box, const QString &caption) const;

public slots:
    void applyClick();

private:
    QWidget *formulaBox(const char *name, const QString &heading, const QList<QPair<QString, QString>> &tokens,
                        QPlainTextEdit **edit, QLabel **error);
};
