/*
 * Builds the settings screen from five tabs that share one settings record, then adds the server
 * tab. loadSettings fills every tab from SettingsStore. saveClick gathers the tabs' parts through
 * fromTabs, checks formulas, SMS steps and the panel address, and saves with the stamp taken at
 * load time. The company and storage tabs share m_lastFolder through a pointer. The order in the
 * constructor matters: the ChangeTracker is made once the settings tabs exist, the server tab is
 * added after it, some fields are set to be ignored, and only then does loadSettings run, so the
 * loaded values start out clean.
 */
#include "TfrmSetting.h"
#include "common/Palette.h"
#include "SettingsBankTab.h"
#include "SettingsCompanyTab.h"
#include "SettingsFormulasTab.h"
#include "SettingsSmsTab.h"
#include "common/ui/AppLook.h"
#include "common/ui/ChangeTracker.h"
#include "common/ui/ErrorDisplay.h"
#include "common/ui/ScreenRegistry.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "data/ChangedElsewhere.h"
#include "data/DbError.h"
#include "data/HandOver.h"
#include "data/TDM.h"
#include "settings/SettingsStore.h"
#include "settings/ui/ReminderStepsEditor.h"
#include "settings/ui/SettingsServerTab.h"
#include "shell/ui/RoleCheck.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

REGISTER_SCREEN(TfrmSetting, "frmSetting");

QString TfrmSetting::logoRefusedMessage() { return SettingsCompanyTab::logoRefusedMessage(); }

QString TfrmSetting::notAPictureMessage() { return SettingsCompanyTab::notAPictureMessage(); }

QString TfrmSetting::savedMessage() { return QStringLiteral("تنظیمات با موفقیت ذخیره شد."); }

TfrmSetting::TfrmSetting(QWidget *parent)
    : ScreenFrame(QStringLiteral("⚙ تنظیمات"), parent), m_company(new SettingsCompanyTab(&m_lastFolder))
{
    setObjectName(QStringLiteral("frmSetting"));
    btnClose = backButton();

    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setSpacing(6);
    pgcSetting = new QTabWidget(content());
    pgcSetting->setObjectName(QStringLiteral("pgcSetting"));
    pgcSetting->setDocumentMode(true);
    pgcSetting->setStyleSheet(Palette::sheet(QStringLiteral(
        "QTabBar::tab { background: @PanelBorder; color: @Text; padding: 7px 18px; margin-left: 2px; }"
        "QTabBar::tab:selected { background: @Accent; color: white; }")));
    // Each tab gets two pointers to the same widget: the QWidget pointer serves addTab and
    // setCurrentWidget, and the typed m_ pointer serves load, store and the checks.
    tabCompany = m_company;
    tabFormulas = m_formulas = new SettingsFormulasTab;
    tabSMS = m_sms = new SettingsSmsTab;
    tabBank = m_bank = new SettingsBankTab;
    tabStorage = m_storage = new SettingsStorageTab(&m_lastFolder);
    // The order of addTab sets the tab order on screen; addTab also reparents each tab to
    // pgcSetting.
    pgcSetting->addTab(tabCompany, QStringLiteral("مشخصات شرکت"));
    pgcSetting->addTab(tabFormulas, QStringLiteral("فرمول ها"));
    pgcSetting->addTab(tabSMS, QStringLiteral("پیامک"));
    pgcSetting->addTab(tabBank, QStringLiteral("مشخصات بانکی"));
    pgcSetting->addTab(tabStorage, QStringLiteral("ذخیره اطلاعات"));
    layout->addWidget(pgcSetting, 1);

    auto *bottom = new QHBoxLayout;
    btnSave = TvxButton::filled(content(), "btnSave", QStringLiteral("ذخیره تنظیمات"), AppLook::Green, 36);
    btnSave->LeftLabelAppearance.Caption = QStringLiteral("✔");
    btnSave->LeftLabelAppearance.TextColor = Qt::white;
    btnSave->LeftLabelAppearance.HotTextColor = Qt::white;
    btnSave->LeftLabelAppearance.DownTextColor = Qt::white;
    btnSave->LeftLabelAppearance.Visible = true;
    btnSave->setMinimumWidth(170);
    bottom->addWidget(btnSave);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    connect(btnSave, &TvxButton::clicked, this, &TfrmSetting::saveClick);
    // A restored database brings its own settings; unsaved values on screen must not overwrite them.
    connect(&HandOver::instance(), &HandOver::databaseReplaced, this, &TfrmSetting::loadSettings);

    // Opens on the company tab. Every scroll area inside the tabs is scrolled to its top, because
    // findChildren searches the whole tree.
    pgcSetting->setCurrentWidget(tabCompany);
    for (QScrollArea *s : pgcSetting->findChildren<QScrollArea *>())
        s->verticalScrollBar()->setValue(0);
    m_changes = new ChangeTracker(content());
    // A new logo is not typed into any field, so it reports itself to the tracker through this
    // signal.
    connect(m_company, &SettingsCompanyTab::logoChanged, m_changes, &ChangeTracker::markChanged);
    // Added after the tracker: the server's place is saved by its own button, not with the settings row.
    pgcSetting->addTab(new SettingsServerTab, QStringLiteral("سرور پایگاه داده"));
    // Folders chosen for a backup and the test mobile number are no settings.
    for (QWidget *w : std::initializer_list<QWidget *>{m_storage->edtBackupDir, m_storage->edtRestoreDir, m_sms->edtYourMobile})
        m_changes->ignore(w);
    // loadSettings tests m_changes for null because the tracker only exists from this point on.
    loadSettings();
}

void TfrmSetting::backClick()
{
    // A yes answer stores first. A no answer, or having nothing changed, closes the screen and
    // drops any edits.
    if (m_changes->isChanged() &&
        TvxMessageBox::ask(this, QStringLiteral("هشدار"), maWarning,
                           QStringLiteral("آیا می خواهید قبل از خروج اطلاعات شما ذخیره گردد؟"), QStringLiteral("بله"),
                           QStringLiteral("خیر"))) {
        saveClick(); // closes the screen once stored; a failed store keeps it open
        return;
    }
    closeScreen();
}

void TfrmSetting::loadSettings()
{
    SettingsRecord r;
    // The stamp is read before the record. If stamp() throws, m_loadedStamp keeps its earlier
    // value, and the tabs then show the defaults.
    try {
        const SettingsStore store(TDM::instance().db());
        m_loadedStamp = store.stamp();
        r = store.loadOrDefaults();
    } catch (const DbError &e) {
        ShowDbError(this, e);
        r = SettingsStore::defaults();
    }
    m_company->load(r);
    m_formulas->load(r);
    m_sms->load(r);
    m_bank->load(r);
    m_storage->load(r);
    // Marks everything just loaded as unchanged, so backClick asks only about the user's own
    // edits.
    if (m_changes)
        m_changes->markClean();
}

SettingsRecord TfrmSetting::fromTabs() const
{
    // Each tab writes only its own fields into a fresh record. Any field that no tab writes keeps
    // SettingsRecord's default.
    SettingsRecord r;
    m_company->store(r);
    m_formulas->store(r);
    m_sms->store(r);
    m_bank->store(r);
    m_storage->store(r);
    return r;
}

void TfrmSetting::saveClick()
{
    // A user without the right to change settings stores nothing, and the screen closes.
    if (!RoleCheck::mayChange(this)) {
        closeScreen();
        return;
    }
    const SettingsRecord record = fromTabs();
    // Shows the reason, switches to the tab that holds the problem and puts the cursor in the
    // field at fault.
    auto refuse = [this](const QString &why, QWidget *tab, QWidget *field) {
        TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning, why, QStringLiteral("متوجه شدم"));
        pgcSetting->setCurrentWidget(tab);
        field->setFocus();
    };
    // problem() fills badFormula with the edit at fault whenever it returns a reason.
    QLineEdit *badFormula = nullptr;
    if (const QString why = m_formulas->problem(&badFormula); !why.isEmpty())
        return refuse(why, tabFormulas, badFormula);
    if (const QString why = m_sms->stepsProblem(); !why.isEmpty())
        return refuse(why, tabSMS, m_sms->reminderSteps->lstReminderSteps);
    // An empty result means the typed panel address could not be parsed.
    const std::optional<SmsPanelConfig> panel = m_sms->typedPanel();
    if (!panel)
        return refuse(SettingsSmsTab::badPanelAddressMessage(), tabSMS, m_sms->edtSmsPanelAddress);
    // All checks come before this point, so nothing is stored while any of them fails.
    // m_loadedStamp lets the store notice a row saved elsewhere since loading, which it reports as
    // ChangedElsewhere.
    try {
        SettingsStore(TDM::instance().db()).save(record, m_loadedStamp);
    } catch (const ChangedElsewhere &e) {
        // What the other desk stored is shown; the user makes the change again on it.
        TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning, e.userMessage(), QStringLiteral("متوجه شدم"));
        // Reloading replaces the typed values and the stamp, so the next save is compared against
        // the fresh row.
        loadSettings();
        return;
    } catch (const DbError &e) {
        ShowDbError(this, e); // the screen stays open with what was typed
        return;
    }
    // The panel address lives in an ini file, not in the settings row. It is written only when it
    // differs from what the file holds. If that write fails, the screen stays open, even though
    // the row is already saved.
    const QString panelIni = SmsPanelConfig::iniPath();
    if (panel->address() != SmsPanelConfig::fromIni(panelIni).address() && !SmsPanelConfig::saveAddress(panelIni, *panel)) {
        TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning,
                            QStringLiteral("نشانی سامانه پیامکی در پرونده %1 نوشته نشد.").arg(panelIni),
                            QStringLiteral("متوجه شدم"));
        return;
    }
    // Without a word the screen would vanish onto whatever lay beneath, and the user could not tell
    // a save from the back button.
    TvxMessageBox::tell(this, QStringLiteral("پیام"), maConfirm, savedMessage(), QStringLiteral("متوجه شدم"));
    closeScreen();
}
