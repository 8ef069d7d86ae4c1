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
// the screen puts them together, checks them and stores the row in one transaction. The controls
// are reachable here under their names, as they live in their tabs.
class TfrmSetting : public ScreenFrame
{
    Q_OBJECT
    // Made first: ImageFilePath refers into it.
    SettingsCompanyTab *m_company;

public:
    explicit TfrmSetting(QWidget *parent = nullptr);

    QTabWidget *pgcSetting;
    QWidget *tabCompany, *tabFormulas, *tabSMS, *tabBank, *tabStorage;

    // Company
    QLineEdit *edtSET_Co_Name, *edtCUST_Agency_Code, *edtCUST_Manag_Name, *edtSET_Eco_Code, *edtSET_Co_No;
    QLineEdit *edtSET_State, *edtSET_City, *edtSET_Post, *edtSET_Address;
    QLineEdit *edtSET_Tel, *edtSET_Fax, *edtSET_Mobile, *edtSET_Telegram, *edtSET_Email, *edtSET_Web, *edtSET_Comment;
    QLabel *imgSET_Logo;
    TvxButton *btnSET_Logo_Add;
    QPlainTextEdit *mmoSET_Rules;
    // Formulas
    QLineEdit *edtPishPardakht, *edtFormula, *edtCheque_Guarantee, *edtDelay;
    TvxButton *btnFormulaCreate;
    // Collecting
    QSpinBox *edtDelayGraceDays;
    QLineEdit *edtDelayCap, *edtPayoffDiscount;
    QCheckBox *chkDelayFeeLast;
    // SMS
    QCheckBox *chkUseSMS;
    QLineEdit *edtSET_SMS_User, *edtSET_SMS_Password, *edtSET_SMS_No;
    QLineEdit *edtSmsPanelAddress; // kept in sms-panel.ini
    QWidget *pnlSMSTest;
    QLineEdit *edtYourMobile;
    TvxButton *btnTestSMSPanel;
    QLabel *lblResult, *lblYourCredit;
    QLabel *lblSMSPasswordHint; // shown when the stored password could not be opened here
    QCheckBox *chkScheduleSMS;
    QComboBox *cbbScheduleSMS_Day;
    QPlainTextEdit *mmoScheduleText;
    QList<TvxButton *> scheduleButtons;
    ReminderStepsEditor *reminderSteps;
    QPlainTextEdit *mmoReminderStepText;
    QList<TvxButton *> reminderStepButtons;
    QCheckBox *chkHappyBirthday;
    QSpinBox *edtHappyBirthday_Count;
    QPlainTextEdit *mmoHappyBirthday;
    QList<TvxButton *> birthdayButtons;
    QPlainTextEdit *mmoReceiptSms;
    QList<TvxButton *> receiptButtons;
    // Bank
    QLineEdit *edtSET_Bank_Name, *edtSET_Bank_ACC_Name, *edtSET_Bank_ACC_No, *edtSET_Bank_ACC_Card, *edtSET_Bank_ACC_Shaba;
    // Storage
    QLineEdit *edtBackupDir, *edtRestoreDir;
    TvxButton *btnBackup, *btnRestore;
    QProgressBar *pbBackup;
    TvxButton *btnCancelBackup;
    QLabel *lblLastBackup;
    QComboBox *cbbAutoBackups;
    TvxButton *btnRestoreAuto;
    QWidget *pnlFileSavePath;
    QLineEdit *edtSET_File_Save_Path;

    TvxButton *btnSave;
    TvxButton *btnClose; // the screen's back button

    // Full path of the logo file shown (empty: none).
    const QString &ImageFilePath;

    static QString logoRefusedMessage();
    static QString notAPictureMessage();
    // Told after a successful save, before the screen closes.
    static QString savedMessage();
    static QString unsignedBackupQuestion() { return SettingsStorageTab::unsignedBackupQuestion(); }
    static QString restoreQuestion(const QString &from) { return SettingsStorageTab::restoreQuestion(from); }
    QFileDialog *makeFolderDialog(const QString &start);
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
    void takeTabControls();
    SettingsRecord fromTabs() const;

    QString m_lastFolder; // where the tabs' file choosers start
    QString m_loadedStamp; // of the stored settings when loaded (SettingsStore::stamp)
    ChangeTracker *m_changes = nullptr;
};
