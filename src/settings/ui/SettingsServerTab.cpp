/*
 * Builds the tab that chooses where the program's data lives and writes that choice to its own ini
 * file through DatabaseSettings. The constructor lays out an intro, a ServerSettingsForm, a note
 * and a save button, then fills the form from the ini file. saveServerClick reads the form back,
 * checks rights and completeness, and saves. Whether the current session holds the ManageSettings
 * right decides two things: what the form allows at construction, and whether a click may save at
 * all.
 */
#include "SettingsServerTab.h"
#include "ServerSettingsForm.h"
#include "SettingsFields.h"
#include "common/Palette.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/DatabaseSettings.h"
#include "shell/Session.h"

#include <QGridLayout>
#include <QLabel>

using namespace SettingsFields;

QString SettingsServerTab::savedMessage()
{
    return QStringLiteral("تنظیمات پایگاه داده ذخیره شد. تغییر آن از اجرای بعدی برنامه اثر می کند.");
}

QString SettingsServerTab::incompleteMessage()
{
    return QStringLiteral("برای استفاده از سرور، نشانی سرور، نام پایگاه داده و نام کاربری را وارد نمایید.");
}

QString SettingsServerTab::adminOnlyMessage()
{
    return QStringLiteral("محل اطلاعات برنامه را فقط مدیرکل می تواند تغییر دهد.");
}

SettingsServerTab::SettingsServerTab(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("tabServer"));
    QWidget *panel = scrollingPanel(this, "pnlServer");
    QGridLayout *grid = titledGrid(panel, QStringLiteral("سرور پایگاه داده"), 2, 10, 8);

    auto *intro = new QLabel(QStringLiteral("اطلاعات برنامه به طور پیش فرض در فایلی روی همین دستگاه نگهداری می شود. "
                                            "فروشگاهی که با چند دستگاه کار می کند، اطلاعات را روی یک سرور PostgreSQL "
                                            "نگه می دارد و همه دستگاه ها به آن وصل می شوند."),
                             panel);
    intro->setWordWrap(true);
    grid->addWidget(intro, 1, 0, 1, 2);

    form = new ServerSettingsForm(panel);
    grid->addWidget(form, 2, 0, 1, 2);

    lblServerNote = new QLabel(QStringLiteral("تغییر محل اطلاعات از اجرای بعدی برنامه اثر می کند؛ برای بردن اطلاعات "
                                              "فعلی به سرور دکمه «انتقال اطلاعات به سرور» در پایین پنجره اصلی را بزنید."),
                               panel);
    lblServerNote->setObjectName(QStringLiteral("lblServerNote"));
    lblServerNote->setWordWrap(true);
    lblServerNote->setStyleSheet(Palette::sheet(QStringLiteral("color: @Navy;")));
    grid->addWidget(lblServerNote, 3, 0, 1, 2);

    btnSaveServer = button(panel, "btnSaveServer", QStringLiteral("ذخیره تنظیمات پایگاه داده"), Palette::Green, 32);
    btnSaveServer->setMinimumWidth(190);
    grid->addWidget(btnSaveServer, 4, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);

    // The right is read once, here, to lock the form and the save button; without it the note
    // below the form is replaced by the admin-only message.
    const bool admin = Session::current().may(UserRight::ManageSettings);
    form->setEditable(admin);
    btnSaveServer->setEnabled(admin);
    if (!admin)
        lblServerNote->setText(adminOnlyMessage());

    connect(btnSaveServer, &TvxButton::clicked, this, &SettingsServerTab::saveServerClick);
    loadServerSettings();
}

void SettingsServerTab::loadServerSettings()
{
    // Reads the ini file afresh each call, so calling this slot again discards whatever was typed
    // into the form since.
    form->load(DatabaseSettings::load(DatabaseSettings::iniPath()));
}

void SettingsServerTab::saveServerClick()
{
    // Checked again at click time rather than trusting the disabled button, so a call that reaches
    // this slot by another path still cannot save.
    if (!Session::current().may(UserRight::ManageSettings)) {
        TvxMessageBox::warn(this, adminOnlyMessage());
        return;
    }
    const DatabaseSettings typed = form->settings();
    // Completeness is only demanded when the form selects a server; a local-file choice is saved
    // whatever the server fields hold.
    if (typed.isServer() && typed.isIncomplete()) {
        TvxMessageBox::warn(this, incompleteMessage());
        return;
    }
    QString why;
    // When saving fails, the reason DatabaseSettings writes into `why` becomes the warning's text.
    if (!typed.save(DatabaseSettings::iniPath(), &why)) {
        TvxMessageBox::warn(this, why);
        return;
    }
    TvxMessageBox::tell(this, QStringLiteral("پیام"), maConfirm, savedMessage(), QStringLiteral("متوجه شدم"));
}
