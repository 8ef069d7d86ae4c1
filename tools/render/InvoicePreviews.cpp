// Previews of the invoice editor (a sale being entered, a stored invoice in view mode) and of the
// invoice details dialog, on a little sample of customers and articles.
#include "PreviewRegistry.h"
#include "data/Sql.h"
#include "data/TDM.h"
#include "sales/InstallmentPayment.h"
#include "sales/InvoiceStore.h"
#include "common/ui/DraftLinesModel.h"
#include "common/ui/DraftLinesView.h"
#include "sales/ui/TfrmInvoice.h"
#include "sales/ui/TfrmInvoiceDetails.h"
#include "shell/ui/TfrmMainForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace {
// Seeds one customer, three articles and invoice 1204 with its items, terms, a cheque and a scan.
// The customer check makes every later call return at once, so all previews in a run share one
// seeding.
void seedSale()
{
    const QSqlDatabase db = TDM::instance().db();
    // Only the customer is looked up. When it exists, the articles and invoice are taken to be
    // present as well.
    if (Sql::scalar(db, QStringLiteral("SELECT 1 FROM Customers WHERE CUST_Code = 2271930413")).isValid())
        return;
    Sql::run(db, QStringLiteral("INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Sex, CUST_Tel1, CUST_Mobile1, CUST_Type) "
                                "VALUES (2271930413, ?, ?, ?, ?, ?, 'CUSTOMER')"),
             {QStringLiteral("نرگس"), QStringLiteral("صادقی"), QStringLiteral("خانم"), QStringLiteral("071-32334455"),
              QStringLiteral("09171234567")});
    const struct {
        int code;
        const char *name, *scale;
        qint64 fee;
    } articles[] = {{101, "یخچال ساید بای ساید", "دستگاه", 385000000},
                    {102, "فرش دستباف ۱۲ متری", "تخته", 120000000},
                    {103, "پرده حریر", "متر", 2500000}};
    for (const auto &a : articles)
        Sql::run(db, QStringLiteral("INSERT INTO Articles (ART_Code, ART_Name, ART_Scale, ART_Fee, ART_Image_FileName) VALUES (?, ?, ?, ?, '')"),
                 {a.code, QString::fromUtf8(a.name), QString::fromUtf8(a.scale), a.fee});
    // Invoice 1204 is built with two lines: article 101 once, and article 103 with quantity 12.5.
    InvoiceRecord r;
    r.number = 1204;
    r.date = QStringLiteral("1405/08/12");
    r.customerCode = QStringLiteral("2271930413");
    r.items << InvoiceItem{1, QStringLiteral("101"), 1, 385000000} << InvoiceItem{2, QStringLiteral("103"), 12.5, 2500000};
    // The total is taken from the items through itemsTotal, whose optional result is dereferenced
    // directly.
    r.total = *r.itemsTotal();
    r.prepayment = 125000000;
    r.installmentCount = 10;
    r.installmentFee = 34000000;
    r.payDay = 15;
    r.startDate = QStringLiteral("1405/08/12");
    r.printCheques = true;
    r.cheques << InvoiceCheque{1, QStringLiteral("ملت"), QStringLiteral("شعبه زند"), QStringLiteral("4455-667"),
                               QStringLiteral("774411"), 340000000};
    r.files << InvoiceFile{1, QStringLiteral("cheque-774411.jpg"), QStringLiteral("/home/shop/cheques/cheque-774411.jpg")};
    // The invoice is saved through InvoiceStore, with std::nullopt as the second argument.
    InvoiceStore(db).save(r, std::nullopt);
    // Marks invoice 1204 installmented straight in InvoiceList. The next insert writes its row 0
    // as paid: the prepayment amount 125000000, a tracking code and the third pay mode. No other
    // schedule rows are written.
    Sql::run(db, QStringLiteral("UPDATE InvoiceList SET INVL_Installmented = 'TRUE' WHERE INVL_No = 1204"));
    Sql::run(db, QStringLiteral("INSERT INTO Installments (INSM_ID, INSM_Row, INSM_INVL_No, INSM_CUST_Code, INSM_Fee, INSM_Pay_Date, "
                                "INSM_Pay_Time, INSM_Tracking_Code, INSM_Pay_Mode, INSM_Status) "
                                "VALUES (9001, 0, 1204, 2271930413, 125000000, '1405/08/12', '11:42:05', '883201', ?, ?)"),
             {InstallmentPayment::payModes().at(2), QStringLiteral("پرداخت شد")});
}

// Opens frmInvoice with the mode and number. The request's third argument is true only in view
// mode. The number defaults to empty for a new sale.
TfrmInvoice *openEditor(TfrmMainForm **mainOut, TEditMode mode, const QString &number = QString())
{
    seedSale();
    auto *main = new TfrmMainForm;
    main->tmrSMSCheck.stop();
    main->tmrStart.stop();
    main->resize(PreviewRegistry::screenSize());
    main->show();
    *mainOut = main;
    return qobject_cast<TfrmInvoice *>(main->ShowFrame(QStringLiteral("frmInvoice"), OpenRequest::invoice(mode, number, mode == emView)));
}

// A sale being typed: customer, three lines, terms, a cheque and its scan.
TfrmInvoice *typedSale(TfrmMainForm **main)
{
    TfrmInvoice *f = openEditor(main, emNew);
    // The sale is entered for the seeded customer, loaded into the header.
    f->LoadCustomerIntoHeader(QStringLiteral("2271930413"));
    const QStringList codes = {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")};
    const QStringList quantities = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("12.5")};
    for (int r = 0; r < codes.size(); ++r) {
        DraftLinesModel *lines = f->sgInvoiceData->lines();
        // The grid may start with fewer lines than the three codes. A line is appended whenever r
        // reaches rowCount, before the article is loaded into it.
        if (r >= lines->rowCount())
            lines->appendLine();
        f->LoadArticleIntoRow(r, codes[r]);
        // The quantity is written into the ItemQuantity column after the article has been loaded
        // into that row.
        lines->setData(lines->index(r, TfrmInvoice::ItemQuantity), quantities[r]);
    }
    // The terms are typed as text. The cheque amount below, 445000000, equals 10 installments of
    // 44500000.
    f->edtINVL_Pay_Fee->setText(QStringLiteral("165000000"));
    f->edtINVL_INSM_Num->setText(QStringLiteral("10"));
    f->edtINVL_INSM_Fee->setText(QStringLiteral("44500000"));
    f->edtINVL_Pay_Day->setText(QStringLiteral("15"));
    const QStringList cheque = {QStringLiteral("ملت"), QStringLiteral("شعبه زند"), QStringLiteral("4455-667"),
                                QStringLiteral("774411"), QStringLiteral("445000000")};
    // The five cheque values go into row 0, columns 0 to 4, in order.
    for (int c = 0; c < cheque.size(); ++c)
        f->sgCheques->model()->setData(f->sgCheques->model()->index(0, c), cheque[c]);
    f->addFile(QStringLiteral("/home/shop/cheques/cheque-774411.jpg"));
    return f;
}
} // namespace

REGISTER_PREVIEW("invoice_new_typed", [] {
    TfrmMainForm *main;
    typedSale(&main);
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("invoice_view", [] {
    TfrmMainForm *main;
    openEditor(&main, emView, QStringLiteral("1204"));
    return static_cast<QWidget *>(main);
});
// Builds the details dialog from the summary text of a typed sale. The main window is deleted once
// that text is taken, so only the dialog is returned.
REGISTER_PREVIEW("dialog_invoice_details", [] {
    TfrmMainForm *main;
    TfrmInvoice *f = typedSale(&main);
    auto *d = new TfrmInvoiceDetails(TfrmInvoiceDetails::summaryText(f->summary()));
    delete main;
    return static_cast<QWidget *>(d);
});
