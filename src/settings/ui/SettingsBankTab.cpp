/*
 * Builds the bank-account tab as five labelled text rows and moves their text to and from a
 * SettingsRecord. fields() pairs each line edit with a pointer to a SettingsRecord member, and
 * load and store walk that same list. A new field therefore needs its row here and one entry in
 * fields().
 */
#include "SettingsBankTab.h"
#include "SettingsFields.h"

#include <QGridLayout>
#include <QLineEdit>

using namespace SettingsFields;

SettingsBankTab::SettingsBankTab(QWidget *parent) : QScrollArea(parent)
{
    QWidget *panel = scrollingPanel(this, "pnlBank");
    QGridLayout *grid = titledGrid(panel, QStringLiteral("مشخصات حساب بانکی فروشگاه"), 2, 12, 6);
    const int row = addLabelledRows(grid, panel,
                                    {{&edtSET_Bank_Name, "edtSET_Bank_Name", QStringLiteral("نام بانک"), 50},
                                     {&edtSET_Bank_ACC_Name, "edtSET_Bank_ACC_Name", QStringLiteral("صاحب حساب"), 60},
                                     {&edtSET_Bank_ACC_No, "edtSET_Bank_ACC_No", QStringLiteral("شماره حساب"), 50},
                                     {&edtSET_Bank_ACC_Card, "edtSET_Bank_ACC_Card", QStringLiteral("شماره کارت"), 50},
                                     {&edtSET_Bank_ACC_Shaba, "edtSET_Bank_ACC_Shaba", QStringLiteral("شماره شبا"), 50}},
                                    1);
    for (QLineEdit *e : {edtSET_Bank_Name, edtSET_Bank_ACC_Name, edtSET_Bank_ACC_No, edtSET_Bank_ACC_Card, edtSET_Bank_ACC_Shaba}) {
        e->setMinimumWidth(260);
        e->setMaximumWidth(420);
    }
    // Account, card and Shaba numbers read left to right.
    for (QLineEdit *ltr : {edtSET_Bank_ACC_No, edtSET_Bank_ACC_Card, edtSET_Bank_ACC_Shaba})
        ltr->setLayoutDirection(Qt::LeftToRight);
    // Labels and fields stay together at the leading edge; the room left over stays beyond them.
    grid->setColumnStretch(1, 1);
    // Column 2 holds no widget. With a stretch of 3 against column 1's 1, it takes three quarters
    // of the spare width.
    grid->setColumnStretch(2, 3);
    // The row below the last field takes the spare height, which keeps the fields at the top.
    grid->setRowStretch(row, 1);
}

QList<QPair<QLineEdit *, QString SettingsRecord::*>> SettingsBankTab::fields() const
{
    return {{edtSET_Bank_Name, &SettingsRecord::bankName},
            {edtSET_Bank_ACC_Name, &SettingsRecord::bankAccName},
            {edtSET_Bank_ACC_No, &SettingsRecord::bankAccNo},
            {edtSET_Bank_ACC_Card, &SettingsRecord::bankAccCard},
            {edtSET_Bank_ACC_Shaba, &SettingsRecord::bankAccShaba}};
}

void SettingsBankTab::load(const SettingsRecord &r)
{
    for (const auto &[edit, field] : fields()) {
        edit->setText(r.*field);
        // Puts the cursor at the start, so a long value shows its beginning.
        edit->setCursorPosition(0);
    }
}

void SettingsBankTab::store(SettingsRecord &r) const
{
    for (const auto &[edit, field] : fields())
        r.*field = edit->text();
}
