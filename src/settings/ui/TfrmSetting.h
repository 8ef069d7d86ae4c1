#pragma once
#include "common/ui/ScreenFrame.h"
#include "settings/SettingsRecord.h"
#include "settings/ui/SettingsStorageTab.h"

class ChangeTracker;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class ReminderStepsEditor;
class SettingsBankTab;
class SettingsCompanyTab;
class SettingsFormulasTab;
class SettingsSmsTab;
class TvxButton;

// The settings screen ("frmSetting"): one tab a part of the one settings row (company, formulas,
// SMS, bank) and the backup and restore of the database. Each tab loads and stores its own part;
// the screen puts them together, checks them and stores the row in one transaction.
class TfrmSetting : public ScreenFrame
{
    Q_OBJECT
    SettingsCompanyTab *m_company;

public:
    explicit TfrmSetting(QWidget *parent = nullptr);

    QTabWidget *pgcSetting;
    QWidget *tabCompany, *tabFormulas, *tabSMS, *tabBank, *tabStorage;
    // Each tab's controls live in its tab, under their names.
    SettingsCompanyTab *companyTab() const { return m_company; }
    SettingsFormulasTab *formulasTab() const { return m_formulas; }
    SettingsSmsTab *smsTab() const { return m_sms; }
    SettingsBankTab *bankTab() const { return m_bank; }
    SettingsStorageTab *storageTab() const { return m_storage; }

    TvxButton *btnSave;
    TvxButton *btnClose; // the screen's back button

    static QString logoRefusedMessage();
    static QString notAPictureMessage();
    // Told after a successful save, before the screen closes.
    static QString savedMessage();
    static QString unsignedBackupQuestion() { return SettingsStorageTab::unsignedBackupQuestion(); }
    static QString restoreQuestion(const QString &from) { return SettingsStorageTab::restoreQuestion(from); }
    static constexpr int kFolderPathMinWidth = SettingsStorageTab::kFolderPathMinWidth;
    static constexpr int kFolderQuestionWidth = SettingsStorageTab::kFolderQuestionWidth;

public slots:
    void loadSettings();
    void saveClick();

protected:
    // Back: asks to store first when anything was changed since the settings were loaded.
    void backClick() override;

private:
    SettingsFormulasTab *m_formulas;
    SettingsSmsTab *m_sms;
    SettingsBankTab *m_bank;
    SettingsStorageTab *m_storage;
    SettingsRecord fromTabs() const;

    QString m_lastFolder; // where the tabs' file choosers start
    QString m_loadedStamp; // of the stored settings when loaded (SettingsStore::stamp)
    ChangeTracker *m_changes = nullptr;
};
