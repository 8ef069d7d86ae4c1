#pragma once
#include <QSqlDatabase>
#include <QVariantMap>
#include <functional>

struct CustomerData;
struct InvoiceRecord;

// The printed sales invoice.
// Data: INVL_No, INVL_Date, INVL_Total_Price, INVL_Pay_Fee, remaining (total less prepayment),
// INVL_INSM_Num, INVL_INSM_Fee, payableTotal (prepayment + n × installment), INVL_Pay_Day, INVL_Start_Date (amounts grouped); rows[] of
// rowNo, INVD_ART_Code, ART_Name, ART_Scale, INVD_QTY, INVD_Fee, lineTotal; total and totalWords
// (INVL_Total_Price); printCheques with cheques[] of CHEQ_Row, CHEQ_Bank, CHEQ_Branch, CHEQ_ACC_No,
// CHEQ_No, CHEQ_Fee (only when the invoice asks for its cheques to be printed); customer,
// guarantors[], acquaintances[] as on the customer's data sheet; SET_Comment, the remark under invoices.
class InvoicePrint
{
public:
    static QString base();
    static QString page() { return QStringLiteral("pgInvoice"); }

    struct Article {
        QString name, scale;
    };
    // `article` names the articles of the item lines (code → name and unit).
    static QVariantMap data(const InvoiceRecord &invoice, const CustomerData &customer,
                            const std::function<Article(const QString &code)> &article, const QString &comment);
    // The prepayment plus every installment, grouped: what the customer pays in all ("—" beyond 64 bits).
    static QString payableTotal(const InvoiceRecord &invoice);
    // The stored invoice and the customer of `customerCode`; an empty map when no invoice is stored
    // under the number. Throws DbError.
    static QVariantMap load(const QSqlDatabase &db, const QString &invoiceNo, const QString &customerCode);
};
