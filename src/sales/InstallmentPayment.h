#pragma once
#include <QString>
#include <QStringList>

// The words of a payment that every screen and list shares: the installment statuses, the ways of
// payment and how a schedule row is named. Payments themselves are stored by PaymentLedger.
class InstallmentPayment
{
public:
    static const QString &unpaidStatus(); // "پرداخت نشده"
    static const QString &paidStatus();   // "پرداخت شد"
    // The nine ways of payment, in the order of the drop-down list.
    static const QStringList &payModes();
    // "پیش پرداخت" for row 0, else the row number.
    static QString rowText(int row);
    static QString noUnpaidMessage();
};
