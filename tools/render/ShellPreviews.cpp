// Previews of the start-up dialogs, the message box in each mode and the main window.
#include "PreviewRegistry.h"
#include "data/DatabaseCopy.h"
#include "data/DatabaseSchema.h"
#include "data/ServerConnectionCheck.h"
#include "data/ServerDatabase.h"
#include "settings/ui/ServerSettingsForm.h"
#include "shell/ui/TfrmMoveToServer.h"
#include "shell/ui/TfrmServerConnect.h"
#include <QLabel>
#include <QLineEdit>
#include "common/ui/TFvxMessageForm.h"
#include "common/ui/TvxMessageBox.h"
#include "shell/Session.h"
#include "shell/ui/TfrmLogin.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/ui/TfrmSchemaUpgrade.h"
#include "shell/ui/TfrmWellcome.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace {
// Builds a free-standing message form whose title comes from TvxMessageBox::modeTitle for the
// given mode; the previews below pass an empty QString as abort wherever they show a single
// answer.
QWidget *messageForm(TMessageMode mode, const QString &message, const QString &ok, const QString &abort)
{
    auto *form = new TFvxMessageForm;
    form->setup(TvxMessageBox::modeTitle(mode), mode, message, ok, abort);
    return form;
}
} // namespace

// The remembered user is saved to the ini file before the login form is constructed, and the file
// is removed only afterwards, so this form shows the remembered account while the following login
// previews start without one.
REGISTER_PREVIEW("dialog_login_remembered", [] {
    RememberedUser user;
    user.UserID = QStringLiteral("admin");
    user.UserName = QStringLiteral("مدیریت فروشگاه");
    user.UserEmail = QStringLiteral("admin@shop.ir");
    user.save();
    auto *login = new TfrmLogin;
    // The size is the one main sets for the current pass: first 1024x768, then 1920x1080.
    login->resize(PreviewRegistry::screenSize());
    QFile::remove(RememberedUser::iniPath());
    return static_cast<QWidget *>(login);
});
REGISTER_PREVIEW("dialog_login_new_user", [] {
    auto *login = new TfrmLogin;
    login->resize(PreviewRegistry::screenSize());
    // Puts the form into its new-user state the same way a click on that button does.
    login->newUserClick();
    return static_cast<QWidget *>(login);
});
REGISTER_PREVIEW("dialog_schema_upgrade_waiting", [] {
    // A second start while another upgrades the file: the progress so far and why it waits.
    auto *upgrade = new TfrmSchemaUpgrade(QString());
    // A fixed 40 stands for partial progress, and the waiting label is shown directly instead of
    // being reached through a real second start.
    upgrade->pbUpgrade->setValue(40);
    upgrade->lblWaiting->show();
    return static_cast<QWidget *>(upgrade);
});
// The welcome dialog in its default state, with nothing set.
REGISTER_PREVIEW("dialog_wellcome", [] { return static_cast<QWidget *>(new TfrmWellcome); });
REGISTER_PREVIEW("message_confirm", [] {
    // Confirm mode with one answer.
    return messageForm(maConfirm, QStringLiteral("پشتیانگیری به صورت کامل انجام شد."), QStringLiteral("ممنون"), QString());
});
REGISTER_PREVIEW("message_help", [] {
    // Help mode with both answer buttons filled.
    return messageForm(maHelp, QStringLiteral("برای ثبت فاکتور ابتدا مشتری و کالاها را انتخاب کنید."), QStringLiteral("تایید"),
                       QStringLiteral("خروج"));
});
REGISTER_PREVIEW("message_info", [] {
    // A long info text that shows how the form wraps several lines.
    return messageForm(maInfo, QStringLiteral("کاربر گرامی: از اینکه این نرم افزار را انتخاب نموده اید، متشکریم. نام کاربری و رمز عبور درج "
                                              "شده به عنوان اطلاعات مدیریت ثبت گردید. لطفاً در قسمت کاربرها اطلاعات کامل خود را ثبت نمایید."),
                       QStringLiteral("متشکرم"), QString());
});
REGISTER_PREVIEW("message_warning", [] {
    // Warning mode with one answer.
    return messageForm(maWarning, QStringLiteral("مشخصات کاربری یا رمز عبور اشتباه است. لطفا با مدیریت نرم افزار تماس بگیرید."),
                       QStringLiteral("متوجه شدم"), QString());
});
REGISTER_PREVIEW("message_question", [] {
    // Warning mode with two answers, so the same mode is drawn with both buttons.
    return messageForm(maWarning, QStringLiteral("با حذف کاربر کلیه دست یابی های کاربر از بین خواهد رفت. آیا مطمئن هستید؟"),
                       QStringLiteral("بله"), QStringLiteral("خیر"));
});
REGISTER_PREVIEW("message_none", [] {
    // The mode without an image, which shows the layout when there is no icon.
    return messageForm(maNone, QStringLiteral("پیامی بدون تصویر"), QStringLiteral("تایید"), QString());
});
REGISTER_PREVIEW("main_window_sms_prompt", [] {
    auto *main = new TfrmMainForm;
    // The start timer is stopped before anything else so the start-up sequence never runs during
    // the preview; checkSmsQueue is then called directly to raise its prompt.
    main->tmrStart.stop();
    main->resize(PreviewRegistry::screenSize());
    main->checkSmsQueue();
    return static_cast<QWidget *>(main);
});
// The window as a new shop first sees it: the short administrator's name leaves the header room
// for the logo beside the whole menu.
REGISTER_PREVIEW("main_window_first_run", [] {
    // The session's name is saved, replaced only while the window is built and frmHome is shown,
    // then restored, so later previews keep the name main set.
    const QString name = Session::current().userName;
    Session::current().userName = QStringLiteral("admin");
    auto *main = new TfrmMainForm;
    main->tmrStart.stop();
    // Both timers are stopped so neither the start-up sequence nor the SMS check fires while the
    // picture is drawn.
    main->tmrSMSCheck.stop();
    main->resize(PreviewRegistry::screenSize());
    main->ShowFrame(QStringLiteral("frmHome"));
    Session::current().userName = name;
    return static_cast<QWidget *>(main);
});

// Start on a server that does not answer: the reason and the server's fields.
REGISTER_PREVIEW("dialog_server_connect", [] {
    // Only these settings reach the dialog; the message joins the unreachable text with the reason
    // that ServerConnectionCheck extracts from a sample refused-connection error.
    DatabaseSettings s;
    s.engine = DatabaseSettings::Engine::PostgreSql;
    s.host = QStringLiteral("192.168.1.10");
    s.database = QStringLiteral("aria_shop");
    s.user = QStringLiteral("desk1");
    s.password = QStringLiteral("secret");
    return static_cast<QWidget *>(new TfrmServerConnect(
        ServerDatabase::unreachableMessage() + QLatin1Char('\n') +
            ServerConnectionCheck::reasonOf(QStringLiteral("could not connect to server: Connection refused")),
        s));
});
// The move to a server once done: the figures checked on both sides.
REGISTER_PREVIEW("dialog_move_to_server", [] {
    auto *d = new TfrmMoveToServer;
    // Only the server fields are filled; nothing connects.
    d->form->edtServerHost->setText(QStringLiteral("192.168.1.10"));
    d->form->edtServerDatabase->setText(QStringLiteral("aria_shop"));
    d->form->edtServerUser->setText(QStringLiteral("desk1"));
    DatabaseCopy::Comparison c;
    // Counts run from 3 upward per table, so the first table shows 111 rows on both sides, the
    // second 148 and so on, with zeros in the last two fields.
    qint64 n = 3;
    for (const QString &table : DatabaseSchema::tableNames()) {
        c.rows << DatabaseCopy::Figure{table, n * 37, n * 37, 0, 0};
        ++n;
    }
    // Each money sum shows the same amount on both sides, so the report shows matching figures.
    for (const QString &sum : {QStringLiteral("جمع مبلغ فاکتورها"), QStringLiteral("جمع مبلغ اقساط"),
                               QStringLiteral("جمع مبلغ پرداخت شده اقساط"), QStringLiteral("جمع مبلغ دریافت ها"),
                               QStringLiteral("جمع سهم اقساط از دریافت ها"), QStringLiteral("جمع دیرکرد دریافت شده")})
        c.money << DatabaseCopy::Figure{sum, 48250000000, 48250000000, 0, 0};
    // The report follows the done message on a new line in the result label.
    d->lblMoveResult->setText(TfrmMoveToServer::doneMessage() + QLatin1Char('\n') + c.report());
    return static_cast<QWidget *>(d);
});
