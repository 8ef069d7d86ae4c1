/*
 * Builds an installment invoice record in memory with the given number and customer and does not
 * store it.
 */
#include "SampleSale.h"

InvoiceRecord SampleSale::invoice(qint64 number, const QString &customerCode)
{
    InvoiceRecord r;
    r.number = number;
    r.date = QStringLiteral("1403/05/10");
    r.startDate = r.date;
    r.customerCode = customerCode;
    r.items = {{1, QStringLiteral("7"), 2, 1500000}};
    // The total is written out as 2 × 1,500,000 and is not computed from the line.
    r.total = 3000000;
    r.prepayment = 600000;
    r.installmentCount = 3;
    r.installmentFee = 900000;
    r.payDay = 5;
    // The single cheque has no branch and no account number, and its amount equals the total.
    r.cheques = {{1, QStringLiteral("ملت"), QString(), QString(), QStringLiteral("555"), 3000000}};
    return r;
}
