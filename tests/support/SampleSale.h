#pragma once
#include "sales/InvoiceRecord.h"

// An installment sale as the invoice tests store it: two fridges (article 7) dated 1403/05/10, a
// prepayment, three installments due on the 5th and one guarantee cheque.
namespace SampleSale {
InvoiceRecord invoice(qint64 number, const QString &customerCode);
}
