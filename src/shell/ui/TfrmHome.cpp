/*
 * Home screen: a background band, a logo, a column of four shortcut buttons on the right edge and
 * a desk panel. placeParts positions all of them by hand from the current width and height after
 * construction, on each show and on each resize. The customer and invoice shortcuts open their
 * editors only when the session may add records. The desk panel's openList signal opens the
 * reports screen on the matching tab.
 */
#include "TfrmHome.h"
#include "shell/ui/RoleCheck.h"
#include "TfrmMainForm.h"
#include "TodaysDeskPanel.h"
#include "reports/ui/AgeingTab.h"
#include "reports/ui/CallListTab.h"
#include "reports/ui/TfrmReports.h"
#include "common/ui/AppLook.h"
#include "common/ui/AppPictures.h"
#include "common/ui/GridLook.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "sales/ui/TfrmFormulaCalculate.h"
#include "shell/Session.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

REGISTER_SCREEN(TfrmHome, "frmHome");

namespace {
// Shortcut buttons are squares of this side, and the shortcut column is this wide.
const int kButtonSide = 80;
// This is the tallest the background band gets; a lower screen gets a band as tall as itself.
const int kBackgroundHeight = 360;
} // namespace

// This passes on RoleCheck's wording, so the home screen warns in the same words as other screens.
QString TfrmHome::insertRefusedMessage() { return RoleCheck::insertRefusedMessage(); }

TfrmHome::TfrmHome(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmHome"));
    setAutoFillBackground(true);

    imgBackground = new QLabel(this);
    imgBackground->setObjectName(QStringLiteral("imgBackground"));
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(AppPictures::logo(320, 80));
    imgLogo->adjustSize();

    pnlShortcuts = new QWidget(this);
    pnlShortcuts->setObjectName(QStringLiteral("pnlShortcuts"));
    auto *column = new QVBoxLayout(pnlShortcuts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // One icon glyph each (see IconTable): calculator, new customer, new invoice, delivery truck.
    btnFormulaCalculate = shortcut("btnFormulaCalculate", QStringLiteral("у"), QStringLiteral("محاسبه اقساط"));
    btnCustomers_Add = shortcut("btnCustomers_Add", QStringLiteral("ʾ"), QStringLiteral("افزودن مشتری"));
    btnInvoice_Add = shortcut("btnInvoice_Add", QStringLiteral("ъ"), QStringLiteral("صدور فاکتور"));
    btnDelivery = shortcut("btnDelivery", QStringLiteral("\u26DF"), QStringLiteral("تحویل کالا"));
    for (TvxButton *b : {btnFormulaCalculate, btnCustomers_Add, btnInvoice_Add, btnDelivery})
        column->addWidget(b);
    column->addStretch(1);

    connect(btnFormulaCalculate, &TvxButton::clicked, this, &TfrmHome::btnFormulaCalculateClick);
    connect(btnCustomers_Add, &TvxButton::clicked, this, &TfrmHome::btnCustomers_AddClick);
    connect(btnInvoice_Add, &TvxButton::clicked, this, &TfrmHome::btnInvoice_AddClick);
    connect(btnDelivery, &TvxButton::clicked, this, &TfrmHome::btnDeliveryClick);

    pnlDesk = new TodaysDeskPanel(this);
    connect(pnlDesk, &TodaysDeskPanel::openList, this, [this](TodaysDeskPanel::List list) {
        TfrmMainForm *main = TfrmMainForm::of(this);
        // Nothing happens when no main window is found or when the opened screen is not a
        // TfrmReports, since qobject_cast then gives null.
        auto *reports = main ? qobject_cast<TfrmReports *>(main->openScreen(QStringLiteral("frmReports"))) : nullptr;
        if (!reports)
            return;
        // Ageing and Calls pick their own tabs, and any other list value shows the deferred tab.
        if (list == TodaysDeskPanel::List::Ageing)
            reports->pgcReports->setCurrentWidget(reports->tsAgeing);
        else if (list == TodaysDeskPanel::List::Calls)
            reports->pgcReports->setCurrentWidget(reports->tsCallList);
        else
            reports->pgcReports->setCurrentWidget(reports->tsDeferred);
    });

    ApplyGridLook(this);
    // Placing the parts here gives them positions before the first show; showEvent and resizeEvent
    // place them again at the real size.
    placeParts();
}

TvxButton *TfrmHome::shortcut(const char *name, const QString &glyph, const QString &hint)
{
    auto *b = new TvxButton(glyph, pnlShortcuts);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->Flat = true;
    b->Animate = false;
    b->Color = AppLook::SoftRed;
    b->HotColor = AppLook::TitleRed;
    b->DownColor = AppLook::TitleRed.darker(115);
    b->TextColor = b->HotTextColor = b->DownTextColor = Qt::white;
    b->LeftLabelAppearance.Visible = false;
    b->RightLabelAppearance.Visible = false;
    b->setFont(AppLook::font(39));
    b->setFixedSize(kButtonSide, kButtonSide);
    return b;
}

void TfrmHome::placeParts()
{
    const int h = height(), w = width();
    const int b = qMin(kBackgroundHeight, h);
    imgBackground->setPixmap(AppPictures::loginBackground(w, b));
    // The band is centred vertically: with h 600, b is 360 and the band runs from y 120 to 480;
    // with h 300, b is 300 and the band fills the height.
    imgBackground->setGeometry(0, h / 2 - b / 2, w, b);
    imgBackground->lower();
    // The logo stands whole above the background band (the band's edge would cut through it);
    // on a very low screen it stays inside.
    const int top = h / 2 - b / 2 - imgLogo->height() - 20;
    // With h 600 and an 80-pixel-high logo, top is 120 - 80 - 20 = 20; a negative top is pinned to
    // 0 by qMax.
    imgLogo->move(w / 2 - imgLogo->width() / 2, qMax(0, top));
    // The shortcut column runs the full height along the right edge, starting at x = w - 80.
    pnlShortcuts->setGeometry(w - kButtonSide, 0, kButtonSide, h);
    // raise puts the shortcuts, and below that the desk, above the band that lower sent to the
    // back.
    pnlShortcuts->raise();
    // The desk stands on the band, clear of the shortcuts.
    const int deskWidth = qMin(820, w - 2 * kButtonSide - 40);
    // The cap at b - 20 keeps the desk inside the band, for example 340 when the band is 360.
    const int deskHeight = qMin(pnlDesk->sizeHint().height(), b - 20);
    // With w 1200, the width is min(820, 1200 - 160 - 40) = 820 and the desk centres at x 560, the
    // middle of the area left of the shortcuts.
    pnlDesk->setGeometry((w - kButtonSide) / 2 - deskWidth / 2, h / 2 - deskHeight / 2, deskWidth, deskHeight);
    pnlDesk->raise();
}

void TfrmHome::showEvent(QShowEvent *event)
{
    // The base handler runs first; then the parts are placed at the size the widget has when
    // shown.
    QWidget::showEvent(event);
    placeParts();
}

void TfrmHome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

void TfrmHome::btnFormulaCalculateClick()
{
    // exec blocks until the calculator closes, and the stack object is destroyed on return.
    TfrmFormulaCalculate calculator(CalculatorRequest{CalculatorRequest::StandAlone}, this);
    calculator.exec();
}

void TfrmHome::openNewRecordEditor(const QString &frameName)
{
    // Without a main window above this screen, the click does nothing.
    if (TfrmMainForm *main = TfrmMainForm::of(this))
        main->openScreen(frameName, OpenRequest{});
}

void TfrmHome::openNewRecordEditorIfAllowed(const QString &frameName)
{
    // A viewer may not add records: the editor stays closed.
    if (!Session::current().may(UserRight::AddRecord)) {
        // This check and message match RoleCheck::mayAdd.
        TvxMessageBox::warn(this, insertRefusedMessage());
        return;
    }
    openNewRecordEditor(frameName);
}

void TfrmHome::btnCustomers_AddClick() { openNewRecordEditorIfAllowed(QStringLiteral("frmCustomers")); }

void TfrmHome::btnInvoice_AddClick() { openNewRecordEditorIfAllowed(QStringLiteral("frmInvoice")); }

// Delivery goes straight to openNewRecordEditor, without the AddRecord check of the two buttons
// above.
void TfrmHome::btnDeliveryClick() { openNewRecordEditor(QStringLiteral("frmDelivery")); }
