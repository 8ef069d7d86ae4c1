/*
 * Builds the formulas tab: four read-only instalment formulas that change only through the formula
 * designer, and the collection rules, which are a grace period, a delay cap formula, a payoff
 * discount formula and a check box for the payment order. load and store move all of these to and
 * from a SettingsRecord. problem checks the two collection formulas against the tokens each may
 * use, so that a bad one can be refused before saving. The designer is opened with the current
 * four formulas, and its applied signal writes them back into the fields.
 */
#include "SettingsFormulasTab.h"
#include "common/Palette.h"
#include "SettingsFields.h"
#include "common/ui/TvxButton.h"
#include "sales/CollectionRules.h"
#include "sales/InstallmentFormula.h"
#include "sales/ui/TfrmFormulaCreator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using namespace SettingsFields;

SettingsFormulasTab::SettingsFormulasTab(QWidget *parent) : QScrollArea(parent)
{
    QWidget *panel = scrollingPanel(this, "pnlFormulas");
    QGridLayout *grid = titledGrid(panel, QStringLiteral("فرمول های محاسبه اقساط"), 2, 12, 6);
    // The four designer formulas take rows 1 to 4, and row becomes 5.
    int row = addLabelledRows(grid, panel,
                              {{&edtPishPardakht, "edtPishPardakht", QStringLiteral("فرمول محاسبه پیش پرداخت"), 0},
                               {&edtFormula, "edtFormula", QStringLiteral("فرمول محاسبه اقساط"), 0},
                               {&edtCheque_Guarantee, "edtCheque_Guarantee", QStringLiteral("فرمول محاسبه چک تضمین"), 0},
                               {&edtDelay, "edtDelay", QStringLiteral("فرمول محاسبه دیرکرد"), 0}},
                              1);
    for (QLineEdit *e : formulaFields()) {
        // The designer is the only way these fields are changed.
        e->setReadOnly(true);
        // Formulas read left to right, like the numbers and tokens they are made of.
        e->setLayoutDirection(Qt::LeftToRight);
        e->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    btnFormulaCreate = button(panel, "btnFormulaCreate", QStringLiteral("درج فرمول ԫ"), Palette::Navy, 34);
    btnFormulaCreate->setMinimumWidth(160);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnFormulaCreate);
    buttonRow->addStretch(1);
    // The button sits in the field column, and the stretch keeps it at its natural width.
    grid->addLayout(buttonRow, row++, 1);
    auto *hint = new QLabel(QStringLiteral("فرمول ها در طراحی فرمول نوشته می شوند و با ذخیره تنظیمات ثبت می گردند. "
                                           "نتیجه هر فرمول به هزار ریال بالاتر گرد می شود."),
                            panel);
    hint->setWordWrap(true);
    hint->setStyleSheet(Palette::sheet(QStringLiteral("color: @Navy;")));
    grid->addWidget(hint, row++, 0, 1, 2);

    // Collecting: how the delay fee is charged and what an early payoff forgives.
    grid->addWidget(sectionTitle(panel, QStringLiteral("دریافت اقساط")), row++, 0, 1, 2);
    edtDelayGraceDays = new QSpinBox(panel);
    edtDelayGraceDays->setObjectName(QStringLiteral("edtDelayGraceDays"));
    // Grace period from 0 to 365 days.
    edtDelayGraceDays->setRange(0, 365);
    edtDelayGraceDays->setFixedSize(80, 28);
    auto *graceRow = new QHBoxLayout;
    graceRow->addWidget(edtDelayGraceDays);
    graceRow->addWidget(fieldLabel(panel, QStringLiteral("روز پس از سررسید، دیرکرد محاسبه نمی شود")));
    graceRow->addStretch(1);
    grid->addWidget(fieldLabel(panel, QStringLiteral("روزهای مهلت")), row, 0);
    grid->addLayout(graceRow, row++, 1);
    // Continues from the current row; both fields are limited to 250 characters.
    row = addLabelledRows(grid, panel,
                          {{&edtDelayCap, "edtDelayCap", QStringLiteral("سقف دیرکرد هر قسط"), 250},
                           {&edtPayoffDiscount, "edtPayoffDiscount", QStringLiteral("فرمول تخفیف تسویه کامل"), 250}},
                          row);
    for (QLineEdit *e : {edtDelayCap, edtPayoffDiscount}) {
        e->setLayoutDirection(Qt::LeftToRight);
        e->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    // The placeholders are examples, not defaults: an empty field is stored as an empty string.
    edtDelayCap->setPlaceholderText(QStringLiteral("[INSMFEE]*0.1"));
    edtPayoffDiscount->setPlaceholderText(QStringLiteral("[MANDE]*0.02"));
    chkDelayFeeLast = new QCheckBox(QStringLiteral("هر پرداخت ابتدا اصل قسط و سپس دیرکرد آن را می پوشاند"), panel);
    chkDelayFeeLast->setObjectName(QStringLiteral("chkDelayFeeLast"));
    grid->addWidget(chkDelayFeeLast, row++, 1);
    auto *collectHint = new QLabel(QStringLiteral("سقف دیرکرد با [INSMFEE] (مبلغ قسط) و تخفیف تسویه با [MANDE] (مانده اقساط) و "
                                                  "[GESTMANDE] (تعداد اقساط سررسید نشده) نوشته می شود؛ خالی یعنی بدون سقف و بدون تخفیف."),
                                   panel);
    collectHint->setWordWrap(true);
    collectHint->setStyleSheet(Palette::sheet(QStringLiteral("color: @Navy;")));
    grid->addWidget(collectHint, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    connect(btnFormulaCreate, &TvxButton::clicked, this, &SettingsFormulasTab::formulaCreateClick);
}

void SettingsFormulasTab::load(const SettingsRecord &r)
{
    // The four designer formulas are set and scrolled to their start in one loop.
    const QList<QPair<QLineEdit *, QString>> texts{{edtPishPardakht, r.prepaymentFormula},
                                                   {edtFormula, r.installmentFormula},
                                                   {edtCheque_Guarantee, r.chequeFormula},
                                                   {edtDelay, r.delayFormula}};
    for (const auto &[edit, text] : texts) {
        edit->setText(text);
        edit->setCursorPosition(0);
    }
    edtDelayGraceDays->setValue(r.delayGraceDays);
    edtDelayCap->setText(r.delayCapFormula);
    edtPayoffDiscount->setText(r.payoffDiscountFormula);
    chkDelayFeeLast->setChecked(r.delayFeeLast);
}

void SettingsFormulasTab::store(SettingsRecord &r) const
{
    r.prepaymentFormula = edtPishPardakht->text();
    r.installmentFormula = edtFormula->text();
    r.chequeFormula = edtCheque_Guarantee->text();
    r.delayFormula = edtDelay->text();
    // Commits text still being typed in the spin box, so value() reflects it. The box is reached
    // through a pointer, which is why this works in a const method.
    edtDelayGraceDays->interpretText();
    r.delayGraceDays = edtDelayGraceDays->value();
    // Trimmed here, as problem() trims, so the text that is checked is the text that is stored.
    r.delayCapFormula = edtDelayCap->text().trimmed();
    r.payoffDiscountFormula = edtPayoffDiscount->text().trimmed();
    r.delayFeeLast = chkDelayFeeLast->isChecked();
}

// Returns "name: reason" for the first formula that fails and points *field at its edit when field
// is not null. Returns an empty string when both formulas pass.
QString SettingsFormulasTab::problem(QLineEdit **field) const
{
    // A formula the payments could not compute is refused when stored, not at the first payment.
    const QList<std::tuple<QLineEdit *, QString, QStringList>> formulas = {
        {edtDelayCap, QStringLiteral("سقف دیرکرد"), {FormulaToken::InstallmentFee}},
        {edtPayoffDiscount, QStringLiteral("فرمول تخفیف تسویه"),
         {CollectionRules::RemainingToken, CollectionRules::RowsNotDueToken}}};
    // The cap is checked before the discount, so its problem is the one reported.
    for (const auto &[edit, name, tokens] : formulas) {
        // Each formula may use only its listed tokens: the instalment fee for the cap, and the
        // remaining amount and the count of rows not yet due for the discount.
        const QString why = CheckFormula(edit->text().trimmed(), tokens);
        if (!why.isEmpty()) {
            if (field)
                *field = edit;
            return name + QStringLiteral(": ") + why;
        }
    }
    return QString();
}

void SettingsFormulasTab::formulaCreateClick()
{
    FormulaTexts start;
    // The designer starts from the current texts, trimmed.
    start.InstallmentFormulaText = edtFormula->text().trimmed();
    start.ChequeFormulaText = edtCheque_Guarantee->text().trimmed();
    start.PrepaymentFormulaText = edtPishPardakht->text().trimmed();
    start.DelayFormulaText = edtDelay->text().trimmed();
    // Modal and on the stack, so the connection to applied ends when exec returns and the designer
    // is destroyed.
    TfrmFormulaCreator designer(start, this);
    connect(&designer, &TfrmFormulaCreator::applied, this, &SettingsFormulasTab::takeAppliedFormulas);
    designer.exec();
}

void SettingsFormulasTab::takeAppliedFormulas(const FormulaTexts &texts)
{
    // The applied texts replace the fields but are saved only by the next store.
    edtFormula->setText(texts.InstallmentFormulaText);
    edtCheque_Guarantee->setText(texts.ChequeFormulaText);
    edtPishPardakht->setText(texts.PrepaymentFormulaText);
    edtDelay->setText(texts.DelayFormulaText);
    for (QLineEdit *e : formulaFields())
        e->setCursorPosition(0);
}
