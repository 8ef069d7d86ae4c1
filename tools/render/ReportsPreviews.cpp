// Previews of the reports screen (arrears, one customer's arrears, the invoices in progress) and
// of a customer's statement, on sample sales whose schedules run up to today.
#include "PreviewRegistry.h"
#include "common/JalaliDate.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "lists/ui/MasterGrid.h"
#include "reports/ui/TfrmCustomerStatement.h"
#include "reports/ui/AgeingTab.h"
#include "reports/ui/CallListTab.h"
#include "reports/ui/TfrmReports.h"
#include "shell/ui/TfrmHome.h"
#include "shell/ui/TodaysDeskPanel.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"
#include "sales/InstallmentSchedule.h"
#include "sales/InvoiceStore.h"
#include "shell/ui/TfrmMainForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

namespace {
// A sample customer with every field as text; the code is converted to a number when stored.
struct SampleCustomer {
    const char *code, *name, *family, *tel, *mobile;
};
const SampleCustomer kCustomers[] = {
    {"0083417952", "مهدی", "احمدی", "031-36251478", "09133456789"},
    {"1270654321", "زهرا", "حسینی", "021-44556677", "09124567890"},
    {"0371122334", "محمد", "جعفری", "025-37741122", "09192233445"},
    {"2291234567", "مریم", "O'Brien", "071-36667788", "09173334455"},
};

// Ten sales started between a year and a month ago: most with schedules partly paid, one paid off,
// two never installmented.
void seedSales()
{
    const QSqlDatabase db = TDM::instance().db();
    InvoiceStore store(db);
    // Invoice 2001 is saved first, so its presence means the whole sample is already stored.
    if (store.exists(2001))
        return;
    for (const SampleCustomer &c : kCustomers)
        Sql::run(db,
                 "INSERT INTO Customers (CUST_Code, CUST_Sex, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, "
                 "CUST_Home_Address, CUST_Type) VALUES (?, 'آقا', ?, ?, ?, ?, 'اصفهان، خیابان چهارباغ', 'CUSTOMER')",
                 {QString::fromLatin1(c.code).toLongLong(), QString::fromUtf8(c.name), QString::fromUtf8(c.family),
                  QString::fromLatin1(c.tel), QString::fromLatin1(c.mobile)});
    PaymentLedger payment(db);
    for (int i = 0; i < 10; ++i) {
        // Invoices cycle through the four customers, so the first has 2001, 2005 and 2009.
        const SampleCustomer &c = kCustomers[i % 4];
        // Start dates run 33 days apart: invoice 2001 starts 360 days before today and 2010 starts
        // 63 days before.
        const QDate start = QDate::currentDate().addDays(-360 + 33 * i);
        InvoiceRecord r;
        r.number = 2001 + i;
        r.date = JalaliDate::toText(start);
        r.customerCode = QString::fromLatin1(c.code);
        r.items = {{1, QStringLiteral("1"), double(1 + i % 2), 38000000 + 7000000 * i}};
        r.total = *r.itemsTotal();
        r.prepayment = r.total / 4;
        // Invoice 2004 gets 2 installments; the rest cycle through 6, 9 and 12 with i.
        r.installmentCount = i == 3 ? 2 : 6 + (i % 3) * 3;
        // The unpaid part is raised by 13/10, split over the installments, then rounded up to a
        // whole thousand by adding 999 before dividing: a share of 4225400 becomes 4226000, while
        // 4225000 stays.
        r.installmentFee = ((r.total - r.prepayment) * 13 / 10 / r.installmentCount + 999) / 1000 * 1000;
        r.payDay = 3 + i * 2;
        r.startDate = r.date;
        store.save(r, std::nullopt);
        // Invoices 2006 and 2009 are saved without a schedule.
        if (i == 5 || i == 8)
            continue;
        InstallmentSchedule::Terms t;
        t.invoiceNo = QString::number(r.number);
        t.customerCode = r.customerCode;
        t.customerName = QString::fromUtf8(c.name) + QLatin1Char(' ') + QString::fromUtf8(c.family);
        t.total = r.total;
        t.prepayment = r.prepayment;
        t.installmentCount = r.installmentCount;
        t.installmentFee = r.installmentFee;
        t.payDay = r.payDay;
        t.startDate = r.startDate;
        // The schedule is generated as of the sale date rather than today.
        t.today = r.date;
        InstallmentSchedule(db).GenerateInstallmentSchedule(t, [] { return false; });
        // Invoice 2004 is paid off; the others have their first rows paid.
        const int paidRows = i == 3 ? 3 : i % 4;
        for (int paid = 0; paid < paidRows; ++paid) {
            // The account is read again each pass, so every payment goes to the earliest row still
            // open after the ones before; with no account the loop stops.
            const std::optional<InvoiceAccount> acc = payment.account(r.number, r.customerCode, QDate::currentDate());
            if (!acc)
                break;
            PaymentRequest e;
            e.invoiceNo = r.number;
            e.customerCode = r.customerCode;
            // The second row is paid six days late.
            e.payDate = JalaliDate::fromText(acc->rows.first().dueDate).addDays(paid == 1 ? 6 : 0);
            e.payTime = QTime(9 + paid, 20, 0);
            // Modes cycle through the first four entries, so payModes must hold at least four.
            e.payMode = InstallmentPayment::payModes().at(paid % 4);
            // The first payment has no tracking code; the second and third get TRK-55151 and
            // TRK-55182.
            e.trackingCode = paid == 0 ? QString() : QStringLiteral("TRK-%1").arg(55120 + paid * 31);
            e.user = QStringLiteral("admin");
            payment.payEarliestRow(e);
        }
    }
}

TfrmMainForm *mainWindow()
{
    auto *main = new TfrmMainForm;
    main->tmrSMSCheck.stop();
    main->tmrStart.stop();
    main->resize(PreviewRegistry::screenSize());
    main->show();
    return main;
}

TfrmReports *reports(TfrmMainForm *main)
{
    // Seeding before the frame opens lets the reports read the sample sales.
    seedSales();
    // Null if the frame is not a TfrmReports; callers here use it unchecked.
    return qobject_cast<TfrmReports *>(main->ShowFrame(QStringLiteral("frmReports")));
}
} // namespace

REGISTER_PREVIEW("reports_arrears", [] {
    TfrmMainForm *main = mainWindow();
    reports(main);
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("reports_arrears_customer", [] {
    TfrmMainForm *main = mainWindow();
    TfrmReports *f = reports(main);
    // Date filter index 2 is chosen before the first sample customer is taken, so the customer
    // view opens under that filter.
    f->cbbDate_Filter->setCurrentIndex(2);
    f->takeCustomer(QStringLiteral("0083417952"));
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("reports_in_progress", [] {
    TfrmMainForm *main = mainWindow();
    TfrmReports *f = reports(main);
    f->pgcReports->setCurrentWidget(f->tsDuringInvoice);
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("reports_closed", [] {
    TfrmMainForm *main = mainWindow();
    TfrmReports *f = reports(main);
    f->pgcReports->setCurrentWidget(f->tsFinishedInvoice);
    return static_cast<QWidget *>(main);
});
// The follow-up tabs and the home desk read on a worker: the picture waits for them.
void waitFor(const std::function<bool()> &busy)
{
    // Gives up after ten seconds, handling events for up to 50 ms a pass; on timeout the picture
    // shows whatever has loaded.
    QElapsedTimer t;
    t.start();
    while (busy() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

REGISTER_PREVIEW("reports_ageing", [] {
    TfrmMainForm *main = mainWindow();
    TfrmReports *f = reports(main);
    f->pgcReports->setCurrentWidget(f->tsAgeing);
    waitFor([f] { return f->tsAgeing->isLoading(); });
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("reports_calls", [] {
    TfrmMainForm *main = mainWindow();
    TfrmReports *f = reports(main);
    f->pgcReports->setCurrentWidget(f->tsCallList);
    waitFor([f] { return f->tsCallList->isLoading(); });
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("home_desk", [] {
    seedSales();
    TfrmMainForm *main = mainWindow();
    auto *home = qobject_cast<TfrmHome *>(main->ShowFrame(QStringLiteral("frmHome")));
    // Only here is the cast result checked before use.
    if (home)
        waitFor([home] { return home->pnlDesk->isLoading(); });
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("customer_statement", [] {
    seedSales();
    TfrmMainForm *main = mainWindow();
    // Opens the third sample customer's statement in view mode.
    main->ShowFrame(QStringLiteral("frmCustomerStatement"), OpenRequest::customer(emView, QStringLiteral("0371122334")));
    return static_cast<QWidget *>(main);
});
