/*
 * Builds the frameless, full-screen login dialog: a scaled background picture, the logo, a white
 * panel with the remembered user's photo, name and email, the name and password fields, and a
 * footer strip. The constructor opens the database through TDM and keeps the result and its error,
 * then loads the remembered user, which decides whether the name field is shown. Execute first
 * goes through TfrmServerConnect, and it refuses to show the dialog when the database did not
 * open. A login attempt goes to LoginService, whose result picks the message and whether the
 * dialog is accepted. A 10 ms timer watches for a newly created database so that the welcome
 * dialog can be shown.
 */
#include "TfrmLogin.h"
#include "common/Palette.h"
#include "TfrmServerConnect.h"
#include "TfrmWellcome.h"
#include "common/ui/AppLook.h"
#include "common/ui/AppPictures.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/AppFolders.h"
#include "data/TDM.h"
#include "shell/LoginService.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Makes one 30-pixel-high line edit with an object name and a placeholder hint; its style text
// goes through Palette::sheet like every other sheet here.
QLineEdit *field(QWidget *parent, const char *name, const QString &hint)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setPlaceholderText(hint);
    e->setFixedHeight(30);
    e->setStyleSheet(Palette::sheet(QStringLiteral("QLineEdit { border: 1px solid @FieldBorder; padding: 0 6px; background: white; }"
                                    "QLineEdit:focus { border: 1px solid @Accent; }")));
    return e;
}
} // namespace

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("نرم افزار فروش اقساطی"));
    // The window has no system frame, so lblClose (handled in eventFilter) is the only way to
    // dismiss it from the mouse.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Right to left: the first item of each horizontal layout sits at the right, so the photo
    // column is at the right edge and the close mark at the left.
    setLayoutDirection(Qt::RightToLeft);

    // The background and the logo belong to no layout; placeParts sets their places and sizes on
    // every resize.
    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("imgBackground"));
    m_background->setScaledContents(true);
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("imgLogo"));
    m_logo->setPixmap(AppPictures::logo(260, 65));
    m_logo->adjustSize();

    // The panel is also placed by hand in placeParts; its fixed size keeps the centring arithmetic
    // there exact.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("pnlLogin"));
    m_panel->setFixedSize(460, 175);
    m_panel->setStyleSheet(Palette::sheet(QStringLiteral("#pnlLogin { background: white; border: 1px solid @PanelBorder; }")));
    auto *row = new QHBoxLayout(m_panel);
    row->setContentsMargins(14, 12, 14, 10);
    row->setSpacing(12);

    auto *photoColumn = new QVBoxLayout;
    imgUSER_Photo = new QLabel(m_panel);
    imgUSER_Photo->setObjectName(QStringLiteral("imgUSER_Photo"));
    imgUSER_Photo->setFixedSize(78, 78);
    imgUSER_Photo->setScaledContents(true);
    photoColumn->addWidget(imgUSER_Photo);
    photoColumn->addStretch(1);
    row->addLayout(photoColumn);

    auto *fields = new QVBoxLayout;
    fields->setSpacing(6);
    lblUSER_Name = new QLabel(m_panel);
    lblUSER_Name->setObjectName(QStringLiteral("lblUSER_Name"));
    lblUSER_Name->setFont(AppLook::font(15, true));
    lblUSER_Email = new QLabel(m_panel);
    lblUSER_Email->setObjectName(QStringLiteral("lblUSER_Email"));
    lblUSER_Email->setStyleSheet(Palette::sheet(QStringLiteral("color: @Label;")));
    edtUSER_ID = field(m_panel, "edtUSER_ID", QStringLiteral("نام کاربری ..."));
    edtUSER_Password = field(m_panel, "edtUSER_Password", QStringLiteral("رمز عبور ..."));
    edtUSER_Password->setEchoMode(QLineEdit::Password);
    btnLogin = new TvxButton(QStringLiteral("ورود"), m_panel);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->Flat = true;
    btnLogin->Color = AppLook::TitleRed;
    btnLogin->TextColor = Qt::white;
    btnLogin->HotColor = Palette::AccentDark;
    btnLogin->HotTextColor = Qt::white;
    btnLogin->LeftLabelAppearance.Visible = false;
    btnLogin->setFixedSize(90, 30);
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(edtUSER_Password, 1);
    passwordRow->addWidget(btnLogin);

    auto *newUserRow = new QHBoxLayout;
    auto *otherUser = new QLabel(QStringLiteral("برای ورود با نام کاربری دیگر"), m_panel);
    otherUser->setStyleSheet(Palette::sheet(QStringLiteral("color: @Label;")));
    lblNewUser = new QLabel(QStringLiteral("کلیک کنید"), m_panel);
    lblNewUser->setObjectName(QStringLiteral("lblNewUser"));
    lblNewUser->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent;")));
    lblNewUser->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the release of the mouse on this label is caught in
    // eventFilter.
    lblNewUser->installEventFilter(this);
    newUserRow->addWidget(otherUser);
    newUserRow->addWidget(lblNewUser);
    newUserRow->addStretch(1);

    fields->addWidget(lblUSER_Name);
    fields->addWidget(lblUSER_Email);
    fields->addWidget(edtUSER_ID);
    fields->addLayout(passwordRow);
    fields->addStretch(1);
    fields->addLayout(newUserRow);
    row->addLayout(fields, 1);

    auto *closeColumn = new QVBoxLayout;
    lblClose = new QLabel(QStringLiteral(" X "), m_panel);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    lblClose->setToolTip(QStringLiteral("خروج"));
    lblClose->setCursor(Qt::PointingHandCursor);
    lblClose->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent; font-weight: bold;")));
    lblClose->installEventFilter(this);
    closeColumn->addWidget(lblClose);
    closeColumn->addStretch(1);
    row->addLayout(closeColumn);

    m_footer = new QFrame(this);
    m_footer->setObjectName(QStringLiteral("pnlFooter"));
    m_footer->setStyleSheet(Palette::sheet(QStringLiteral("#pnlFooter { background: @Accent; } QLabel { color: white; }")));
    auto *footerRow = new QHBoxLayout(m_footer);
    auto *footerText = new QLabel(QStringLiteral("نرم افزار فروش اقساطی وانتور — نگهداری اقساط، مشتریان و انبار در یک فایل"), m_footer);
    footerRow->addWidget(footerText, 0, Qt::AlignCenter);

    connect(btnLogin, &TvxButton::clicked, this, &TfrmLogin::btnLoginClick);
    // Enter in the name field only moves on to the password once something has been typed.
    connect(edtUSER_ID, &QLineEdit::returnPressed, this, [this] {
        if (!edtUSER_ID->text().isEmpty())
            edtUSER_Password->setFocus();
    });
    // When the name field is hidden it still holds the remembered UserID, so Enter in the password
    // logs in as that user.
    connect(edtUSER_Password, &QLineEdit::returnPressed, this, [this] {
        if (!edtUSER_ID->text().isEmpty())
            btnLoginClick();
    });

    // Folders, then the database (created when missing), then the remembered user.
    edtUSER_ID->hide();
    // The constructor cannot refuse, so a failed open is only recorded here; Execute and
    // btnLoginClick report the error later.
    m_databaseReady = TDM::instance().open();
    if (!m_databaseReady)
        m_databaseError = TDM::instance().lastError();
    loadRememberedUser();

    // Polls every 10 ms until TDM reports a newly created database; checkWelcome stops the timer
    // only then.
    connect(&m_welcomeTimer, &QTimer::timeout, this, &TfrmLogin::checkWelcome);
    m_welcomeTimer.start(10);
    // Only an initial size: Execute then stretches the dialog over the primary screen.
    resize(1024, 700);
}

bool TfrmLogin::Execute(QWidget *parent)
{
    // An unreachable server is told, with its settings to correct, before the login shows.
    if (!TfrmServerConnect::connectOrAsk(parent))
        return false;
    // Constructing the dialog is what opens the database, so readiness can only be checked after
    // this line.
    TfrmLogin login(parent);
    if (!login.databaseReady()) {
        TvxMessageBox::warn(parent, login.databaseError());
        return false;
    }
    // Fills the screen even where no window manager honours the maximised state.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        login.setGeometry(screen->geometry());
    login.setWindowState(Qt::WindowMaximized);
    // Only btnLoginClick calls accept(); lblClose rejects, so the result is true only for a
    // successful login.
    return login.exec() == QDialog::Accepted;
}

// With no remembered UserID, the remembered parts stay hidden and the name field is shown for
// typing. Otherwise the field stays hidden but holds the ID that a login will send.
void TfrmLogin::loadRememberedUser()
{
    remembered.load();
    edtUSER_ID->setText(remembered.UserID);
    if (remembered.UserID.isEmpty()) {
        showRemembered(false);
        edtUSER_ID->show();
        return;
    }
    lblUSER_Name->setText(remembered.UserName);
    lblUSER_Email->setText(remembered.UserEmail);
    const QString photo = remembered.photoPath();
    QPixmap pm;
    if (!photo.isEmpty())
        pm.load(photo);
    // Falls back to the default photo when no path is stored or the file fails to load.
    imgUSER_Photo->setPixmap(pm.isNull() ? AppPictures::defaultUserPhoto() : pm);
    showRemembered(true);
}

void TfrmLogin::showRemembered(bool show)
{
    lblUSER_Name->setVisible(show);
    lblUSER_Email->setVisible(show);
    imgUSER_Photo->setVisible(show);
}

// Clearing the field matters: otherwise the hidden remembered ID would still be sent with the
// password.
void TfrmLogin::newUserClick()
{
    showRemembered(false);
    edtUSER_ID->show();
    edtUSER_ID->clear();
    edtUSER_ID->setFocus();
}

void TfrmLogin::checkWelcome()
{
    if (!TDM::newDatabaseCreated())
        return;
    // The flag is reset and the timer stopped before the nested exec, so the welcome appears once
    // per newly created database.
    TDM::setNewDatabaseCreated(false);
    m_welcomeTimer.stop();
    TfrmWellcome welcome(this);
    welcome.exec();
}

void TfrmLogin::btnLoginClick()
{
    // With no open database there is nothing to log into, so the stored open error is shown again.
    if (!m_databaseReady) {
        TvxMessageBox::warn(this, m_databaseError);
        return;
    }
    LoginService service(TDM::instance().db());
    switch (service.login(edtUSER_ID->text(), edtUSER_Password->text(), remembered)) {
    // An empty attempt is ignored without a message.
    case LoginService::Result::NothingTyped:
        return;
    case LoginService::Result::FirstAdminCreated:
        TvxMessageBox::tell(this, QStringLiteral("خوش آمدید!"), maConfirm, LoginService::firstAdminWelcomeMessage(),
                            QStringLiteral("متشکرم"));
        accept();
        return;
    case LoginService::Result::WrongCredentials:
        TvxMessageBox::warn(this, LoginService::wrongCredentialsMessage());
        // Only the password is cleared after a wrong attempt; the name stays for another try.
        edtUSER_Password->clear();
        edtUSER_Password->setFocus();
        return;
    case LoginService::Result::Failed:
        TvxMessageBox::warn(this, service.errorMessage());
        return;
    case LoginService::Result::LoggedIn:
        // The photo from the service replaces the remembered one. An empty image leaves the label
        // blank rather than showing the default.
        imgUSER_Photo->setPixmap(service.photo().isNull() ? QPixmap() : QPixmap::fromImage(service.photo()));
        accept();
        return;
    }
}

void TfrmLogin::placeParts()
{
    // With b equal to h, h / 2 - b / 2 is zero, so base is always 80. For 1024x700: panel x = 512
    // - 230 = 282, panel y = 87 + 80 + 25 = 192, footer y = 655.
    const int h = height(), w = width();
    m_background->setGeometry(rect());
    // The background pixmap is made anew at the dialog's current size on each resize.
    m_background->setPixmap(AppPictures::loginBackground(w, h));
    const int b = h; // the background covers the whole dialog
    const int base = h / 2 - b / 2 + 80;
    m_logo->move(w / 2 - m_logo->width() / 2, base - m_logo->height() / 2 - 20);
    m_panel->move(w / 2 - m_panel->width() / 2, m_panel->height() / 2 + base + 25);
    m_footer->setGeometry(0, h - 45, w, 45);
}

void TfrmLogin::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeParts();
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The user starts typing at once: the login name when it is asked for, else the password.
    (edtUSER_ID->isHidden() ? edtUSER_Password : edtUSER_ID)->setFocus(Qt::OtherFocusReason);
}

// Consumes the mouse release only on the two clickable labels; every other event goes on to
// QDialog.
bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblNewUser) {
            newUserClick();
            return true;
        }
        if (watched == lblClose) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
