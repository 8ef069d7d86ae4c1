// Previews of the invoices list with sample invoices, the schedule of an installmented invoice,
// and the payment dialog.
#include "PreviewRegistry.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "lists/KeyedTableModel.h"
#include "lists/ui/MasterGrid.h"
#include "common/JalaliDate.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"
#include "sales/InstallmentSchedule.h"
#include "sales/InvoiceStore.h"
#include "sales/ui/TfrmInvoices.h"
#include "sales/ui/TfrmPayed.h"
#include "shell/ui/TfrmMainForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

namespace {
// A sample customer as plain text. The code is converted to an integer when inserted.
struct SampleCustomer {
    const char *code, *name, *family, *tel, *mobile;
};
const SampleCustomer kCustomers[] = {
    {"0012345679", "علیرضا", "کریمی", "031-32214455", "09131234567"},
    {"1234567891", "فاطمه", "موسوی", "021-88776655", "09121112233"},
    {"0550123458", "حسین", "رضایی", "051-37651234", "09151234500"},
    {"2271930413", "نرگس", "صادقی", "071-32345678", "09171239876"},
};

// Twelve invoices of the four customers; every other one has its schedule, the first rows of some paid.
void seedInvoices()
{
    const QSqlDatabase db = TDM::instance().db();
    InvoiceStore store(db);
    // Invoice 1001 marks the whole sample as present; when it exists, nothing is inserted again.
    if (store.exists(1001))
        return;
    for (const SampleCustomer &c : kCustomers)
        Sql::run(db,
                 "INSERT INTO Customers (CUST_Code, CUST_Sex, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Type) "
                 "VALUES (?, 'آقا', ?, ?, ?, ?, 'CUSTOMER')",
                 {QString::fromLatin1(c.code).toLongLong(), QString::fromUtf8(c.name), QString::fromUtf8(c.family),
                  QString::fromLatin1(c.tel), QString::fromLatin1(c.mobile)});
    PaymentLedger payment(db);
    for (int i = 0; i < 12; ++i) {
        // Invoice i goes to customer i % 4, so each of the four customers gets three invoices.
        const SampleCustomer &c = kCustomers[i % 4];
        InvoiceRecord r;
        r.number = 1001 + i;
        // Month 1 + i % 12 and day 3 + i, both padded to two digits. For example, i = 0 gives
        // 1403/01/03 and i = 11 gives 1403/12/14.
        r.date = QStringLiteral("1403/%1/%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(3 + i, 2, 10, QLatin1Char('0'));
        r.customerCode = QString::fromLatin1(c.code);
        // One item per invoice, with quantity 1 + i % 3 and fee 45000000 + 5000000 × i.
        r.items = {{1, QStringLiteral("1"), double(1 + i % 3), 45000000 + 5000000 * i}};
        r.total = *r.itemsTotal();
        r.prepayment = r.total / 5;
        // The count cycles through 6, 9 and 12 installments.
        r.installmentCount = 6 + (i % 3) * 3;
        // The remainder after prepayment, raised by 13/10, is spread over the count and rounded up
        // to a whole 1000. With a total of 45000000: the prepayment is 9000000, 36000000 × 13 / 10
        // = 46800000, and / 6 gives 7800000, which is already a whole 1000.
        r.installmentFee = ((r.total - r.prepayment) * 13 / 10 / r.installmentCount + 999) / 1000 * 1000;
        r.payDay = 5 + i % 20;
        r.startDate = r.date;
        store.save(r, std::nullopt);
        // Odd i are saved without a schedule. Even i (invoices 1001, 1003, …, 1011) get one
        // generated.
        if (i % 2 == 1)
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
        t.today = r.date;
        // The schedule is generated with a callback that answers false every time.
        InstallmentSchedule(db).GenerateInstallmentSchedule(t, [] { return false; });
        // The prepayment and a few installments already paid.
        for (int paid = 0; paid < (i / 2) % 4; ++paid) {
            // The account is read again on each turn, and the pay date is the due date of its
            // first row as it stands. The loop stops if no account is found.
            const std::optional<InvoiceAccount> acc = payment.account(r.number, r.customerCode, QDate::currentDate());
            if (!acc)
                break;
            PaymentRequest e;
            e.invoiceNo = r.number;
            e.customerCode = r.customerCode;
            e.payDate = JalaliDate::fromText(acc->rows.first().dueDate);
            e.payTime = QTime(10 + paid, 15, 30);
            e.payMode = InstallmentPayment::payModes().at(paid % 4);
            // The first payment has no tracking code; later ones get TRK- followed by a number
            // that grows by 17 each time.
            e.trackingCode = paid == 0 ? QString() : QStringLiteral("TRK-%1").arg(73410 + paid * 17);
            e.user = QStringLiteral("admin");
            payment.payEarliestRow(e);
        }
    }
}

TfrmInvoices *openList(TfrmMainForm **mainOut, int row)
{
    // Seeds, opens the invoices list in a screen-sized main window with both timers stopped, then
    // selects the given grid row.
    seedInvoices();
    auto *main = new TfrmMainForm;
    main->tmrSMSCheck.stop();
    main->tmrStart.stop();
    main->resize(PreviewRegistry::screenSize());
    main->show();
    *mainOut = main;
    auto *f = qobject_cast<TfrmInvoices *>(main->ShowFrame(QStringLiteral("frmInvoices")));
    MasterGrid::selectRow(f->sgInvoices, row);
    return f;
}
} // namespace

REGISTER_PREVIEW("invoices_list", [] {
    TfrmMainForm *main;
    openList(&main, 1);
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("invoices_schedule", [] {
    TfrmMainForm *main;
    // The same list, with row 6 selected instead of row 1.
    openList(&main, 6);
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("payment_dialog", [] {
    seedInvoices();
    // The delay formula is written to Settings before invoice 1003's account is read. The formula
    // stays there for any later preview in the same run.
    Sql::run(TDM::instance().db(), "UPDATE Settings SET SET_Delay = '[DLYDAY]*[INSMFEE]*0.001'");
    const std::optional<InvoiceAccount> a =
        PaymentLedger(TDM::instance().db()).account(1003, QStringLiteral("0550123458"), QDate::currentDate());
    if (!a)
        return static_cast<QWidget *>(nullptr);
    auto *d = new TfrmPayed(*a);
    d->edtINSM_Tracking_Code->setText(QStringLiteral("TRK-558812"));
    d->cbbINSM_Pay_Mode->setCurrentIndex(2);
    d->mmINSM_Pay_Description->setPlainText(QStringLiteral("پرداخت با کارت بانک ملت، به همراه دیرکرد"));
    return static_cast<QWidget *>(d);
});
REGISTER_PREVIEW("payment_dialog_prepayment", [] {
    seedInvoices();
    const std::optional<InvoiceAccount> a =
        PaymentLedger(TDM::instance().db()).account(1001, QStringLiteral("0012345679"), QDate::currentDate());
    if (!a)
        return static_cast<QWidget *>(nullptr);
    return static_cast<QWidget *>(new TfrmPayed(*a));
});
