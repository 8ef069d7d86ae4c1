/*
 * Builds the formula design dialog. It has four formula boxes, each with token buttons that append
 * a token and a fault line that CheckFormula refreshes on every change. A trial panel lets
 * FormulaFigures run the prepayment, installment and cheque formulas on sample figures. The
 * figures read the boxes' current text through callbacks, so a trial always uses what is typed
 * now; the delay formula gets no callback here. Apply trims the four texts into FormulaTexts,
 * keeps them as the result, emits applied and closes.
 */
#include "TfrmFormulaCreator.h"
#include "common/Palette.h"
#include "FormulaAmountEdit.h"
#include "FormulaFigures.h"
#include "common/ui/AppLook.h"
#include "common/ui/TvxButton.h"
#include "sales/InstallmentFormula.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// Marks a button as a token key; tokenButton relies on it to tell token keys from other buttons
// with the same caption.
const char *kTokenProperty = "formulaToken";

TvxButton *colouredButton(QWidget *parent, const QString &caption, const QColor &colour, int height)
{
    // Buttons made here get no object name; callers that need one set it afterwards.
    return TvxButton::filled(parent, nullptr, caption, colour, height);
}

QFrame *whitePanel(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    // The object-name selector limits the white background and border to the frame itself, not the
    // widgets inside it.
    f->setStyleSheet(Palette::sheet(QStringLiteral("#%1 { background: white; border: 1px solid @PanelBorder; }")).arg(QLatin1String(name)));
    return f;
}

// The grid inside one of the white panels.
QGridLayout *panelGrid(QFrame *panel, int verticalSpacing)
{
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 8, 12, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(verticalSpacing);
    return grid;
}

QLabel *heading(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setFont(AppLook::font(14, true));
    l->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent;")));
    return l;
}

// Pairs of on-screen caption and formula token, built once on first use; the same list serves the
// prepayment, installment and cheque boxes.
const QList<QPair<QString, QString>> &saleTokens()
{
    static const QList<QPair<QString, QString>> t{{QStringLiteral("پیش پرداخت"), FormulaToken::Prepayment},
                                                  {QStringLiteral("تسهیلات"), FormulaToken::Financed},
                                                  {QStringLiteral("مبلغ کل"), FormulaToken::Price},
                                                  {QStringLiteral("تعداد اقساط"), FormulaToken::Count}};
    return t;
}

const QList<QPair<QString, QString>> &delayTokens()
{
    // Only the delay box offers these two tokens.
    static const QList<QPair<QString, QString>> t{{QStringLiteral("روزهای دیرکرد"), FormulaToken::DelayDays},
                                                  {QStringLiteral("مبلغ اقساط"), FormulaToken::InstallmentFee}};
    return t;
}
} // namespace

TfrmFormulaCreator::TfrmFormulaCreator(const FormulaTexts &startTexts, QWidget *parent) : TvxDialog(parent)
{
    setObjectName(QStringLiteral("frmFormulaCreator"));
    setTitle(QStringLiteral("طراحی فرمول محاسبه اقساط"));
    setModal(true);

    auto *outer = new QVBoxLayout(body());
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(10);

    // The four formulas.
    auto *boxes = new QGridLayout;
    boxes->setSpacing(10);
    // formulaBox writes each new editor and fault label into the member passed by address, so
    // these calls must run before the figure callbacks and the start texts below use those
    // members.
    boxes->addWidget(formulaBox("pnlPishPardakht", QStringLiteral("طراحی فرمول محاسبه پیش پرداخت"), saleTokens(),
                                &mmoPishPardakht, &lblPishPardakhtError), 0, 0);
    boxes->addWidget(formulaBox("pnlFormula", QStringLiteral("طراحی فرمول محاسبه اقساط"), saleTokens(), &mmoFormula,
                                &lblFormulaError), 0, 1);
    boxes->addWidget(formulaBox("pnlCheque_Guarantee", QStringLiteral("طراحی فرمول محاسبه چک تضمین"), saleTokens(),
                                &mmoCheque_Guarantee, &lblCheque_GuaranteeError), 1, 0);
    boxes->addWidget(formulaBox("pnlDelay", QStringLiteral("طراحی فرمول محاسبه دیرکرد اقساط"), delayTokens(), &mmoDelay,
                                &lblDelayError), 1, 1);
    outer->addLayout(boxes);

    // Trying the formulas on sample figures.
    figures = new FormulaFigures(body());
    // Read at each Calculate with the untrimmed text; only Apply trims.
    figures->prepaymentFormula = [this] { return mmoPishPardakht->toPlainText(); };
    figures->installmentFormula = [this] { return mmoFormula->toPlainText(); };
    figures->chequeFormula = [this] { return mmoCheque_Guarantee->toPlainText(); };

    auto *trial = new QHBoxLayout;
    trial->setSpacing(10);
    QFrame *inputs = whitePanel(body(), "pnlDefaultData");
    QGridLayout *in = panelGrid(inputs, 6);
    in->addWidget(heading(inputs, QStringLiteral("داده های پیش فرض جهت محاسبه در فرمول")), 0, 0, 1, 4);
    in->addWidget(figures->lblKalaFee, 1, 0);
    in->addWidget(figures->edtKalaFee, 1, 1);
    in->addWidget(figures->lblPish, 1, 2);
    in->addWidget(figures->edtPish, 1, 3);
    in->addWidget(figures->lblGestQty, 2, 0);
    in->addWidget(figures->edtGestQty, 2, 1);
    in->addWidget(figures->lblTashilat, 2, 2);
    in->addWidget(figures->edtTashilat, 2, 3);
    btnCalculate = colouredButton(inputs, QStringLiteral("محاسبه شود"), AppLook::Green, 32);
    btnCalculate->setObjectName(QStringLiteral("btnCalculate"));
    btnCalculate->setFocusPolicy(Qt::StrongFocus);
    in->addWidget(btnCalculate, 3, 3);
    in->setColumnStretch(1, 1);
    in->setColumnStretch(3, 1);
    figures->afterLastInput = btnCalculate;
    trial->addWidget(inputs, 3);

    QFrame *results = whitePanel(body(), "pnlResults");
    QGridLayout *out = panelGrid(results, 4);
    // Each result: its heading, the amount with its label, the amount in words.
    auto addResult = [&](int row, const QString &title, QLabel *label, QWidget *amount, QWidget *words) {
        out->addWidget(heading(results, title), row, 0, 1, 2);
        out->addWidget(label, row + 1, 0);
        out->addWidget(amount, row + 1, 1);
        out->addWidget(words, row + 2, 0, 1, 2);
    };
    // Each addResult takes three grid rows, so the first result fills rows 0 to 2 and the second
    // starts at row 3.
    addResult(0, QStringLiteral("خروجی فرمول محاسبه اقساط"), figures->lblInsmFee, figures->edtInsmFee,
              figures->edtInsmFeeWords);
    addResult(3, QStringLiteral("خروجی فرمول محاسبه چک تضمین"), figures->lblChequeFee, figures->edtChequeFee,
              figures->edtChequeFeeWords);
    out->setColumnStretch(1, 1);
    trial->addWidget(results, 2);
    outer->addLayout(trial);

    auto *buttons = new QHBoxLayout;
    btnApply = colouredButton(body(), QStringLiteral("اعمال شود"), Palette::Navy, 34);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setMinimumWidth(120);
    btnExit = colouredButton(body(), QStringLiteral("خروج"), AppLook::TitleRed, 34);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setMinimumWidth(120);
    buttons->addWidget(btnApply);
    buttons->addStretch(1);
    buttons->addWidget(btnExit);
    outer->addLayout(buttons);

    connect(btnCalculate, &TvxButton::clicked, this, [this] { figures->calculate(); });
    connect(btnApply, &TvxButton::clicked, this, &TfrmFormulaCreator::applyClick);
    connect(btnExit, &TvxButton::clicked, this, &QDialog::reject);

    // Cleared, then filled with the texts the settings screen handed over.
    for (QPlainTextEdit *box : {mmoPishPardakht, mmoFormula, mmoCheque_Guarantee, mmoDelay})
        box->clear();
    const QList<QPair<QPlainTextEdit *, QString>> start{{mmoPishPardakht, startTexts.PrepaymentFormulaText},
                                                        {mmoFormula, startTexts.InstallmentFormulaText},
                                                        {mmoCheque_Guarantee, startTexts.ChequeFormulaText},
                                                        {mmoDelay, startTexts.DelayFormulaText}};
    // An empty start text leaves its box blank. Each text set here fires textChanged, so a stored
    // formula's fault shows as soon as the dialog opens.
    for (const auto &[box, text] : start)
        if (!text.isEmpty())
            box->setPlainText(text);
    resize(940, 640);
}

QWidget *TfrmFormulaCreator::formulaBox(const char *name, const QString &title,
                                        const QList<QPair<QString, QString>> &tokens, QPlainTextEdit **edit,
                                        QLabel **error)
{
    QFrame *panel = whitePanel(body(), name);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(5);
    layout->addWidget(heading(panel, title));

    auto *box = new QPlainTextEdit(panel);
    // The names follow the panel name without its three-letter prefix: pnlPishPardakht gives
    // mmoPishPardakht and, below, lblPishPardakhtError.
    box->setObjectName(QStringLiteral("mmo") + QString::fromLatin1(name).mid(3));
    // Formulas read left to right, like the numbers and tokens they are made of.
    box->setLayoutDirection(Qt::LeftToRight);
    QTextOption ltr(Qt::AlignLeft | Qt::AlignAbsolute);
    ltr.setTextDirection(Qt::LeftToRight);
    box->document()->setDefaultTextOption(ltr);
    // The fixed 70-pixel height keeps the four boxes the same size whatever their formulas hold.
    box->setFixedHeight(70);
    box->setStyleSheet(Palette::sheet(QStringLiteral("QPlainTextEdit { border: 1px solid @FieldBorder; background: white; }"
                                      "QPlainTextEdit:focus { border: 1px solid @Accent; }")));
    // Tab leaves the box instead of putting a tab character into the formula.
    box->setTabChangesFocus(true);
    layout->addWidget(box);

    auto *fault = new QLabel(panel);
    fault->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name).mid(3) + QStringLiteral("Error"));
    fault->setWordWrap(true);
    fault->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent;")));
    fault->setFont(AppLook::font(12));
    // The line keeps its room (two lines) while hidden, so nothing moves under the pointer
    // as a fault comes and goes with each typed character.
    fault->setFixedHeight(2 * fault->fontMetrics().lineSpacing() + 2);
    fault->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    QSizePolicy keepRoom = fault->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    fault->setSizePolicy(keepRoom);
    fault->hide();
    layout->addWidget(fault);

    // The heading over the token buttons.
    auto *keysTitle = new QLabel(QStringLiteral("کلیدهای درج عبارات فرمول :"), panel);
    keysTitle->setStyleSheet(Palette::sheet(QStringLiteral("color: @Label;")));
    layout->addWidget(keysTitle);
    auto *keys = new QHBoxLayout;
    keys->setSpacing(5);
    QStringList allowed;
    for (const auto &[caption, token] : tokens) {
        TvxButton *b = colouredButton(panel, caption, Palette::Label, 26);
        // The token itself is kept on the button and shown as its tooltip, while the caption is
        // the readable name.
        b->setProperty(kTokenProperty, token);
        b->setToolTip(token);
        keys->addWidget(b);
        // The tokens collected here form the list this box's checker gets, so each box is checked
        // against only the tokens it offers.
        allowed << token;
        // The token goes at the end of this box's text, wherever the cursor is.
        connect(b, &TvxButton::clicked, box, [box, token = token] {
            QTextCursor c(box->document());
            c.movePosition(QTextCursor::End);
            c.insertText(token);
        });
    }
    keys->addStretch(1);
    layout->addLayout(keys);

    // Inserting a token through the cursor also changes the text, so this check reruns after each
    // token key as well as after typing; an empty answer hides the fault line.
    connect(box, &QPlainTextEdit::textChanged, fault, [box, fault, allowed] {
        const QString why = CheckFormula(box->toPlainText(), allowed);
        fault->setText(why);
        fault->setVisible(!why.isEmpty());
    });
    *edit = box;
    *error = fault;
    // The caller places the panel; the editor and label reach the dialog only through the
    // out-parameters.
    return panel;
}

TvxButton *TfrmFormulaCreator::tokenButton(QPlainTextEdit *box, const QString &caption) const
{
    // findChildren searches the whole panel; a button with this caption and the token property is
    // returned, and nullptr answers when none matches.
    for (TvxButton *b : box->parentWidget()->findChildren<TvxButton *>())
        if (b->text() == caption && b->property(kTokenProperty).isValid())
            return b;
    return nullptr;
}

void TfrmFormulaCreator::applyClick()
{
    // The texts are trimmed here, so a box holding only spaces hands back an empty formula.
    FormulaTexts texts;
    texts.PrepaymentFormulaText = mmoPishPardakht->toPlainText().trimmed();
    texts.InstallmentFormulaText = mmoFormula->toPlainText().trimmed();
    texts.ChequeFormulaText = mmoCheque_Guarantee->toPlainText().trimmed();
    texts.DelayFormulaText = mmoDelay->toPlainText().trimmed();
    // Kept before the signal, so a slot on applied sees the same texts through the result; accept
    // then closes the dialog.
    m_result = texts;
    emit applied(texts);
    accept();
}
