/*
 * Seeds a test database with two customers, two stocked articles and a settings row holding the
 * sale formulas and reminder flags, then opens the invoice editor as a shown top-level window and
 * drives it. `closed` and `openPicker` first flush deferred deletions, so that objects already
 * destroyed by `deleteLater` cannot be seen or returned. `fillSaleable` depends on `seed` having
 * run, because it uses customer 2222222222 and article 8. Its steps must follow in order: a code
 * commit opens a picker, and `pick` closes it.
 */
#include "InvoiceEditorFixture.h"

#include "TableRows.h"
#include "data/Sql.h"
#include "masterdata/ui/TList.h"

#include <QApplication>

namespace InvoiceEditorFixture {
void seed(const QSqlDatabase &db)
{
    // The name and family values carry surrounding blanks, so this customer shows how the editor
    // treats untrimmed stored text; the second customer has no phone or mobile.
    Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Sex, CUST_Tel1, CUST_Mobile1, CUST_Type) "
                 "VALUES (?, ?, ?, ?, ?, ?, 'CUSTOMER')",
             {2222222222LL, QStringLiteral(" زهرا "), QStringLiteral("احمدی "), QStringLiteral("خانم"),
              QStringLiteral("07132221100"), kMobile});
    Sql::run(db, "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Type) VALUES (1111111111, 'علی', 'رضایی', 'CUSTOMER')");
    // Articles 7 and 8 with their fees; the stock loop below reuses each article code as its own
    // stock row id.
    for (const auto &[code, name, fee] : {std::tuple{7, "یخچال", 5000000}, std::tuple{8, "فرش", 1500000}})
        Sql::run(db, "INSERT INTO Articles (ART_Code, ART_Name, ART_Scale, ART_Fee, ART_Image_FileName) VALUES (?, ?, ?, ?, '')",
                 {code, QString::fromUtf8(name), QStringLiteral("عدد"), fee});
    // Goods in the warehouse, so a sale within them asks nothing about stock.
    for (int code : {7, 8})
        Sql::run(db, "INSERT INTO Stocks (STOK_ID, STOK_ART_Code, STOK_Serial, STOK_QTY, STOK_DOC_No, STOK_DOC_Date, STOK_DOC_Type) "
                     "VALUES (?, ?, 'SN', 100, 1, '1400/01/01', 'BUY')",
                 {code, code});
    // Prepayment is 30% of the price and each installment is (price − prepayment) × 1.2 / count;
    // with price 3,000,000 and 6 installments that gives 900,000 and then 420,000 per installment
    // before any rounding.
    Sql::run(db, "INSERT INTO Settings (SET_PishPardakht, SET_Formula, SET_Cheque_Guarantee, SET_USE_SMS, SET_Schedule_SMS, "
                 "SET_Schedule_Day, SET_Schedule_Text) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {QStringLiteral("[KALAFEE]*0.3"), QStringLiteral("([KALAFEE]-[PISH])*1.2/[GESTQTY]"), QStringLiteral("[KALAFEE]"),
              Sql::flag(true), Sql::flag(true), 0, QStringLiteral("قسط [INSMNO]")});
}

TfrmInvoice *open(TEditMode mode, const QString &number, bool installmented)
{
    // The form has no parent, so the caller owns it unless it deletes itself on close.
    auto *f = new TfrmInvoice(OpenRequest::invoice(mode, number, installmented));
    f->resize(1300, 800);
    f->show();
    return f;
}

bool closed(const QPointer<TfrmInvoice> &f)
{
    // Runs pending `deleteLater` deletions now, so the guarded pointer is null once the form has
    // destroyed itself after closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f.isNull();
}

TList *openPicker()
{
    // Flushes deletions first so a picker closed by an earlier step, but not yet destroyed, is not
    // mistaken for the current one; returns the first visible, named list, or nullptr.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *list = qobject_cast<TList *>(w); list && list->isVisible() && !list->objectName().isEmpty())
            return list;
    return nullptr;
}

// Passes the picker straight on, so it may receive nullptr when no list is open.
void pick(const QString &code) { InvoiceTyping::pick(openPicker(), code); }

void fillSaleable(TfrmInvoice *f)
{
    // The customer goes in before the line so the header is complete when the article is chosen.
    f->LoadCustomerIntoHeader(QStringLiteral("2222222222"));
    // Committing a code opens the article picker, which the next step must answer before any other
    // cell is typed.
    commit(f->sgInvoiceData, 0, TfrmInvoice::ItemCode, QStringLiteral("8"));
    pick(QStringLiteral("8"));
    commit(f->sgInvoiceData, 0, TfrmInvoice::ItemPrice, QStringLiteral("1500000"));
    // Two carpets at 1,500,000 make 3,000,000, well within the 100 seeded in stock, so no stock
    // question is asked.
    commit(f->sgInvoiceData, 0, TfrmInvoice::ItemQuantity, QStringLiteral("2"));
    f->edtINVL_Pay_Day->setText(QStringLiteral("10"));
}

// Returns the rows of every table a save may write, letting tests compare before and after.
QStringList stored(const QSqlDatabase &db) { return TableRows::tables(db, kTables); }
} // namespace InvoiceEditorFixture
