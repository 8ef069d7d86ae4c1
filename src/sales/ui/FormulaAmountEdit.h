#pragma once
#include <QDoubleSpinBox>

// An amount in rials shown with thousands separators and the unit, "1,400,000 ريال".
class FormulaAmountEdit : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit FormulaAmountEdit(QWidget *parent = nullptr);

    static QString format(double value);

protected:
    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
};
