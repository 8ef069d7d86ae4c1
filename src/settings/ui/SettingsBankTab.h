#pragma once
#include "settings/SettingsRecord.h"

#include <QScrollArea>

class QLineEdit;

// The settings tab of the shop's bank account, printed on booklets and receipts.
class SettingsBankTab : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsBankTab(QWidget *parent = nullptr);

    void load(const SettingsRecord &r);
    // Writes this tab's part into `r`.
    void store(SettingsRecord &r) const;

    QLineEdit *edtSET_Bank_Name, *edtSET_Bank_ACC_Name, *edtSET_Bank_ACC_No, *edtSET_Bank_ACC_Card, *edtSET_Bank_ACC_Shaba;

private:
    QList<QPair<QLineEdit *, QString SettingsRecord::*>> fields() const;
};
