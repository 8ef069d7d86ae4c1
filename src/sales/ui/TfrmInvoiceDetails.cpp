/*
 * Shows an invoice's figures, read-only, and asks whether they are right. The thirteen values
 * arrive as one newline-joined text; summaryValues splits them back, and fill puts them into
 * fields laid out as two label–field pairs a row, with amounts grouped and followed by the rial
 * word. "بله" sets m_confirmed, emits answered(true) and accepts; "خیر" clears it, emits
 * answered(false) and rejects. Enter presses whichever of the two holds the focus, and "بله"
 * otherwise. The dialog deletes itself once closed.
 */
#include "TfrmInvoiceDetails.h"
#include "common/Palette.h"
#include "common/ui/AmountFieldFormat.h"
#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
QLineEdit *readOnlyField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFixedHeight(28);
    e->setMinimumWidth(160);
    // AlignAbsolute keeps the text on the right edge whatever the layout direction.
    e->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    AppLook::setReadOnlyLook(e, true);
    return e;
}

JalaliDateEdit *readOnlyDate(QWidget *parent, const char *name)
{
    auto *d = new JalaliDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setReadOnly(true);
    // No popup and no spin buttons, so the date can be neither picked nor stepped.
    d->setCalendarPopup(false);
    d->setButtonSymbols(QAbstractSpinBox::NoButtons);
    d->setFixedHeight(28);
    d->setMinimumWidth(160);
    return d;
}

// An amount as the dialog shows it: "1,250,000 ريال".
QString rials(const QString &plain)
{
    return AmountFieldFormat::grouped(plain) + QStringLiteral(" ريال");
}
} // namespace

// The values must not contain a newline: one would split into two values and shift every later
// value by one place.
QString TfrmInvoiceDetails::summaryText(const QStringList &values) { return values.join(QLatin1Char('\n')); }

QStringList TfrmInvoiceDetails::summaryValues(const QString &summary)
{
    // A short or empty summary is padded with empty strings up to ValueCount, so fill can index
    // every value; any extra lines are kept and left unread.
    QStringList values = summary.split(QLatin1Char('\n'));
    while (values.size() < ValueCount)
        values << QString();
    return values;
}

QString TfrmInvoiceDetails::question() { return QStringLiteral("آیا مشخصات فاکتور را تایید می کنید؟"); }

TfrmInvoiceDetails::TfrmInvoiceDetails(const QString &InvoiceSummary, QWidget *parent) : TvxDialog(parent)
{
    setObjectName(QStringLiteral("frmInvoiceDetails"));
    setTitle(QStringLiteral("مشخصات کلی فاکتور صادر شده"));
    setModal(true);
    // Deleted when closed, so each use creates a new dialog.
    setAttribute(Qt::WA_DeleteOnClose);

    QWidget *b = body();
    edtINVL_No = readOnlyField(b, "edtINVL_No");
    dtpINVL_Date = readOnlyDate(b, "dtpINVL_Date");
    edtCUST_Code = readOnlyField(b, "edtCUST_Code");
    edtCUST_Name = readOnlyField(b, "edtCUST_Name");
    edtCUST_Tel1 = readOnlyField(b, "edtCUST_Tel1");
    edtCUST_Mobile1 = readOnlyField(b, "edtCUST_Mobile1");
    edtTotal = readOnlyField(b, "edtTotal");
    edtTotalWords = readOnlyField(b, "edtTotalWords");
    edtPayFee = readOnlyField(b, "edtPayFee");
    edtInsmFee = readOnlyField(b, "edtInsmFee");
    edtInsmNum = readOnlyField(b, "edtInsmNum");
    edtPayDay = readOnlyField(b, "edtPayDay");
    dtpStartDate = readOnlyDate(b, "dtpStartDate");

    auto *outer = new QVBoxLayout(b);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(10);
    auto *panel = new QFrame(b);
    panel->setObjectName(QStringLiteral("pnlDetails"));
    panel->setStyleSheet(QStringLiteral("#pnlDetails { background: white; border: 1px solid #DADBDC; }"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Two pairs a row; the words of the total take a whole row.
    const QList<std::pair<QString, QWidget *>> pairs = {
        {QStringLiteral("شماره فاکتور :"), edtINVL_No},       {QStringLiteral("تاریخ فاکتور :"), dtpINVL_Date},
        {QStringLiteral("کد مشتری :"), edtCUST_Code},         {QStringLiteral("نام و نام خانوادگی :"), edtCUST_Name},
        {QStringLiteral("تلفن ثابت :"), edtCUST_Tel1},        {QStringLiteral("تلفن همراه :"), edtCUST_Mobile1},
        {QStringLiteral("جمع کل فاکتور :"), edtTotal},        {QStringLiteral("مبلغ پیش پرداخت :"), edtPayFee},
        {QStringLiteral("مبلغ قسط :"), edtInsmFee},           {QStringLiteral("تعداد اقساط :"), edtInsmNum},
        {QStringLiteral("روز بازپرداخت :"), edtPayDay},       {QStringLiteral("تاریخ فروش :"), dtpStartDate},
    };
    int row = 0;
    for (int i = 0; i < pairs.size(); ++i) {
        // Even pairs take label column 0 and field column 1, odd pairs columns 2 and 3, and the
        // row moves on after each odd pair. After pair 7 (total and prepayment, row 3), the words
        // get row 4, spanning columns 1 to 3, so pairs 8 to 11 land on rows 5 and 6.
        const int column = (i % 2) * 2;
        auto *label = new QLabel(pairs[i].first, panel);
        label->setStyleSheet(QStringLiteral("color: #7A7A7A;"));
        grid->addWidget(label, row, column);
        grid->addWidget(pairs[i].second, row, column + 1);
        if (i % 2 == 1)
            ++row;
        if (i == 7) {
            auto *words = new QLabel(QStringLiteral("مبلغ کل فاکتور :"), panel);
            words->setStyleSheet(QStringLiteral("color: #7A7A7A;"));
            grid->addWidget(words, row, 0);
            grid->addWidget(edtTotalWords, row++, 1, 1, 3);
        }
    }
    // Only the field columns grow; the label columns keep their text width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    outer->addWidget(panel);

    lblQuestion = new QLabel(question(), b);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setFont(AppLook::font(15, true));
    lblQuestion->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent;")));
    outer->addWidget(lblQuestion);

    auto *buttons = new QHBoxLayout;
    btnYes = TvxButton::filled(b, "btnYes", QStringLiteral("بله"), AppLook::Green);
    btnNo = TvxButton::filled(b, "btnNo", QStringLiteral("خیر"), AppLook::TitleRed);
    for (TvxButton *button : {btnYes, btnNo})
        button->setMinimumWidth(110);
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    // Both buttons take the focus by Tab or click, which the focus test in keyPressEvent relies
    // on.
    btnYes->setFocusPolicy(Qt::StrongFocus);
    btnNo->setFocusPolicy(Qt::StrongFocus);
    // The dialog opens on "بله", so that Enter confirms at once.
    btnYes->setFocus();

    connect(btnYes, &TvxButton::clicked, this, [this] {
        // m_confirmed is set before answered is emitted, so a slot connected to answered that
        // reads confirmed() already sees the answer.
        m_confirmed = true;
        emit answered(true);
        accept();
    });
    connect(btnNo, &TvxButton::clicked, this, [this] {
        m_confirmed = false;
        emit answered(false);
        reject();
    });
    fill(InvoiceSummary);
    setMinimumWidth(720);
}

void TfrmInvoiceDetails::keyPressEvent(QKeyEvent *event)
{
    // Every field is read-only: Enter answers the question, "بله" unless "خیر" holds the focus.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        (btnNo->hasFocus() ? btnNo : btnYes)->click();
        return;
    }
    TvxDialog::keyPressEvent(event);
}

void TfrmInvoiceDetails::fill(const QString &summary)
{
    const QStringList v = summaryValues(summary);
    edtINVL_No->setText(v[Number]);
    // Dates are loaded from their stored text; only the three amounts go through rials, and the
    // count, pay day and words are shown as given.
    dtpINVL_Date->loadStoredText(v[InvoiceDate]);
    edtCUST_Code->setText(v[CustomerCode]);
    edtCUST_Name->setText(v[CustomerName]);
    edtCUST_Tel1->setText(v[Phone]);
    edtCUST_Mobile1->setText(v[Mobile]);
    edtTotal->setText(rials(v[Total]));
    edtTotalWords->setText(v[TotalWords]);
    edtPayFee->setText(rials(v[Prepayment]));
    edtInsmNum->setText(v[InstallmentCount]);
    edtInsmFee->setText(rials(v[InstallmentFee]));
    edtPayDay->setText(v[PayDay]);
    dtpStartDate->loadStoredText(v[StartDate]);
    // Cursor at 0 so that long values show their beginning.
    for (QLineEdit *e : {edtINVL_No, edtCUST_Code, edtCUST_Name, edtCUST_Tel1, edtCUST_Mobile1, edtTotal,
                         edtTotalWords, edtPayFee, edtInsmNum, edtInsmFee, edtPayDay})
        e->setCursorPosition(0);
}
