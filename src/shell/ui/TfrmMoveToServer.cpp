/*
 * Copies the program's open database file into an empty PostgreSQL database on a background task
 * and, once the copy has been checked, offers to point the settings file at that server for the
 * next start. open lets the dialog appear only for a user with the ManageSettings right while the
 * program runs on its local file. The constructor fills the server form from the stored settings,
 * and startMoveClick hands the file name and the typed server to the task. finished reads the
 * outcome, shows the comparison report and may save the settings. setMoving keeps the buttons and
 * the form in step with the run, and reject will not close the dialog during one.
 */
#include "TfrmMoveToServer.h"
#include "common/Palette.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/BackgroundTask.h"
#include "data/DatabaseSettings.h"
#include "data/DatabaseTransfer.h"
#include "data/TDM.h"
#include "settings/ui/ServerSettingsForm.h"
#include "shell/Session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

QString TfrmMoveToServer::doneMessage()
{
    return QStringLiteral("اطلاعات به سرور منتقل شد و تعداد ردیف های همه جدول ها و جمع مبالغ در دو طرف یکی است.");
}

QString TfrmMoveToServer::switchQuestion()
{
    return QStringLiteral("آیا این دستگاه از اجرای بعدی برنامه با اطلاعات روی سرور کار کند؟");
}

QString TfrmMoveToServer::switchedMessage()
{
    return QStringLiteral("از اجرای بعدی، برنامه با اطلاعات روی سرور کار می کند. برنامه را ببندید و دوباره اجرا کنید.");
}

QString TfrmMoveToServer::onServerAlreadyMessage()
{
    return QStringLiteral("برنامه هم اکنون با اطلاعات روی سرور کار می کند؛ انتقال از فایل داخلی برنامه انجام می شود.");
}

QString TfrmMoveToServer::adminOnlyMessage()
{
    return QStringLiteral("انتقال اطلاعات به سرور فقط برای مدیرکل قابل دسترسی می باشد.");
}

void TfrmMoveToServer::open(QWidget *parent)
{
    // Rights are checked before the database state, so a user without ManageSettings gets the
    // rights message even when the program is already on a server.
    if (!Session::current().may(UserRight::ManageSettings)) {
        TvxMessageBox::warn(parent, adminOnlyMessage());
        return;
    }
    // Refused both when the open database is a server and when no database is open at all, since
    // the copy reads from the file that is open now.
    if (TDM::openServer() || !TDM::instance().isOpen()) {
        TvxMessageBox::warn(parent, onServerAlreadyMessage());
        return;
    }
    // Modal and on the stack: the dialog, and the task parented to it, end when exec returns.
    TfrmMoveToServer dialog(parent);
    dialog.exec();
}

TfrmMoveToServer::TfrmMoveToServer(QWidget *parent) : TvxDialog(parent)
{
    setObjectName(QStringLiteral("frmMoveToServer"));
    setTitle(QStringLiteral("انتقال اطلاعات به سرور"));
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(10);

    lblMoveIntro = new QLabel(QStringLiteral("همه اطلاعات فایل داخلی برنامه در یک پایگاه داده خالی روی سرور PostgreSQL "
                                             "نوشته می شود. اطلاعات این فایل تغییر نمی کند. پس از انتقال، تعداد ردیف ها "
                                             "و جمع مبالغ دو طرف مقایسه می شود و اگر یکی نباشد، چیزی روی سرور نمی ماند."),
                              body());
    lblMoveIntro->setObjectName(QStringLiteral("lblMoveIntro"));
    lblMoveIntro->setWordWrap(true);
    layout->addWidget(lblMoveIntro);

    form = new ServerSettingsForm(body());
    // The stored connection fills the form, with the engine forced to PostgreSQL so the server's
    // fields are shown even when the stored settings name the file. The engine choice is hidden
    // because only a server can be the target.
    DatabaseSettings stored = DatabaseSettings::load(DatabaseSettings::iniPath());
    stored.engine = DatabaseSettings::Engine::PostgreSql;
    form->load(stored);
    form->showEngineChoice(false);
    layout->addWidget(form);

    pbMove = new QProgressBar(body());
    pbMove->setObjectName(QStringLiteral("pbMove"));
    pbMove->setRange(0, 100);
    pbMove->setVisible(false);
    layout->addWidget(pbMove);
    // The report names every table and sum: it scrolls in a box of its own, so the dialog keeps
    // its size on a small screen.
    auto *resultBox = new QScrollArea(body());
    resultBox->setObjectName(QStringLiteral("scrMoveResult"));
    resultBox->setWidgetResizable(true);
    resultBox->setFrameShape(QFrame::NoFrame);
    resultBox->setFixedHeight(170);
    lblMoveResult = new QLabel;
    lblMoveResult->setObjectName(QStringLiteral("lblMoveResult"));
    lblMoveResult->setWordWrap(true);
    lblMoveResult->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    lblMoveResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultBox->setWidget(lblMoveResult);
    layout->addWidget(resultBox);

    auto *buttons = new QHBoxLayout;
    btnStartMove = TvxButton::filled(body(), "btnStartMove", QStringLiteral("شروع انتقال"), Palette::Green, 32);
    btnStartMove->setMinimumWidth(150);
    btnCancelMove = TvxButton::filled(body(), "btnCancelMove", QStringLiteral("لغو انتقال"), Palette::Accent, 32);
    btnCancelMove->setMinimumWidth(120);
    btnCancelMove->setVisible(false);
    btnCloseMove = TvxButton::filled(body(), "btnCloseMove", QStringLiteral("بستن"), Palette::Navy, 32);
    btnCloseMove->setMinimumWidth(90);
    buttons->addWidget(btnStartMove);
    buttons->addWidget(btnCancelMove);
    buttons->addStretch(1);
    buttons->addWidget(btnCloseMove);
    layout->addLayout(buttons);

    connect(btnStartMove, &TvxButton::clicked, this, &TfrmMoveToServer::startMoveClick);
    connect(btnCancelMove, &TvxButton::clicked, this, &TfrmMoveToServer::cancelMoveClick);
    connect(btnCloseMove, &TvxButton::clicked, this, &TfrmMoveToServer::reject);
    setFixedWidth(640);
    // The wrapped texts would otherwise squeeze the fields: room for all of it within a 768-pixel screen.
    setMinimumHeight(620);
}

// False before the first start, since the task is only created by startMoveClick.
bool TfrmMoveToServer::isMoving() const { return m_task && m_task->isRunning(); }

// Used at both ends of a run. The bar restarts at 0 each time, and Start, Close and the form are
// locked only while the task runs, so the target cannot be edited during a copy.
void TfrmMoveToServer::setMoving(bool moving)
{
    pbMove->setValue(0);
    pbMove->setVisible(moving);
    btnCancelMove->setVisible(moving);
    btnStartMove->setEnabled(!moving);
    btnCloseMove->setEnabled(!moving);
    form->setEnabled(!moving);
}

void TfrmMoveToServer::startMoveClick()
{
    // A second click while a copy runs is ignored rather than starting another.
    if (isMoving())
        return;
    DatabaseSettings target = form->settings();
    // The engine is forced again because these settings are what the worker connects with; an
    // incomplete target is refused before any work starts.
    target.engine = DatabaseSettings::Engine::PostgreSql;
    if (target.isIncomplete()) {
        TvxMessageBox::warn(this, QStringLiteral("نشانی سرور، نام پایگاه داده و نام کاربری را وارد نمایید."));
        return;
    }
    const QString file = TDM::instance().db().databaseName();
    // Shared by the worker, which fills it, and the finished handler, which copies it into
    // m_checked. Both lambdas hold the shared pointer, so the comparison lives as long as either
    // of them.
    auto checked = std::make_shared<DatabaseCopy::Comparison>();
    // The task is made once per dialog and reused, and the progress connection is made only here,
    // so it is never doubled.
    if (!m_task) {
        m_task = new BackgroundTask({}, this);
        connect(m_task, &BackgroundTask::progressChanged, pbMove, &QProgressBar::setValue);
    }
    // The previous run's finished handler is dropped before a new one is attached, so each finish
    // runs exactly one handler, the one holding this run's comparison.
    disconnect(m_task, &BackgroundTask::finished, this, nullptr);
    connect(m_task, &BackgroundTask::finished, this, [this, checked](int outcome, const QString &why) {
        m_checked = *checked;
        finished(outcome, why);
    });
    // The work captures the file name, the target and the comparison by value and touches no
    // widget. The transfer's outcome travels as an int and is turned back into
    // DatabaseCopy::Outcome in finished.
    m_task->setWork([file, target, checked](const auto &progress, const auto &cancelled, QString *why) {
        return int(DatabaseTransfer::moveFileToServer(file, target, checked.get(), why, progress, cancelled));
    });
    lblMoveResult->setStyleSheet(Palette::sheet(QStringLiteral("color: @Label;")));
    lblMoveResult->setText(QStringLiteral("در حال انتقال اطلاعات ..."));
    setMoving(true);
    m_task->start();
}

void TfrmMoveToServer::cancelMoveClick()
{
    // Only a request: the dialog stays in its moving state until the task reports through
    // finished, whose outcome decides what is shown.
    if (m_task)
        m_task->cancel();
}

void TfrmMoveToServer::finished(int outcome, const QString &why)
{
    // The form is unlocked first, so its settings can be read again below.
    setMoving(false);
    if (DatabaseCopy::Outcome(outcome) != DatabaseCopy::Outcome::Done) {
        lblMoveResult->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent;")));
        lblMoveResult->setText(why);
        // A cancel was asked for by the user, so it gets only the text in the result label; every
        // other failure also gets a warning box.
        if (DatabaseCopy::Outcome(outcome) != DatabaseCopy::Outcome::Cancelled)
            TvxMessageBox::warn(this, QStringLiteral("انتقال اطلاعات انجام نشد و چیزی روی سرور نماند.\n") + why);
        return;
    }
    lblMoveResult->setStyleSheet(Palette::sheet(QStringLiteral("color: @Navy;")));
    lblMoveResult->setText(doneMessage() + QLatin1Char('\n') + m_checked.report());
    // Answering no leaves the settings file as it was.
    if (!TvxMessageBox::ask(this, QStringLiteral("پرسش"), maHelp, doneMessage() + QLatin1Char('\n') + switchQuestion(),
                            QStringLiteral("بله"), QStringLiteral("خیر")))
        return;
    // The form is read again rather than keeping the run's target. It was locked during the run
    // and only modal boxes have been shown since, so it holds the same fields.
    DatabaseSettings server = form->settings();
    server.engine = DatabaseSettings::Engine::PostgreSql;
    QString failure;
    // A failed save shows its reason and skips the switch message, so that message appears only
    // once the settings file names the server.
    if (!server.save(DatabaseSettings::iniPath(), &failure)) {
        TvxMessageBox::warn(this, failure);
        return;
    }
    TvxMessageBox::tell(this, QStringLiteral("پیام"), maConfirm, switchedMessage(), QStringLiteral("متوجه شدم"));
}

void TfrmMoveToServer::reject()
{
    // Closing while the copy runs cancels it first; the server is left as it was.
    if (isMoving()) {
        // The dialog stays open. The cancelled run reports through finished, which unlocks Close,
        // and closing again then reaches TvxDialog::reject.
        m_task->cancel();
        return;
    }
    TvxDialog::reject();
}
