#pragma once
#include <QSqlDatabase>
#include <QString>

// A shop's data for the printed pages: settings with a logo, articles with pictures, a customer
// with guarantors and acquaintances, an invoice with cheques and its schedule, stock documents.
class PrintSamples
{
public:
    static QString customerCode() { return QStringLiteral("0012345679"); }
    static QString guarantorCode(int n) { return n == 1 ? QStringLiteral("1234567891") : QStringLiteral("0550123458"); }
    static qint64 invoiceNo() { return 501; }
    static int installmentCount() { return 6; }

    static void settings(const QSqlDatabase &db);
    // `count` articles, codes 1..count; every third without a picture.
    static void articles(const QSqlDatabase &db, int count);
    static void customer(const QSqlDatabase &db);
    // Invoice 501 of the customer: two lines of articles 1 and 2, two cheques (printed when
    // `printCheques`), and, when `installmented`, its schedule of six installments.
    static void invoice(const QSqlDatabase &db, bool printCheques, bool installmented);
    // Purchase 10 (3 rows), return 11, opening stock 1, delivery 20 to the customer (2 rows).
    static void stock(const QSqlDatabase &db);
    // All of the above.
    static void fill(const QSqlDatabase &db);
    // Two more invoices of the customer for the report lists, after fill(): 502 sold without a
    // schedule, and 503 on three installments, all paid. Each list by invoice state then has a row.
    static qint64 openInvoiceNo() { return 502; }
    static qint64 closedInvoiceNo() { return 503; }
    static void reportInvoices(const QSqlDatabase &db);
};
