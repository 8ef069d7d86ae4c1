#pragma once
#include "settings/SettingsRecord.h"
#include "sms/SmsPanelConfig.h"

#include <QScrollArea>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QVBoxLayout;
class ReminderStepsEditor;
class SmsAccountTest;
class TvxButton;

// The settings tab of the SMS service: the account and its test, the panel's address (kept in
// sms-panel.ini, not in the database), the due-date reminders and their further steps, birthday
// greetings and the receipt message, each text with buttons for its placeholders.
class SettingsSmsTab : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsSmsTab(QWidget *parent = nullptr);

    void load(const SettingsRecord &r);
    // Writes this tab's part into `r`.
    void store(SettingsRecord &r) const;
    // Empty when the reminder steps can be stored; else the Persian reason (the list has the focus).
    QString stepsProblem() const;
    // The panel with the address as typed; nullopt when the address is no web address.
    std::optional<SmsPanelConfig> typedPanel() const;
    static QString badPanelAddressMessage();

    QCheckBox *chkUseSMS;
    QLineEdit *edtSET_SMS_User, *edtSET_SMS_Password, *edtSET_SMS_No;
    QLineEdit *edtSmsPanelAddress;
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

public slots:
    void testSmsPanelClick();
    // Fields that only matter when their section is switched on follow its check box.
    void applyDependencies();

private:
    QList<TvxButton *> addTemplateBox(QVBoxLayout *outer, QWidget *panel, QPlainTextEdit *box, const char *namePrefix,
                                      const QList<QPair<QString, QString>> &tokens);

    // The SMS account test in flight: its button stays disabled until it ends.
    SmsAccountTest *m_smsTest = nullptr;
};
