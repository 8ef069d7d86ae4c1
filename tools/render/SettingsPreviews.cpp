// Previews of the settings screen's tabs, the formula designer and the installment calculator.
#include "TestPictures.h"
#include "PreviewRegistry.h"
#include "data/ServerConnectionCheck.h"
#include "data/TDM.h"
#include "sales/ui/FormulaAmountEdit.h"
#include "sales/ui/FormulaFigures.h"
#include "sales/ui/TfrmFormulaCalculate.h"
#include "sales/ui/TfrmFormulaCreator.h"
#include "settings/SettingsStore.h"
#include "settings/ui/ReminderStepsEditor.h"
#include "settings/ui/ServerSettingsForm.h"
#include "settings/ui/SettingsServerTab.h"
#include "settings/ui/SettingsSmsTab.h"
#include "settings/ui/TfrmSetting.h"
#include "sms/SendSoap.h"
#include "shell/ui/TfrmMainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>

#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>

#include <QPlainTextEdit>
#include <QSpinBox>

namespace {
// The shop's formulas, stored as the settings screen would.
void seedFormulas()
{
    SettingsStore store(TDM::instance().db());
    SettingsRecord r = store.loadOrDefaults();
    // Formulas and company name are written only when no installment formula is stored, so a
    // stored set is kept.
    if (r.installmentFormula.isEmpty()) {
        r.coName = QStringLiteral("فروشگاه لوازم خانگی آریا");
        r.prepaymentFormula = QStringLiteral("[KALAFEE]*0.3");
        r.installmentFormula = QStringLiteral("([KALAFEE]-[PISH])*1.2/[GESTQTY]");
        r.chequeFormula = QStringLiteral("ROUNDUP([TASHILAT]*1.5, -5)");
        r.delayFormula = QStringLiteral("[INSMFEE]*[DLYDAY]*0.001");
        store.save(r);
    }
}

// A shop's complete settings, logo included.
void seedShop()
{
    // Formulas go first so the load below sees them; unlike seedFormulas, every field below is
    // overwritten and saved on each call.
    seedFormulas();
    SettingsStore store(TDM::instance().db());
    SettingsRecord r = store.loadOrDefaults();
    r.coName = QStringLiteral("فروشگاه لوازم خانگی آریا");
    r.agencyCode = QStringLiteral("1024");
    r.managName = QStringLiteral("رضا آریا");
    r.ecoCode = QStringLiteral("411122223333");
    r.coNo = QStringLiteral("58214");
    r.state = QStringLiteral("اصفهان");
    r.city = QStringLiteral("کاشان");
    r.post = QStringLiteral("8713945678");
    r.address = QStringLiteral("خیابان امیرکبیر، نبش کوچه ۱۴، پلاک ۲۲");
    r.tel = QStringLiteral("031-55440000");
    r.fax = QStringLiteral("031-55440001");
    r.mobile = QStringLiteral("09131234567");
    r.telegram = QStringLiteral("@aria_kashan");
    r.email = QStringLiteral("info@aria-shop.ir");
    r.web = QStringLiteral("www.aria-shop.ir");
    r.comment = QStringLiteral("کالای فروخته شده با فاکتور و تا هفت روز قابل تعویض است.");
    r.rules = QStringLiteral("۱. اقساط در روز تعیین شده پرداخت شود.\n۲. برای هر روز تاخیر، جریمه دیرکرد طبق فرمول فروشگاه محاسبه می شود.\n"
                             "۳. چک تضمین پس از تسویه کامل اقساط عودت داده می شود.");
    // A 220×120 logo: a filled disc holding a white letter at the left and grey text at the right.
    QImage logo(220, 120, QImage::Format_ARGB32);
    logo.fill(Qt::white);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xE2, 0x00, 0x1A));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(60, 60), 45, 45);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(40);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(15, 15, 90, 90), Qt::AlignCenter, QStringLiteral("A"));
        p.setPen(QColor(0x4B, 0x4B, 0x4B));
        f.setPixelSize(26);
        p.setFont(f);
        p.drawText(QRect(110, 30, 110, 60), Qt::AlignCenter, QStringLiteral("ARIA"));
    }
    r.logo = TestPictures::png(logo);
    r.logoFileName = QStringLiteral("aria-logo.png");
    r.smsUser = QStringLiteral("aria_shop");
    r.smsPassword = QStringLiteral("secret-1403");
    r.smsNo = QStringLiteral("30005006007");
    // SMS and scheduled reminders are on with day 2; birthday greetings are off while a count of 3
    // is still stored.
    r.useSms = true;
    r.scheduleSms = true;
    r.scheduleDay = 2;
    r.happyBirthdaySms = false;
    r.happyBirthdayCount = 3;
    r.bankName = QStringLiteral("بانک ملت");
    r.bankAccName = QStringLiteral("رضا آریا");
    r.bankAccNo = QStringLiteral("4455667788");
    r.bankAccCard = QStringLiteral("6104-3377-1122-3344");
    r.bankAccShaba = QStringLiteral("IR120120000000004455667788");
    store.save(r);
}

// The settings screen in the main window, on the given tab.
TfrmSetting *settingsScreen(int index, QWidget **window)
{
    // Settings are stored before the frame opens so its tabs load them.
    seedShop();
    auto *main = new TfrmMainForm;
    main->tmrSMSCheck.stop();
    main->tmrStart.stop();
    main->resize(PreviewRegistry::screenSize());
    main->show();
    // Null if the frame is not a TfrmSetting; it is used unchecked.
    auto *screen = qobject_cast<TfrmSetting *>(main->ShowFrame(QStringLiteral("frmSetting")));
    // By the previews below, indexes 0 to 5 are the company, formulas, SMS, bank, storage and
    // server tabs.
    screen->pgcSetting->setCurrentIndex(index);
    // The storage tab's backup and restore fields are typed in directly; seedShop stores no
    // folders.
    if (index == 4) {
        screen->storageTab()->edtBackupDir->setText(QStringLiteral("/home/aria/backup/"));
        screen->storageTab()->edtRestoreDir->setText(QStringLiteral("/home/aria/backup/"));
    }
    *window = main;
    return screen;
}

QWidget *settingsTab(int index)
{
    QWidget *window;
    settingsScreen(index, &window);
    return window;
}
} // namespace

REGISTER_PREVIEW("settings_tab_company", [] { return settingsTab(0); });
REGISTER_PREVIEW("settings_tab_formulas", [] { return settingsTab(1); });
REGISTER_PREVIEW("settings_tab_sms", [] { return settingsTab(2); });
REGISTER_PREVIEW("settings_tab_sms_test", [] {
    QWidget *window;
    TfrmSetting *screen = settingsScreen(2, &window);
    SettingsSmsTab *sms = screen->smsTab();
    sms->edtYourMobile->setText(QStringLiteral("09121112233"));
    // The answer of a successful test, as the panel would give it (no call from the renderer).
    sms->lblResult->setText(SendSoap::sentWithIdText());
    // Credit text is built for 1250000; both labels are set directly, so nothing is sent.
    sms->lblYourCredit->setText(SendSoap::CreditText(1250000));
    return window;
});
// Reminders and greetings switched off: their boxes and placeholder buttons are shown disabled.
REGISTER_PREVIEW("settings_tab_sms_off", [] {
    QWidget *window;
    TfrmSetting *screen = settingsScreen(2, &window);
    // Unchecking happens after the tab has loaded, so only the widgets change and the stored
    // settings keep both on.
    screen->smsTab()->chkScheduleSMS->setChecked(false);
    screen->smsTab()->chkHappyBirthday->setChecked(false);
    return window;
});
// Further reminder steps: two stored, the second chosen, the view scrolled down to them.
REGISTER_PREVIEW("settings_tab_sms_steps", [] {
    QWidget *window;
    TfrmSetting *screen = settingsScreen(2, &window);
    SettingsSmsTab *sms = screen->smsTab();
    sms->reminderSteps->setSteps({{0, QStringLiteral("[SEX] [NAME]، امروز سررسید قسط [INSMNO] است.")},
                                     {7, QStringLiteral("[SEX] [NAME]، قسط [INSMNO] یک هفته دیر شده است.")}});
    // Row 1 selects the second step, the one with 7.
    sms->reminderSteps->lstReminderSteps->setCurrentRow(1);
    // Events are handled first so layout gives the widgets real geometry before scrolling.
    QApplication::processEvents();
    // The scroll area whose content holds the steps editor is scrolled until the step text box
    // shows, with a 40-pixel vertical margin.
    for (QScrollArea *scroll : screen->findChildren<QScrollArea *>())
        if (scroll->widget() && scroll->widget()->isAncestorOf(sms->reminderSteps))
            scroll->ensureWidgetVisible(sms->mmoReminderStepText, 0, 40);
    return window;
});
REGISTER_PREVIEW("settings_tab_bank", [] { return settingsTab(3); });
REGISTER_PREVIEW("settings_tab_storage", [] { return settingsTab(4); });
// The database server tab, a server typed and its test answered (as the test would tell it).
REGISTER_PREVIEW("settings_tab_server", [] {
    QWidget *window;
    TfrmSetting *screen = settingsScreen(5, &window);
    // Looked up by object name; null if absent, and used unchecked.
    auto *tab = screen->findChild<SettingsServerTab *>(QStringLiteral("tabServer"));
    DatabaseSettings s;
    s.engine = DatabaseSettings::Engine::PostgreSql;
    s.host = QStringLiteral("192.168.1.10");
    s.database = QStringLiteral("aria_shop");
    s.user = QStringLiteral("desk1");
    s.password = QStringLiteral("secret");
    // The settings only fill the form; nothing is saved or connected.
    tab->form->load(s);
    tab->form->lblConnectionResult->setText(QStringLiteral("اتصال برقرار نشد: ") +
                                            ServerConnectionCheck::reasonOf(QStringLiteral("Connection refused")));
    return window;
});

REGISTER_PREVIEW("dialog_formula_calculate_invoice", [] {
    seedFormulas();
    // An invoice request for 48500000; with 10 installments and the same amount as credit,
    // calculate fills the results before the picture.
    auto *d = new TfrmFormulaCalculate(CalculatorRequest{CalculatorRequest::ForInvoice, 48500000});
    d->figures->edtGestQty->setValue(10);
    d->figures->edtTashilat->setValue(48500000);
    d->figures->calculate();
    return static_cast<QWidget *>(d);
});
REGISTER_PREVIEW("dialog_formula_calculate_standalone", [] {
    seedFormulas();
    // The standalone calculator gets no amount, so goods fee and credit are both set to 12750000
    // before calculating.
    auto *d = new TfrmFormulaCalculate(CalculatorRequest{CalculatorRequest::StandAlone});
    d->figures->edtKalaFee->setValue(12750000);
    d->figures->edtTashilat->setValue(12750000);
    d->figures->calculate();
    return static_cast<QWidget *>(d);
});
REGISTER_PREVIEW("dialog_formula_creator", [] {
    // The same four formulas as seedFormulas, the second split over two lines; they are passed in,
    // so no stored settings are needed.
    auto *d = new TfrmFormulaCreator({QStringLiteral("[KALAFEE]*0.3"), QStringLiteral("([KALAFEE]-[PISH])*1.2\n/[GESTQTY]"),
                                      QStringLiteral("ROUNDUP([TASHILAT]*1.5, -5)"), QStringLiteral("[INSMFEE]*[DLYDAY]*0.001")});
    d->figures->edtKalaFee->setValue(10000000);
    d->figures->edtTashilat->setValue(10000000);
    d->figures->calculate();
    return static_cast<QWidget *>(d);
});
REGISTER_PREVIEW("dialog_formula_creator_fault", [] {
    // The second formula lacks its closing parenthesis and the third has the bare word rate; no
    // figures are set or calculated.
    auto *d = new TfrmFormulaCreator({QStringLiteral("[KALAFEE]*0.3"), QStringLiteral("([KALAFEE]-[PISH]*1.2/[GESTQTY]"),
                                      QStringLiteral("[TASHILAT]*rate"), QStringLiteral("[INSMFEE]*[KALAFEE]")});
    return static_cast<QWidget *>(d);
});
// The folder chooser of the settings and backup tabs, as it opens.
REGISTER_PREVIEW("dialog_folder_chooser", [] {
    // A settings screen that is never shown, used only to build the dialog.
    auto *settings = new TfrmSetting;
    QFileDialog *dialog = settings->storageTab()->makeFolderDialog(QDir::tempPath());
    // Clearing the parent while keeping its flags makes the dialog a top-level window of its own,
    // shown and deleted apart from the screen.
    dialog->setParent(nullptr, dialog->windowFlags());
    // Deleting the dialog schedules the hidden screen's deletion, so the renderer deleting the
    // dialog frees both.
    QObject::connect(dialog, &QObject::destroyed, settings, [settings] { settings->deleteLater(); });
    return static_cast<QWidget *>(dialog);
});
