/*
 * Builds the SMS settings tab and moves its values to and from a SettingsRecord. The constructor
 * lays out four sections: the account with its test panel, due-date reminders with their further
 * steps, birthday greetings, and the receipt message. Each section's check box drives
 * applyDependencies. load fills the widgets and store reads them back. The panel address is read
 * from SmsPanelConfig rather than the record, and store never writes it. The account test runs
 * through SmsAccountTest, whose signals fill the result and credit labels and re-enable the test
 * button when it ends.
 */
#include "SettingsSmsTab.h"
#include "common/Palette.h"
#include "SettingsFields.h"
#include "common/ui/TvxButton.h"
#include "common/ui/TvxMessageBox.h"
#include "settings/SettingsStore.h"
#include "settings/ui/ReminderStepsEditor.h"
#include "sms/ReminderSteps.h"
#include "sms/SmsAccountTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace SettingsFields;

namespace {
// Uses a cursor of its own on the document, so the token always lands at the very end of the text,
// wherever the user's caret stands.
void appendToken(QPlainTextEdit *box, const QString &token)
{
    QTextCursor c(box->document());
    c.movePosition(QTextCursor::End);
    c.insertText(token);
}
} // namespace

SettingsSmsTab::SettingsSmsTab(QWidget *parent) : QScrollArea(parent)
{
    QWidget *panel = scrollingPanel(this, "pnlSMS");
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(16, 12, 16, 16);
    outer->setSpacing(8);
    // switchedSection returns the section's check box; it is kept so applyDependencies can read it
    // and so the constructor's last loop can connect its toggled signal.
    chkUseSMS = switchedSection(outer, panel, QStringLiteral("وب سرویس پیامک"), "chkUseSMS",
                                QStringLiteral(" فعالسازی استفاده از وب سرویس پیامک"));

    auto *account = new QHBoxLayout;
    account->setSpacing(14);
    auto *accountFields = new QGridLayout;
    accountFields->setVerticalSpacing(3);
    edtSET_SMS_User = lineEdit(panel, "edtSET_SMS_User", 25);
    edtSET_SMS_Password = lineEdit(panel, "edtSET_SMS_Password", 25);
    // Stored sealed and never shown.
    edtSET_SMS_Password->setEchoMode(QLineEdit::Password);
    edtSET_SMS_No = lineEdit(panel, "edtSET_SMS_No", 25);
    accountFields->addWidget(fieldLabel(panel, QStringLiteral("نام کاربری وب سرویس پیامک")), 0, 0);
    accountFields->addWidget(edtSET_SMS_User, 1, 0);
    accountFields->addWidget(fieldLabel(panel, QStringLiteral("رمز عبور وب سرویس پیامک")), 0, 1);
    accountFields->addWidget(edtSET_SMS_Password, 1, 1);
    accountFields->addWidget(fieldLabel(panel, QStringLiteral("شماره پیامک")), 0, 2);
    accountFields->addWidget(edtSET_SMS_No, 1, 2);
    // The hint starts hidden; load shows it only when the record says the stored password could
    // not be opened on this machine.
    lblSMSPasswordHint = new QLabel(SettingsStore::unreadablePasswordHint(), panel);
    lblSMSPasswordHint->setObjectName(QStringLiteral("lblSMSPasswordHint"));
    lblSMSPasswordHint->setWordWrap(true);
    lblSMSPasswordHint->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent;")));
    lblSMSPasswordHint->hide();
    accountFields->addWidget(lblSMSPasswordHint, 2, 0, 1, 3);
    // The panel is the shop's choice; it lives in sms-panel.ini, not in the database.
    edtSmsPanelAddress = lineEdit(panel, "edtSmsPanelAddress", 255);
    edtSmsPanelAddress->setPlaceholderText(QStringLiteral("https://sms.example.com"));
    // Kept left to right so a web address reads in order inside the right-to-left form.
    edtSmsPanelAddress->setLayoutDirection(Qt::LeftToRight);
    accountFields->addWidget(fieldLabel(panel, QStringLiteral("نشانی سامانه پیامکی")), 3, 0, 1, 3);
    accountFields->addWidget(edtSmsPanelAddress, 4, 0, 1, 3);
    // The stretch row after the address takes any spare height, keeping the fields at the top when
    // the test panel beside them is taller.
    accountFields->setRowStretch(5, 1);
    account->addLayout(accountFields, 3);

    pnlSMSTest = new QFrame(panel);
    pnlSMSTest->setObjectName(QStringLiteral("pnlSMSTest"));
    pnlSMSTest->setStyleSheet(Palette::sheet(QStringLiteral("#pnlSMSTest { background: @Panel; border: 1px solid @PanelBorder; }")));
    auto *test = new QGridLayout(pnlSMSTest);
    test->setContentsMargins(10, 6, 10, 6);
    test->setVerticalSpacing(3);
    test->addWidget(fieldLabel(pnlSMSTest, QStringLiteral("شماره موبایل شما برای دریافت پیامک آزمایشی")), 0, 0, 1, 2);
    edtYourMobile = lineEdit(pnlSMSTest, "edtYourMobile", 25);
    edtYourMobile->setPlaceholderText(QStringLiteral("09xxxxxxxxx"));
    test->addWidget(edtYourMobile, 1, 0);
    btnTestSMSPanel = button(pnlSMSTest, "btnTestSMSPanel", QStringLiteral("تست سامانه з"), Palette::Navy, 28);
    test->addWidget(btnTestSMSPanel, 1, 1);
    lblResult = new QLabel(pnlSMSTest);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    lblResult->setStyleSheet(Palette::sheet(QStringLiteral("color: @Accent;")));
    test->addWidget(lblResult, 2, 0, 1, 2);
    lblYourCredit = new QLabel(pnlSMSTest);
    lblYourCredit->setObjectName(QStringLiteral("lblYourCredit"));
    test->addWidget(lblYourCredit, 3, 0, 1, 2);
    // The stretch factors 3 and 2 give the account fields three fifths of the row's width and the
    // test panel two fifths.
    account->addWidget(pnlSMSTest, 2);
    outer->addLayout(account);

    // Reminders of due installments.
    outer->addSpacing(6);
    chkScheduleSMS = switchedSection(outer, panel, QStringLiteral("پیامک سررسید اقساط"), "chkScheduleSMS",
                                     QStringLiteral(" ارسال پیامک سررسید بعد از صدور دفترچه اقساط"));
    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(fieldLabel(panel, QStringLiteral("تعیین زمان ارسال پیامک سررسید اقساط")));
    cbbScheduleSMS_Day = new QComboBox(panel);
    cbbScheduleSMS_Day->setObjectName(QStringLiteral("cbbScheduleSMS_Day"));
    cbbScheduleSMS_Day->addItem(QStringLiteral("همان روز"));
    // Index 0 is the due date itself and index d is d days before, so the combo's index doubles as
    // the stored scheduleDay; for example index 3 is three days before.
    for (int d = 1; d <= 7; ++d)
        cbbScheduleSMS_Day->addItem(QStringLiteral("%1 روز قبل").arg(d));
    cbbScheduleSMS_Day->setFixedHeight(28);
    cbbScheduleSMS_Day->setMinimumWidth(140);
    dayRow->addWidget(cbbScheduleSMS_Day);
    dayRow->addStretch(1);
    outer->addLayout(dayRow);

    mmoScheduleText = memo(panel, "mmoScheduleText", 165);
    const QList<QPair<QString, QString>> reminderTokens{
        {QStringLiteral("نام و نام خانوادگی"), QStringLiteral("[NAME]")},
        {QStringLiteral("جنسیت"), QStringLiteral("[SEX]")},
        {QStringLiteral("کدملی"), QStringLiteral("[MELI]")},
        {QStringLiteral("فاکتور"), QStringLiteral("[INVOICE]")},
        {QStringLiteral("شماره قسط"), QStringLiteral("[INSMNO]")},
        {QStringLiteral("تعداد اقساط"), QStringLiteral("[INSMQTY]")},
        {QStringLiteral("تاریخ سررسید"), QStringLiteral("[INSMDATE]")},
        {QStringLiteral("مبلغ قسط"), QStringLiteral("[INSMFEE]")},
    };
    // The same token list serves both the main reminder text and the further steps' text, so both
    // can use the same placeholders.
    scheduleButtons = addTemplateBox(outer, panel, mmoScheduleText, "btnSchedule_", reminderTokens);

    // Further reminders, before or after the due date, each with its own text.
    outer->addWidget(fieldLabel(panel, QStringLiteral("یادآوری های دیگر (تا روزی که قسط پرداخت شود)")));
    mmoReminderStepText = memo(panel, "mmoReminderStepText", 70);
    // The editor is handed the step text box so the text of a step is edited there, beside the
    // steps' list.
    reminderSteps = new ReminderStepsEditor(mmoReminderStepText, panel);
    reminderSteps->setObjectName(QStringLiteral("pnlReminderSteps"));
    outer->addWidget(reminderSteps);
    reminderStepButtons = addTemplateBox(outer, panel, mmoReminderStepText, "btnStep_", reminderTokens);
    // The editor reports a step it will not accept through refused; the reason is shown to the
    // user as a warning.
    connect(reminderSteps, &ReminderStepsEditor::refused, this, [this](const QString &why) {
        TvxMessageBox::tell(this, QStringLiteral("هشدار"), maWarning, why, QStringLiteral("متوجه شدم"));
    });
    // Keeps the editor's first step in line with the chosen due-date reminder: days before the due
    // date are negative, so index 3 becomes -3 and index 0 (the same day) becomes 0.
    connect(cbbScheduleSMS_Day, &QComboBox::currentIndexChanged, reminderSteps,
            [this](int index) { reminderSteps->setFirstStepDay(-index); });

    // Birthday greetings.
    outer->addSpacing(6);
    chkHappyBirthday = switchedSection(outer, panel, QStringLiteral("پیامک تبریک تولد"), "chkHappyBirthday",
                                       QStringLiteral(" ارسال پیامک تبریک تولد"));
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(fieldLabel(panel, QStringLiteral("ارسال پیامک تبریک تولد به مدت")));
    edtHappyBirthday_Count = new QSpinBox(panel);
    edtHappyBirthday_Count->setObjectName(QStringLiteral("edtHappyBirthday_Count"));
    // Years of greetings from 1 to 100, starting at 1.
    edtHappyBirthday_Count->setRange(1, 100);
    edtHappyBirthday_Count->setValue(1);
    edtHappyBirthday_Count->setFixedSize(70, 28);
    countRow->addWidget(edtHappyBirthday_Count);
    countRow->addWidget(fieldLabel(panel, QStringLiteral("سال")));
    countRow->addStretch(1);
    outer->addLayout(countRow);
    mmoHappyBirthday = memo(panel, "mmoHappyBirthday", 70);
    birthdayButtons = addTemplateBox(outer, panel, mmoHappyBirthday, "btnBirthday_",
                                     {{QStringLiteral("نام و نام خانوادگی"), QStringLiteral("[NAME]")},
                                      {QStringLiteral("جنسیت"), QStringLiteral("[SEX]")}});
    // No check box governs the receipt text; per its label, an empty text means no receipt message
    // is sent.
    outer->addWidget(fieldLabel(panel, QStringLiteral("متن پیامک رسید پرداخت (خالی: پیامکی فرستاده نمی شود)")));
    mmoReceiptSms = memo(panel, "mmoReceiptSms", 70);
    receiptButtons = addTemplateBox(outer, panel, mmoReceiptSms, "btnReceipt_",
                                    {{QStringLiteral("نام و نام خانوادگی"), QStringLiteral("[NAME]")},
                                     {QStringLiteral("جنسیت"), QStringLiteral("[SEX]")},
                                     {QStringLiteral("شماره رسید"), QStringLiteral("[RECEIPT]")},
                                     {QStringLiteral("مبلغ"), QStringLiteral("[AMOUNT]")},
                                     {QStringLiteral("تاریخ پرداخت"), QStringLiteral("[PAYDATE]")},
                                     {QStringLiteral("شماره فاکتور"), QStringLiteral("[INVOICE]")},
                                     {QStringLiteral("مانده فاکتور"), QStringLiteral("[REMAIN]")}});
    outer->addStretch(1);

    connect(btnTestSMSPanel, &TvxButton::clicked, this, &SettingsSmsTab::testSmsPanelClick);
    m_smsTest = new SmsAccountTest(this);
    connect(m_smsTest, &SmsAccountTest::resultShown, lblResult, &QLabel::setText);
    connect(m_smsTest, &SmsAccountTest::creditShown, lblYourCredit, &QLabel::setText);
    connect(m_smsTest, &SmsAccountTest::finished, this, [this] { btnTestSMSPanel->setEnabled(true); });
    // Only these three switches change what is enabled; load also calls applyDependencies
    // directly, because setChecked emits toggled only when the state actually changes.
    for (QCheckBox *c : {chkUseSMS, chkScheduleSMS, chkHappyBirthday})
        connect(c, &QCheckBox::toggled, this, &SettingsSmsTab::applyDependencies);
}

// A template box with its placeholder buttons beside it, two a row; each button appends its
// token at the end of the box's text.
QList<TvxButton *> SettingsSmsTab::addTemplateBox(QVBoxLayout *outer, QWidget *panel, QPlainTextEdit *box,
                                                 const char *namePrefix, const QList<QPair<QString, QString>> &tokens)
{
    // Buttons are placed row-major: button k goes to row k / 2, column k % 2. The seven receipt
    // tokens therefore fill rows 0 to 3, with row 3 holding one button.
    const int perRow = 2;
    auto *row = new QHBoxLayout;
    row->addWidget(box, 3);
    auto *keys = new QGridLayout;
    keys->setSpacing(4);
    QList<TvxButton *> made;
    for (const auto &[caption, token] : tokens) {
        // button() is given the prefix only as a temporary name; the next line replaces it with
        // the prefix plus the token without brackets, so "btnSchedule_" and [NAME] give
        // btnSchedule_NAME.
        TvxButton *b = button(panel, namePrefix, caption, Palette::Label, 28);
        b->setObjectName(QLatin1String(namePrefix) + QString(token).remove('[').remove(']'));
        b->setToolTip(token);
        // The token is copied into the lambda, so each button keeps its own text after the tokens
        // list is gone.
        connect(b, &TvxButton::clicked, box, [box, token = token] { appendToken(box, token); });
        const int k = int(made.size());
        keys->addWidget(b, k / perRow, k % perRow);
        made << b;
    }
    // Stretches the first empty row below the buttons: 7 buttons give (7 + 1) / 2 = 4, 8 give (8 +
    // 1) / 2 = 4, and 2 give 1, keeping the buttons packed at the top.
    keys->setRowStretch(int(made.size() + perRow - 1) / perRow, 1);
    row->addLayout(keys, 2);
    outer->addLayout(row);
    // The buttons are returned so applyDependencies can switch them with their section.
    return made;
}

void SettingsSmsTab::applyDependencies()
{
    // The switch governs the user name, password and number fields and hides the test panel; the
    // panel address field stays editable whatever its state.
    const bool sms = chkUseSMS->isChecked();
    for (QLineEdit *e : {edtSET_SMS_User, edtSET_SMS_Password, edtSET_SMS_No})
        e->setEnabled(sms);
    pnlSMSTest->setVisible(sms);

    // The due-date switch also governs the further reminder steps and their text box and buttons.
    const bool schedule = chkScheduleSMS->isChecked();
    cbbScheduleSMS_Day->setEnabled(schedule);
    mmoScheduleText->setEnabled(schedule);
    for (TvxButton *b : scheduleButtons)
        b->setEnabled(schedule);
    reminderSteps->setEnabled(schedule);
    mmoReminderStepText->setEnabled(schedule);
    for (TvxButton *b : reminderStepButtons)
        b->setEnabled(schedule);

    const bool birthday = chkHappyBirthday->isChecked();
    edtHappyBirthday_Count->setEnabled(birthday);
    mmoHappyBirthday->setEnabled(birthday);
    for (TvxButton *b : birthdayButtons)
        b->setEnabled(birthday);
}

void SettingsSmsTab::testSmsPanelClick()
{
    // Only one test runs at a time; a click during a running test does nothing.
    if (m_smsTest->isRunning())
        return;
    lblResult->clear();
    lblYourCredit->clear();
    // The account and the panel as they stand in the fields, stored or not, trimmed as a save would store them.
    const std::optional<SmsPanelConfig> panel =
        SmsPanelConfig::withAddress(SmsPanelConfig::current(), edtSmsPanelAddress->text());
    // An address that SmsPanelConfig::withAddress rejects is reported in the result label, and no
    // test is started.
    if (!panel) {
        lblResult->setText(QStringLiteral("نشانی سامانه پیامکی درست نیست."));
        return;
    }
    m_smsTest->setConfig(*panel);
    // The account's three fields are trimmed; the test mobile number is passed as typed.
    m_smsTest->start({edtSET_SMS_User->text().trimmed(), edtSET_SMS_Password->text().trimmed(),
                      edtSET_SMS_No->text().trimmed()},
                     edtYourMobile->text());
    // The button is disabled only if start left the test running; if it ended at once, the button
    // stays usable, and the finished signal re-enables it otherwise.
    btnTestSMSPanel->setEnabled(!m_smsTest->isRunning());
}

void SettingsSmsTab::load(const SettingsRecord &r)
{
    const QList<QPair<QLineEdit *, QString>> texts{
        {edtSET_SMS_User, r.smsUser}, {edtSET_SMS_Password, r.smsPassword}, {edtSET_SMS_No, r.smsNo}};
    for (const auto &[edit, text] : texts) {
        edit->setText(text);
        // The cursor goes back to the start, so a long value shows its beginning.
        edit->setCursorPosition(0);
    }
    // A password this machine cannot open is asked for again.
    lblSMSPasswordHint->setVisible(r.smsPasswordUnreadable);
    edtSET_SMS_Password->setPlaceholderText(r.smsPasswordUnreadable ? QStringLiteral("رمز عبور را دوباره وارد نمایید")
                                                                    : QString());
    chkUseSMS->setChecked(r.useSms);
    chkScheduleSMS->setChecked(r.scheduleSms);
    chkHappyBirthday->setChecked(r.happyBirthdaySms);
    cbbScheduleSMS_Day->setCurrentIndex(r.scheduleDay);
    edtHappyBirthday_Count->setValue(r.happyBirthdayCount);
    mmoScheduleText->setPlainText(r.scheduleText);
    mmoHappyBirthday->setPlainText(r.happyBirthdayText);
    mmoReceiptSms->setPlainText(r.receiptSmsText);
    // The first step day is set before the steps are handed over, with the same negation used by
    // the combo's connection.
    reminderSteps->setFirstStepDay(-r.scheduleDay);
    reminderSteps->setSteps(r.reminderSteps);
    // No step is selected after a load, so the step text box starts empty.
    mmoReminderStepText->clear();
    // The address comes from the current panel configuration, not from the record.
    edtSmsPanelAddress->setText(SmsPanelConfig::current().address());
    applyDependencies();
}

void SettingsSmsTab::store(SettingsRecord &r) const
{
    r.smsUser = edtSET_SMS_User->text();
    r.smsPassword = edtSET_SMS_Password->text();
    r.smsNo = edtSET_SMS_No->text();
    r.useSms = chkUseSMS->isChecked();
    r.scheduleSms = chkScheduleSMS->isChecked();
    r.scheduleDay = cbbScheduleSMS_Day->currentIndex();
    r.scheduleText = mmoScheduleText->toPlainText();
    r.happyBirthdaySms = chkHappyBirthday->isChecked();
    // Makes the spin box take text the user typed but has not yet confirmed, so value() returns
    // what is shown.
    edtHappyBirthday_Count->interpretText();
    r.happyBirthdayCount = edtHappyBirthday_Count->value();
    r.happyBirthdayText = mmoHappyBirthday->toPlainText();
    r.receiptSmsText = mmoReceiptSms->toPlainText();
    // The panel address is not part of the record and is not written here.
    r.reminderSteps = reminderSteps->steps();
}

QString SettingsSmsTab::stepsProblem() const
{
    // Validates the steps against the first step day derived from the combo, the same -index that
    // the editor is given.
    return ReminderSteps::problem(reminderSteps->steps(), -cbbScheduleSMS_Day->currentIndex());
}

std::optional<SmsPanelConfig> SettingsSmsTab::typedPanel() const
{
    // Unlike the test, which starts from SmsPanelConfig::current(), this starts from the
    // configuration read from sms-panel.ini at its path and overlays the typed address.
    return SmsPanelConfig::withAddress(SmsPanelConfig::fromIni(SmsPanelConfig::iniPath()), edtSmsPanelAddress->text());
}

QString SettingsSmsTab::badPanelAddressMessage()
{
    return QStringLiteral("نشانی سامانه پیامکی درست نیست. آن را به شکل https://sms.example.com وارد نمایید.");
}

