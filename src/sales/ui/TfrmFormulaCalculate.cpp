/*
 * Builds the installment calculator dialog around a FormulaFigures set of fields and three
 * buttons. It feeds the figures the prepayment, installment and cheque formulas, read once from
 * the stored settings, through callbacks that return the member strings loaded here. In invoice
 * mode the price starts at the invoice total, and Apply copies the count, prepayment and
 * installment fee into a CalculatorResult; stand-alone, Apply is hidden. When any formula is
 * missing, Calculate is hidden and a warning follows the first show.
 */
#include "TfrmFormulaCalculate.h"
#include "common/Palette.h"
#include "FormulaAmountEdit.h"
#include "FormulaFigures.h"
#include "common/ui/AppLook.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "settings/SettingsStore.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {
TvxButton *dialogButton(QWidget *parent, const char *name, const QString &caption, const QColor &colour)
{
    TvxButton *b = TvxButton::filled(parent, name, caption, colour);
    // Every dialog button is at least 110 pixels wide, and a longer caption can still widen it.
    b->setMinimumWidth(qMax(110, b->minimumWidth()));
    return b;
}
} // namespace

QString TfrmFormulaCalculate::missingFormulasMessage()
{
    return QStringLiteral("فرمول محاسبه اقساط و چک تضمین در قسمت تنظیمات درج نشده است. لطفاً فرمول ها را در تنظیمات تعریف نمایید.");
}

TfrmFormulaCalculate::TfrmFormulaCalculate(const CalculatorRequest &request, QWidget *parent) : TvxDialog(parent)
{
    setObjectName(QStringLiteral("frmFormulaCalculate"));
    setTitle(QStringLiteral("محاسبه اقساط"));
    setModal(true);
    m_invoiceMode = request.CalculatorMode == CalculatorRequest::ForInvoice;

    figures = new FormulaFigures(body());
    auto *outer = new QVBoxLayout(body());
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(10);

    auto *panel = new QFrame(body());
    panel->setObjectName(QStringLiteral("pnlCalculate"));
    panel->setStyleSheet(Palette::sheet(QStringLiteral("#pnlCalculate { background: white; border: 1px solid @PanelBorder; }")));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Each call places a label and its field on the current grid row and then moves to the next
    // row, so the order of the calls is the order on screen.
    auto add = [&](QLabel *label, QWidget *field) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    };
    add(figures->lblKalaFee, figures->edtKalaFee);
    add(figures->lblPish, figures->edtPish);
    add(figures->lblGestQty, figures->edtGestQty);
    add(figures->lblTashilat, figures->edtTashilat);
    auto *line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(Palette::sheet(QStringLiteral("color: @Line;")));
    grid->addWidget(line, row++, 0, 1, 2);
    add(figures->lblInsmFee, figures->edtInsmFee);
    // The words fields sit in column 1 under their amounts, with no label beside them.
    grid->addWidget(figures->edtInsmFeeWords, row++, 1);
    add(figures->lblChequeFee, figures->edtChequeFee);
    grid->addWidget(figures->edtChequeFeeWords, row++, 1);
    for (QLabel *l : {figures->lblKalaFee, figures->lblPish, figures->lblGestQty, figures->lblTashilat,
                      figures->lblInsmFee, figures->lblChequeFee})
        l->setMinimumWidth(95);
    outer->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    btnCalculate = dialogButton(body(), "btnCalculate", QStringLiteral("محاسبه شود"), AppLook::Green);
    btnApply = dialogButton(body(), "btnApply", QStringLiteral("اعمال شود"), Palette::Navy);
    btnExit = dialogButton(body(), "btnExit", QStringLiteral("خروج"), AppLook::TitleRed);
    buttons->addWidget(btnCalculate);
    buttons->addWidget(btnApply);
    buttons->addStretch(1);
    buttons->addWidget(btnExit);
    outer->addLayout(buttons);
    figures->afterLastInput = btnCalculate;
    btnCalculate->setFocusPolicy(Qt::StrongFocus);

    connect(btnCalculate, &TvxButton::clicked, this, [this] { figures->calculate(); });
    connect(btnApply, &TvxButton::clicked, this, &TfrmFormulaCalculate::applyClick);
    connect(btnExit, &TvxButton::clicked, this, &QDialog::reject);

    if (m_invoiceMode)
        figures->edtKalaFee->setValue(request.CalculatorInvoiceTotal);
    else
        btnApply->hide();

    try {
        // A missing settings record leaves the three formulas empty, and so does a database error;
        // either way m_formulasReady becomes false below.
        const std::optional<SettingsRecord> settings = SettingsStore(TDM::instance().db()).load();
        if (settings) {
            m_prepayment = settings->prepaymentFormula.trimmed();
            m_installment = settings->installmentFormula.trimmed();
            m_cheque = settings->chequeFormula.trimmed();
        }
    } catch (const DbError &e) {
        // The error box is deferred to the event loop, so it appears once control returns there
        // rather than during construction.
        QTimer::singleShot(0, this, [this, e] { ShowDbError(this, e); });
    }
    // Example: a stored cheque formula made only of spaces trims to empty, so the formulas count
    // as not ready.
    m_formulasReady = !m_prepayment.isEmpty() && !m_installment.isEmpty() && !m_cheque.isEmpty();
    figures->prepaymentFormula = [this] { return m_prepayment; };
    figures->installmentFormula = [this] { return m_installment; };
    figures->chequeFormula = [this] { return m_cheque; };
    if (!m_formulasReady)
        btnCalculate->hide();
    setFixedWidth(460);
}

void TfrmFormulaCalculate::showEvent(QShowEvent *event)
{
    TvxDialog::showEvent(event);
    if (!m_invoiceMode)
        figures->edtKalaFee->setFocus();
    // showEvent runs on every show; m_warned limits the warning to the first one.
    if (!m_formulasReady && !m_warned) {
        m_warned = true;
        // Shown over the calculator once it is on screen.
        QTimer::singleShot(0, this, [this] { TvxMessageBox::warn(this, missingFormulasMessage()); });
    }
}

void TfrmFormulaCalculate::applyClick()
{
    if (!m_invoiceMode)
        return;
    // Commits any text still being typed in the count box before its value is read.
    figures->edtGestQty->interpretText();
    CalculatorResult result;
    result.CalculatorInstallmentCount = figures->edtGestQty->value();
    result.CalculatorPrepayment = figures->edtPish->value();
    result.CalculatorInstallmentFee = figures->edtInsmFee->value();
    // The result is stored before the signal, so a slot on applied can already read
    // appliedFigures(); accept then closes the dialog.
    m_result = result;
    emit applied(result);
    accept();
}
