/*
 * Supplies the payment words that screens and lists share. The two status texts are read once from
 * DatabaseSchema on first use and then kept. The list of pay modes is fixed, and row labels and
 * the no-unpaid message are built on each call.
 */
#include "InstallmentPayment.h"
#include "data/DatabaseSchema.h"

const QString &InstallmentPayment::unpaidStatus()
{
    // A function-local static is built on the first call only, and is thread-safe since C++11. The
    // returned reference stays valid for the whole run.
    static const QString s = DatabaseSchema::unpaidStatus();
    return s;
}

const QString &InstallmentPayment::paidStatus()
{
    static const QString s = DatabaseSchema::paidStatus();
    return s;
}

const QStringList &InstallmentPayment::payModes()
{
    static const QStringList modes = {
        QStringLiteral("پرداخت نقدی"),           QStringLiteral("واریز به حساب"),          QStringLiteral("کارت به کارت"),
        QStringLiteral("کارتخوان"),              QStringLiteral("حواله بین بانکی (پایا)"), QStringLiteral("حواله بین بانکی (ساتنا)"),
        QStringLiteral("حواله اینترنتی"),        QStringLiteral("سایر حوالجات"),           QStringLiteral("سایر"),
    };
    return modes;
}

QString InstallmentPayment::rowText(int row)
{
    // Row 0 is the prepayment row, as InstallmentSchedule writes it; rows 1 and up show their own
    // number.
    return row == 0 ? QStringLiteral("پیش پرداخت") : QString::number(row);
}

QString InstallmentPayment::noUnpaidMessage()
{
    return QStringLiteral("همه اقساط این فاکتور پرداخت شده است یا اقساطی برای آن ثبت نشده است.");
}

