#pragma once
#include "common/ui/ScreenFrame.h"
#include "settings/SettingsRecord.h"

#include <QByteArray>
#include <functional>

class ChangeTracker;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class ReminderStepsEditor;
class BackgroundTask;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class SmsAccountTest;
class QWidget;
class TvxButton;

// The settings screen: the one settings row (company, formulas, SMS, bank) and the backup and
// restore of the database. Shown by name ("frmSetting").
class TfrmSetting : public ScreenFrame
{
    Q_OBJECT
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
    // The running backup or restore check: its progress and its cancel button.
    QProgressBar *pbBackup;
    TvxButton *btnCancelBackup;
    // The automatic backups: the last good one's time, the list, and restoring the chosen one.
    QLabel *lblLastBackup;
    QComboBox *cbbAutoBackups;
    TvxButton *btnRestoreAuto;
    QWidget *pnlFileSavePath;
    QLineEdit *edtSET_File_Save_Path;

    TvxButton *btnSave;
    TvxButton *btnClose; // the screen's back button

    // Full path of the logo file shown (empty: none).
    QString ImageFilePath;

    static QString logoRefusedMessage();
    static QString notAPictureMessage();
    // Told after a successful save, before the screen closes.
    static QString savedMessage();
    // Asked before a backup without digest (made by the earlier version) is restored.
    static QString unsignedBackupQuestion();
    // Asked before any restore: `from` names the backup.
    static QString restoreQuestion(const QString &from);

public slots:
    void loadSettings();
    void saveClick();
    void logoAddClick();
    void formulaCreateClick();
    void testSmsPanelClick();
    void backupClick();
    void restoreClick();
    void restoreAutoClick();
    void cancelBackupClick();
    void showAutoBackups();
    void applyDependencies();

protected:
    // Back: asks to store first when anything was changed since the settings were loaded.
    void backClick() override;

private:
    // The text fields and the settings they show, for loading and saving alike.
    QList<QPair<QLineEdit *, QString SettingsRecord::*>> textFields() const;
    QList<QLineEdit *> formulaFields() const;
    SettingsRecord fromControls() const;
    QList<TvxButton *> addTemplateBox(QVBoxLayout *outer, QWidget *panel, QPlainTextEdit *box, const char *namePrefix,
                                      const QList<QPair<QString, QString>> &tokens);
    // Asks for a folder and shows it in `shownIn`; empty when cancelled or when the folder does not exist.
    QString chooseExistingFolder(QLineEdit *shownIn);
    void tellOutcome(bool done, const QString &doneText, const QString &failedText);
    void takeAppliedFormulas();
    QString chooseFolder(const QString &start);
public:
    // The folder chooser as chooseFolder shows it (the caller owns it).
    QFileDialog *makeFolderDialog(const QString &start);
    static constexpr int kFolderPathMinWidth = 280;
    static constexpr int kFolderQuestionWidth = 230;
private:
    // Accepts a logo file: a picture of at most 512 x 512 pixels and 204800 bytes.
    bool takeLogo(const QString &file);
    void showLogo();

    QWidget *buildCompanyTab();
    QWidget *buildFormulasTab();
    QWidget *buildSmsTab();
    QWidget *buildBankTab();
    QWidget *buildStorageTab();

    // The logo that the next save stores (read when it was chosen or loaded).
    QByteArray m_logo;
    QString m_logoFileName;
    QString m_lastFolder;
    ChangeTracker *m_changes = nullptr;
    // The SMS account test in flight: its button stays disabled until it ends.
    SmsAccountTest *m_smsTest = nullptr;

    // Backup and restore run on a worker thread; the panel shows their progress meanwhile.
    BackgroundTask *m_backupTask = nullptr;
    void runInBackground(const std::function<int(const std::function<void(qint64, qint64)> &,
                                                 const std::function<bool()> &, QString *)> &work,
                         const std::function<void(int, const QString &)> &done);
    // `safetyCopy`: the folder of the copy of today's data already made for this restore, if any.
    void startRestore(const QString &backupFile, bool acceptUnsigned, const QString &safetyCopy = QString());
    static constexpr int kSafetyCopyFailed = 100; // a worker result beside DatabaseBackup::Check
    void setBackupBusy(bool busy);
};
