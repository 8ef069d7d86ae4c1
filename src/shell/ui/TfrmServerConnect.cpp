/*
 * Lets the program start when the server named in the settings cannot be reached. connectOrAsk
 * keeps trying to open the database and, after each unreachable-server failure, shows this dialog
 * with the reason and the server's fields to edit. The dialog's choice and chosenSettings decide
 * what the next attempt opens. Only a server reached with corrected fields is written back to the
 * settings file.
 */
#include "TfrmServerConnect.h"
#include "common/Palette.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/TDM.h"
#include "settings/ui/ServerSettingsForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmServerConnect::TfrmServerConnect(const QString &reason, const DatabaseSettings &settings, QWidget *parent)
    : TvxDialog(parent)
{
    setObjectName(QStringLiteral("frmServerConnect"));
    setTitle(QStringLiteral("اتصال به سرور پایگاه داده"));
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(10);

    lblServerProblem = new QLabel(reason, body());
    lblServerProblem->setObjectName(QStringLiteral("lblServerProblem"));
    lblServerProblem->setWordWrap(true);
    lblServerProblem->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent;")));
    layout->addWidget(lblServerProblem);

    auto *hint = new QLabel(QStringLiteral("مشخصات سرور را اصلاح کرده و دوباره تلاش کنید، یا این بار با فایل داخلی "
                                           "برنامه روی همین دستگاه ادامه دهید (اطلاعات سرور در آن نیست)."),
                            body());
    hint->setWordWrap(true);
    layout->addWidget(hint);

    form = new ServerSettingsForm(body());
    // The engine choice is hidden: the form is only about the server, and the program's file has a
    // button of its own.
    form->showEngineChoice(false);
    // The fields are about the server even when the settings were read as the file's.
    DatabaseSettings server = settings;
    server.engine = DatabaseSettings::Engine::PostgreSql;
    form->load(server);
    layout->addWidget(form);

    auto *buttons = new QHBoxLayout;
    btnTryServerAgain = TvxButton::filled(body(), "btnTryServerAgain", QStringLiteral("تلاش دوباره با این مشخصات"),
                                          Palette::Green, 32);
    btnUseLocalFile = TvxButton::filled(body(), "btnUseLocalFile", QStringLiteral("ادامه با فایل داخلی برنامه"),
                                        Palette::Navy, 32);
    btnLeaveProgram = TvxButton::filled(body(), "btnLeaveProgram", QStringLiteral("خروج"), Palette::Accent, 32);
    for (TvxButton *b : {btnTryServerAgain, btnUseLocalFile})
        b->setMinimumWidth(190);
    btnLeaveProgram->setMinimumWidth(80);
    buttons->addWidget(btnTryServerAgain);
    buttons->addWidget(btnUseLocalFile);
    buttons->addStretch(1);
    buttons->addWidget(btnLeaveProgram);
    layout->addLayout(buttons);

    connect(btnTryServerAgain, &TvxButton::clicked, this, &TfrmServerConnect::tryAgainClick);
    connect(btnUseLocalFile, &TvxButton::clicked, this, [this] {
        // Accepted with UseLocalFile so the caller can tell it from a retry; leaving goes through
        // reject and keeps the initial Leave.
        m_choice = UseLocalFile;
        accept();
    });
    connect(btnLeaveProgram, &TvxButton::clicked, this, &QDialog::reject);
    setFixedWidth(620);
}

void TfrmServerConnect::tryAgainClick()
{
    // Incomplete fields keep the dialog open with a warning rather than retrying a connection that
    // cannot work.
    if (form->settings().isIncomplete()) {
        TvxMessageBox::warn(this, QStringLiteral("نشانی سرور، نام پایگاه داده و نام کاربری را وارد نمایید."));
        return;
    }
    m_choice = TryAgain;
    accept();
}

DatabaseSettings TfrmServerConnect::chosenSettings() const
{
    // A default-constructed DatabaseSettings is what chooses the program's own file.
    if (m_choice == UseLocalFile)
        return DatabaseSettings();
    DatabaseSettings s = form->settings();
    s.engine = DatabaseSettings::Engine::PostgreSql;
    return s;
}

bool TfrmServerConnect::connectOrAsk(QWidget *parent)
{
    TDM &dm = TDM::instance();
    bool corrected = false;
    DatabaseSettings chosen;
    // Each retry opens what the previous pass set as current. The loop ends on success, on any
    // failure other than an unreachable server, or when the user leaves.
    while (!dm.open()) {
        if (!dm.serverUnreachable()) {
            TvxMessageBox::warn(parent, dm.lastError());
            return false;
        }
        TfrmServerConnect dialog(dm.lastError(), DatabaseSettings::current(), parent);
        if (dialog.exec() != QDialog::Accepted || dialog.choice() == Leave)
            return false;
        chosen = dialog.chosenSettings();
        // Overwritten on every pass, so only the choice that led to the successful open counts. A
        // retry that fails, followed by the local file, leaves corrected false and nothing saved.
        corrected = dialog.choice() == TryAgain;
        // This run opens what was chosen; the file chosen for this run only leaves the INI as it was.
        DatabaseSettings::setCurrent(chosen);
    }
    // Saving happens only after the open has succeeded, so settings for an unreachable server are
    // never written. A failed save is shown but still lets the program start.
    if (corrected) {
        QString why;
        if (!chosen.save(DatabaseSettings::iniPath(), &why))
            TvxMessageBox::warn(parent, why);
    }
    return true;
}
