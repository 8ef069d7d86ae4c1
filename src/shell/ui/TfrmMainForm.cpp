/*
 * Builds the frameless main window: a title bar with close, minimise and maximise marks; a header
 * with the session user's photo and name, the menu buttons and the logo; the content area
 * pnlParent; and a footer that the SMS prompt can replace. Screens come from ScreenRegistry on
 * first use and are kept as direct children of pnlParent, named frameName plus "1". ShowFrame
 * finds or creates a screen and raises it, so earlier screens live on beneath. The Users and
 * Settings entries are hidden without the right and also refuse on click. A single-shot timer
 * opens the home screen, and a repeating timer counts unsent SMS on a worker and shows the prompt;
 * fitHeader and showSessionUser together fit the header to the window's width.
 */
#include "TfrmMainForm.h"
#include "common/Palette.h"
#include "shell/ui/RoleCheck.h"
#include "TfrmLogin.h"
#include "TfrmMoveToServer.h"
#include "data/AutoBackup.h"
#include "common/ui/AppLook.h"
#include "common/ui/AppPictures.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/IconCaptionLabel.h"
#include "common/ui/IconTable.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DbError.h"
#include "data/TDM.h"
#include "data/WorkerRead.h"
#include "sms/ReminderQueue.h"
#include "sms/SmsQueueStore.h"
#include "shell/Session.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
// Gap kept around each screen inside pnlParent; ShowFrame and layoutScreens both apply it.
const int kScreenMargin = 5;

// Only the colour varies between mark styles; eventFilter switches white on hover and back to
// AppLook::CloseMark on leave.
QString markStyle(const QColor &c) { return QStringLiteral("color: %1; font-weight: bold; padding: 0 5px;").arg(c.name()); }
} // namespace

TfrmMainForm::TfrmMainForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("نرم افزار فروش اقساطی"));
    setLayoutDirection(Qt::RightToLeft);
    setFont(AppLook::font(15));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppLook::WindowBack);
    setPalette(pal);
    resize(1280, 760);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Title bar with the three marks at the right edge.
    FTitleBar = new QFrame(this);
    FTitleBar->setObjectName(QStringLiteral("FTitleBar"));
    FTitleBar->setFixedHeight(28);
    FTitleBar->setStyleSheet(Palette::sheet(QStringLiteral("#FTitleBar { background: @Accent; }")));
    auto *bar = new QHBoxLayout(FTitleBar);
    bar->setContentsMargins(6, 0, 6, 0);
    // Every mark gets this window as its event filter, which handles both the hover colour and the
    // click.
    auto mark = [&](const char *name, const QString &text, const QString &hint) {
        auto *l = new IconCaptionLabel(text, FTitleBar);
        l->setObjectName(QLatin1String(name));
        l->setToolTip(hint);
        l->setFont(AppLook::font(16, true));
        l->setStyleSheet(markStyle(AppLook::CloseMark));
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        bar->addWidget(l);
        return l;
    };
    // The close mark " X " is drawn as the icon set's cross, like the dialogs' close mark.
    const QString cross = QStringLiteral("\u2715");
    // Without that icon in IconTable, the plain text " X " is shown instead.
    FClose = mark("FClose", IconTable::hasIcon(cross) ? cross : QStringLiteral(" X "), QStringLiteral("خروج"));
    FMinimize = mark("FMinimize", QStringLiteral(" ͷ "), QStringLiteral("کمینه"));
    FMaximize = mark("FMaximize", QStringLiteral(" Ͷ "), QStringLiteral("بیشینه"));
    FFormCaption = new IconCaptionLabel(QStringLiteral("نرم افزار فروش اقساطی"), FTitleBar);
    FFormCaption->setObjectName(QStringLiteral("FFormCaption"));
    FFormCaption->setStyleSheet(QStringLiteral("color: white;"));
    FFormCaption->setFont(AppLook::font(13, true));
    FFormCaption->setAlignment(Qt::AlignCenter);
    bar->addWidget(FFormCaption, 1);
    layout->addWidget(FTitleBar);

    // Header: photo and menu at the right, logo at the left.
    pnlHeader = new QFrame(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setFixedHeight(70);
    pnlHeader->setStyleSheet(Palette::sheet(QStringLiteral("#pnlHeader { background: white; border-bottom: 1px solid @PanelBorder; }")));
    auto *header = new QHBoxLayout(pnlHeader);
    header->setContentsMargins(10, 8, 10, 8);
    imgUserImage = new QLabel(pnlHeader);
    imgUserImage->setObjectName(QStringLiteral("imgUserImage"));
    imgUserImage->setFixedSize(46, 46);
    imgUserImage->setScaledContents(true);
    header->addWidget(imgUserImage);
    lblUserName = new QLabel(pnlHeader);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    lblUserName->setFont(AppLook::font(13, true));
    lblUserName->setStyleSheet(Palette::sheet(QStringLiteral("color: @Text;")));
    // Starts at the widest allowed; fitHeader narrows it when the window is too narrow.
    lblUserName->setMaximumWidth(kLongestName);
    header->addWidget(lblUserName);
    pnlTopMenu = new QWidget(pnlHeader);
    pnlTopMenu->setObjectName(QStringLiteral("pnlTopMenu"));
    auto *menu = new QHBoxLayout(pnlTopMenu);
    menu->setContentsMargins(6, 0, 0, 0);
    menu->setSpacing(0);
    // Each entry's icon glyph (see IconTable); the screens' own titles carry the same glyphs.
    btnHome = menuButton("btnHome", QStringLiteral("خانه"), QStringLiteral("\u2302"));
    btnSales = menuButton("btnSales", QStringLiteral("فروش ها"), QStringLiteral("г"));
    btnStock = menuButton("btnStock", QStringLiteral("انبار کالا"), QStringLiteral("ւ"));
    btnReports = menuButton("btnReports", QStringLiteral("گزارشات"), QStringLiteral("Ш"));
    btnBaseData = menuButton("btnBaseData", QStringLiteral("اطلاعات پایه"), QStringLiteral("ξ"));
    btnUsers = menuButton("btnUsers", QStringLiteral("کاربرها"), QStringLiteral("\u263A"));
    btnSetting = menuButton("btnSetting", QStringLiteral("تنظیمات"), QStringLiteral("\u2699"));
    btnAbout = menuButton("btnAbout", QStringLiteral("درباره ما ..."), QStringLiteral("\u2139"));
    btnClose = menuButton("btnClose", QStringLiteral("خــروج"), QStringLiteral("\u23FB"));
    for (TvxButton *b : {btnHome, btnSales, btnStock, btnReports, btnBaseData, btnUsers, btnSetting, btnAbout, btnClose})
        menu->addWidget(b);
    header->addWidget(pnlTopMenu);
    header->addStretch(1);
    imgLogo = new QLabel(pnlHeader);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(AppPictures::logo(200, 50));
    header->addWidget(imgLogo);
    layout->addWidget(pnlHeader);

    // pnlParent has no layout; its Resize events reach eventFilter, which refits every screen
    // through layoutScreens.
    pnlParent = new QWidget(this);
    pnlParent->setObjectName(QStringLiteral("pnlParent"));
    pnlParent->installEventFilter(this);
    layout->addWidget(pnlParent, 1);

    // Hidden until showSmsPrompt; while it shows, the footer is hidden, so only one of the two is
    // visible at a time.
    pnlMessageBox = new QFrame(this);
    pnlMessageBox->setObjectName(QStringLiteral("pnlMessageBox"));
    pnlMessageBox->setFixedHeight(55);
    pnlMessageBox->setStyleSheet(Palette::sheet(QStringLiteral("#pnlMessageBox { background: @Accent; }")));
    auto *prompt = new QHBoxLayout(pnlMessageBox);
    prompt->setContentsMargins(14, 6, 14, 6);
    lblMessageText = new QLabel(pnlMessageBox);
    lblMessageText->setObjectName(QStringLiteral("lblMessageText"));
    lblMessageText->setStyleSheet(QStringLiteral("color: white;"));
    lblMessageText->setFont(AppLook::font(14, true));
    btnSendSMS = TvxButton::filled(pnlMessageBox, "btnSendSMS", QStringLiteral("ارسال ˛"), AppLook::Green);
    btnSendSMS->setFixedSize(120, 34);
    prompt->addWidget(lblMessageText, 1);
    prompt->addWidget(btnSendSMS);
    pnlMessageBox->hide();
    layout->addWidget(pnlMessageBox);

    pnlFooter = new QFrame(this);
    pnlFooter->setObjectName(QStringLiteral("pnlFooter"));
    pnlFooter->setFixedHeight(55);
    pnlFooter->setStyleSheet(Palette::sheet(QStringLiteral("#pnlFooter { background: white; border-top: 1px solid @PanelBorder; } QLabel { color: @Label; }")));
    auto *footer = new QHBoxLayout(pnlFooter);
    footer->setContentsMargins(14, 0, 14, 0);
    auto *footerText = new QLabel(QStringLiteral("نرم افزار فروش اقساطی وانتور"), pnlFooter);
    footerText->setObjectName(QStringLiteral("lblFooter"));
    footer->addWidget(footerText);
    footer->addStretch(1);
    // Moving the shop's file onto a server: the administrator's, while the program runs on its file.
    btnMoveToServer = TvxButton::filled(pnlFooter, "btnMoveToServer", QStringLiteral("انتقال اطلاعات به سرور"), Palette::Navy, 30);
    btnMoveToServer->setMinimumWidth(170);
    // Decided once here: a later logOut into another user does not re-evaluate this visibility.
    btnMoveToServer->setVisible(Session::current().may(UserRight::ManageSettings) && !TDM::openServer());
    footer->addWidget(btnMoveToServer);
    connect(btnMoveToServer, &TvxButton::clicked, this, [this] { TfrmMoveToServer::open(this); });
    layout->addWidget(pnlFooter);

    // Home goes straight to ShowFrame, so a missing home screen gives no message, unlike the
    // entries opened through openScreen.
    connect(btnHome, &TvxButton::clicked, this, [this] { ShowFrame(QStringLiteral("frmHome")); });
    auto open = [this](TvxButton *b, const QString &name) {
        // The name is captured by value, so each button keeps its own screen name after this
        // lambda returns.
        connect(b, &TvxButton::clicked, this, [this, name] { openScreen(name); });
    };
    open(btnSales, QStringLiteral("frmInvoices"));
    open(btnStock, QStringLiteral("frmStocks"));
    open(btnReports, QStringLiteral("frmReports"));
    open(btnBaseData, QStringLiteral("frmBaseData"));
    // The right is checked at click time as well, since the hidden state below is set only at
    // construction and a later user may differ.
    connect(btnUsers, &TvxButton::clicked, this, [this] {
        if (!Session::current().may(UserRight::ManageUsers)) {
            TvxMessageBox::warn(this, QStringLiteral("گزینه کاربرها فقط برای مدیران سیستم قابل دسترسی می باشد."));
            return;
        }
        ShowFrame(QStringLiteral("frmUser"));
    });
    connect(btnSetting, &TvxButton::clicked, this, [this] {
        if (!Session::current().may(UserRight::ManageSettings)) {
            TvxMessageBox::warn(this, QStringLiteral("گزینه تنظیمات فقط برای مدیران سیستم قابل دسترسی می باشد."));
            return;
        }
        ShowFrame(QStringLiteral("frmSetting"));
    });
    connect(btnAbout, &TvxButton::clicked, this, [this] { ShowFrame(QStringLiteral("frmAbout")); });
    connect(btnClose, &TvxButton::clicked, this, &TfrmMainForm::logOut);
    connect(btnSendSMS, &TvxButton::clicked, this, &TfrmMainForm::sendSmsClick);

    if (!Session::current().may(UserRight::ManageUsers))
        btnUsers->hide();
    if (!Session::current().may(UserRight::ManageSettings))
        btnSetting->hide();

    // The home screen opens after the constructor has returned; should pnlParent's size change
    // later, layoutScreens refits it anyway.
    tmrStart.setSingleShot(true);
    connect(&tmrStart, &QTimer::timeout, this, [this] { ShowFrame(QStringLiteral("frmHome")); });
    tmrStart.start(10);

    connect(&tmrSMSCheck, &QTimer::timeout, this, &TfrmMainForm::checkSmsQueue);
    // The first check runs after one second; checkSmsQueue then stretches the interval to five
    // minutes.
    tmrSMSCheck.start(1000);
}

// Makes one flat header entry: white with grey text, red with white text on hover, a bar as its
// left label and the entry's glyph as its right label.
TvxButton *TfrmMainForm::menuButton(const char *name, const QString &caption, const QString &glyph)
{
    auto *b = new TvxButton(caption, pnlTopMenu);
    b->setObjectName(QLatin1String(name));
    b->Flat = true;
    b->Color = Qt::white;
    b->TextColor = AppLook::TextGrey;
    b->HotColor = AppLook::TitleRed;
    b->HotTextColor = Qt::white;
    b->setFont(AppLook::font(13));
    b->LeftLabelAppearance = {QStringLiteral("|"), AppLook::TextGrey, AppLook::TitleRed, AppLook::TextGrey, true, -1};
    b->RightLabelAppearance = {glyph, AppLook::TitleRed, Qt::white, AppLook::TitleRed, true, -1};
    b->setFixedHeight(46);
    // No focus, so clicking an entry does not take the focus from the screen below.
    b->setFocusPolicy(Qt::NoFocus);
    // Nine entries, the user and the logo share a 1024-pixel header: the entries sit close.
    b->Padding = 2;
    b->Gap = 2;
    // On a narrow screen the entries give up their padding first, never their caption or glyphs
    // (measured as drawn: the glyph becomes an icon wider than the letter).
    b->setMinimumWidth(b->fullWidth());
    return b;
}

// Walks from w itself up through its parents; returns nullptr when none of them is a main form.
TfrmMainForm *TfrmMainForm::of(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *main = qobject_cast<TfrmMainForm *>(p))
            return main;
    return nullptr;
}

QWidget *TfrmMainForm::frame(const QString &frameName) const
{
    // Only direct children of pnlParent are searched, so a widget of the same name deeper inside a
    // screen is never matched.
    return pnlParent->findChild<QWidget *>(frameName + QLatin1Char('1'), Qt::FindDirectChildrenOnly);
}

// The request is used only when the screen is created; an existing screen is just raised and does
// not see it.
QWidget *TfrmMainForm::ShowFrame(const QString &frameName, const OpenRequest &request)
{
    QWidget *screen = frame(frameName);
    if (!screen) {
        screen = ScreenRegistry::create(frameName, pnlParent, request);
        if (!screen)
            return nullptr;
        screen->setObjectName(frameName + QLatin1Char('1'));
        // With pnlParent at 1280x600, the screen gets x 5, y 5, width 1270, height 590.
        screen->setGeometry(kScreenMargin, kScreenMargin, pnlParent->width() - 2 * kScreenMargin,
                            pnlParent->height() - 2 * kScreenMargin);
        screen->show();
    }
    screen->raise();
    return screen;
}

QString TfrmMainForm::screenNotReadyMessage() { return QStringLiteral("این بخش هنوز آماده نشده است."); }

QWidget *TfrmMainForm::openScreen(const QString &frameName, const OpenRequest &request)
{
    // The "not ready" message appears only when no such screen exists and ScreenRegistry knows no
    // such name. Otherwise ShowFrame runs, and it can still return nullptr if creation fails.
    if (!frame(frameName) && !ScreenRegistry::contains(frameName)) {
        TvxMessageBox::tell(this, QStringLiteral("پیام"), maInfo, screenNotReadyMessage(), QStringLiteral("متوجه شدم"));
        return nullptr;
    }
    return ShowFrame(frameName, request);
}

void TfrmMainForm::layoutScreens()
{
    // Refits each direct child of pnlParent, that is every screen made by ShowFrame, to the
    // current size.
    for (QWidget *screen : pnlParent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        screen->setGeometry(kScreenMargin, kScreenMargin, pnlParent->width() - 2 * kScreenMargin,
                            pnlParent->height() - 2 * kScreenMargin);
}

QString TfrmMainForm::roleChangeRefusedMessage()
{
    return RoleCheck::changeRefusedMessage();
}

// Shows the same refusal text as roleChangeRefusedMessage, over the given owner.
void TfrmMainForm::ShowError(QWidget *owner) { TvxMessageBox::warn(owner, RoleCheck::changeRefusedMessage()); }

void TfrmMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The header is filled on each show, so it reflects the current session.
    showSessionUser();
}

void TfrmMainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize refits the logo and the name's width to the new window width.
    fitHeader();
}

void TfrmMainForm::fitHeader()
{
    // The logo gives way on a narrow screen: the menu entries matter more, and the title bar
    // and the home screen show the program's name anyway. Before it goes, its words go and the
    // mark alone stays.
    QLayout *header = pnlHeader->layout();
    // The room the logo takes now is subtracted, so withoutLogo is the header's minimum width
    // without any logo at all.
    const int shownRoom = imgLogo->isVisibleTo(this) ? imgLogo->minimumSizeHint().width() + header->spacing() : 0;
    const int withoutLogo = header->minimumSize().width() - shownRoom;
    const QPixmap full = AppPictures::logo(200, 50);
    const QPixmap mark = AppPictures::logoMark(50);
    const QPixmap *chosen = nullptr;
    // The full logo is tried first, then the mark alone. E.g. width 1000, withoutLogo 820, spacing
    // 6: 820 + 200 + 6 = 1026 is too wide, but 820 + 50 + 6 = 876 fits, so the mark is chosen.
    for (const QPixmap *candidate : {&full, &mark})
        if (withoutLogo + candidate->width() + header->spacing() <= width()) {
            chosen = candidate;
            break;
        }
    // Still too narrow: a long user name gives up some of its room (it is cut with an ellipsis) to the mark.
    const int nameRoom = lblUserName->minimumSizeHint().width();
    // Only when the name can give up room down to kShortestName and the mark then fits; otherwise
    // no logo is shown.
    if (!chosen && nameRoom > kShortestName && withoutLogo - (nameRoom - kShortestName) + mark.width() + header->spacing() <= width())
        chosen = &mark;
    const int spare = width() - withoutLogo - (chosen ? chosen->width() + header->spacing() : 0);
    // In the example above, spare is 1000 - 820 - 56 = 124, added to the name's room and kept
    // between kShortestName and kLongestName; a negative spare shrinks the name.
    const int nameWidth = qBound(kShortestName, nameRoom + spare, kLongestName);
    if (nameWidth != lblUserName->maximumWidth()) {
        lblUserName->setMaximumWidth(nameWidth);
        // showSessionUser re-elides the text at the new width and itself calls fitHeader again.
        showSessionUser();
    }
    // The pixmap is replaced only when the chosen size differs, not on every resize.
    if (chosen && imgLogo->pixmap().width() != chosen->width())
        imgLogo->setPixmap(*chosen);
    imgLogo->setVisible(chosen != nullptr);
}

void TfrmMainForm::showSessionUser()
{
    // Without a session photo, the default photo is drawn at 46 pixels to match the label.
    imgUserImage->setPixmap(Session::current().photo.isNull() ? AppPictures::defaultUserPhoto(46)
                                                          : QPixmap::fromImage(Session::current().photo));
    // A long name is cut with an ellipsis rather than pushing the menu off the header.
    const QString name = Session::current().userName;
    // Elided to the width fitHeader last set; the tooltip keeps the whole name.
    lblUserName->setText(lblUserName->fontMetrics().elidedText(name, Qt::ElideRight, lblUserName->maximumWidth()));
    lblUserName->setToolTip(name);
    fitHeader();
}

// The backup is started, when due, before the login shows; cancelling the login closes the main
// window.
void TfrmMainForm::logOut()
{
    AutoBackup::instance().startIfDue();
    if (!TfrmLogin::Execute(this)) {
        close();
        return;
    }
    // The header names whoever works now, not who logged in first.
    showSessionUser();
}

void TfrmMainForm::checkSmsQueue()
{
    // Set on every call, so every check after the first runs five minutes after the previous one.
    tmrSMSCheck.setInterval(300000);
    // The flag keeps checks from overlapping while a worker is still busy; only the result
    // callback clears it.
    if (!TDM::instance().isOpen() || m_smsCheckRunning)
        return;
    m_smsCheckRunning = true;
    // The time is taken once, here on the window's thread, and handed to the worker by value.
    const QDateTime now = QDateTime::currentDateTime();
    // Releasing walks the waiting reminders and counting the queue grows with it: on a worker
    // with its own connection, the window stays free meanwhile.
    WorkerRead::start<qint64>(
        this,
        [now](const QSqlDatabase &db) {
            // Reminders whose day has come are counted with the rest.
            ReminderQueue::releaseDue(db, now);
            return SmsQueueStore(db).countUnsent();
        },
        [this](const qint64 &count, const QString &error) {
            // Cleared before the error check, so a failed check does not block the later ones.
            m_smsCheckRunning = false;
            if (!error.isEmpty()) {
                qWarning("SMS queue check failed: %s", qPrintable(error));
                return;
            }
            showSmsPrompt(count);
        });
}

void TfrmMainForm::showSmsPrompt(qint64 count)
{
    // A zero count leaves things as they are: the footer stays, or an earlier prompt stays until
    // sendSmsClick.
    if (count == 0)
        return;
    pnlFooter->hide();
    pnlMessageBox->show();
    lblMessageText->setText(
        QStringLiteral("شما تعداد %1 پیامک جهت ارسال به سامانه پیامکی دارید. آیا ارسال شود؟").arg(count));
}

void TfrmMainForm::sendSmsClick()
{
    // Whatever ScreenRegistry returns is deleted here: a dialog after its modal run, anything else
    // at once together with a warning. Either way the prompt gives way to the footer, and a later
    // check may bring it back.
    QWidget *w = ScreenRegistry::create(QStringLiteral("frmSendSMS"), this);
    if (auto *dialog = qobject_cast<QDialog *>(w)) {
        dialog->exec();
        delete dialog;
    } else {
        delete w;
        TvxMessageBox::warn(this, QStringLiteral("ارسال پیامک در این نسخه هنوز در دسترس نیست."));
    }
    pnlMessageBox->hide();
    pnlFooter->show();
}

bool TfrmMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlParent && event->type() == QEvent::Resize) {
        layoutScreens();
        // Returns false so the Resize still reaches pnlParent itself.
        return false;
    }
    auto *label = qobject_cast<QLabel *>(watched);
    if (label && (label == FClose || label == FMinimize || label == FMaximize)) {
        if (event->type() == QEvent::Enter)
            label->setStyleSheet(markStyle(Qt::white));
        else if (event->type() == QEvent::Leave)
            label->setStyleSheet(markStyle(AppLook::CloseMark));
        else if (event->type() == QEvent::MouseButtonRelease) {
            // The close mark logs out rather than closing; the window closes only if the login
            // that follows is cancelled.
            if (label == FClose)
                logOut();
            else if (label == FMinimize)
                showMinimized();
            else
                showMaximized();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
