#pragma once
#include "common/ui/TvxDialog.h"

#include <optional>

class FormulaFigures;
class QLabel;
class QPlainTextEdit;
class TvxButton;

// The four formulas handed between the settings screen and the formula designer.
struct FormulaTexts {
    QString PrepaymentFormulaText;
    QString InstallmentFormulaText;
    QString ChequeFormulaText;
    QString DelayFormulaText;
};

// The formula designer, a modal dialog created for each use. It starts from the four formulas it is
// opened with; "اعمال شود" hands the edited texts back (applied(), and appliedTexts() once it has closed).
// Each box reports a formula that does not compute as it is typed.
class TfrmFormulaCreator : public TvxDialog
{
    Q_OBJECT
public:
    explicit TfrmFormulaCreator(const FormulaTexts &start, QWidget *parent = nullptr);

    // The texts "اعمال شود" handed back, trimmed (FormulasApplied); nothing when left otherwise.
    const std::optional<FormulaTexts> &appliedTexts() const { return m_result; }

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

signals:
    void applied(const FormulaTexts &texts);

public slots:
    void applyClick();

private:
    QWidget *formulaBox(const char *name, const QString &heading, const QList<QPair<QString, QString>> &tokens,
                        QPlainTextEdit **edit, QLabel **error);
    std::optional<FormulaTexts> m_result;
};
