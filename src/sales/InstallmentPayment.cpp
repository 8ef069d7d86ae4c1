#include "InstallmentPayment.h"
#include "InstallmentFormula.h"
#include "common/JalaliDate.h"
#include "data/Sql.h"
#include "data/SqlTransaction.h"
#include "data/SqliteStatement.h"
#include "masterdata/CustomerStore.h"

#include <cmath>

namespace {
QVariant codeValue(const QString &code)
{
    const QString t = code.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(t);
}

qint64 whole(const QVariant &v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok && v.typeId() != QMetaType::Double)
        return n;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) && std::fabs(d) < 9.2e18 ? std::llround(d) : 0;
}
} // namespace

const QString &InstallmentPayment::unpaidStatus()
{
    static const QString s = QStringLiteral("پرداخت نشده");
    return s;
}

const QString &InstallmentPayment::paidStatus()
{
    static const QString s = QStringLiteral("پرداخت شد");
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
    return row == 0 ? QStringLiteral("پیش پرداخت") : QString::number(row);
}

std::optional<DueInstallment> InstallmentPayment::earliestUnpaid(qint64 invoiceNo, const QString &customerCode) const
{
    // Through the index on (INSM_INVL_No, INSM_Row). A missing customer row leaves the name empty
    // rather than hiding an installment that is owed.
    // Kept compiled: the payment dialog asks for it at every opening.
    SqliteStatement q(m_db,
                      QStringLiteral("SELECT s.INSM_INVL_No, s.INSM_CUST_Code, s.INSM_Row, s.INSM_Date, s.INSM_TDate, "
                                     "s.INSM_Fee, c.CUST_Name, c.CUST_Family, c.CUST_Tel1, c.CUST_Mobile1 "
                                     "FROM Installments s LEFT JOIN Customers c "
                                     "ON c.CUST_Code = s.INSM_CUST_Code AND c.CUST_Type = ? "
                                     "WHERE s.INSM_INVL_No = ? AND s.INSM_CUST_Code = ? AND s.INSM_Status = ? "
                                     "ORDER BY s.INSM_Row, s.rowid LIMIT 1"),
                      SqliteStatement::Reuse::Kept);
    q.bind({QStringLiteral("CUSTOMER"), invoiceNo, codeValue(customerCode), unpaidStatus()});
    if (!q.next())
        return std::nullopt;
    DueInstallment d;
    d.invoiceNo = whole(q.value(0));
    d.customerCode = CustomerStore::codeText(q.value(1));
    d.row = int(whole(q.value(2)));
    d.scheduleDate = Sql::text(q.value(3)).trimmed();
    d.dueDate = Sql::text(q.value(4)).trimmed();
    d.fee = whole(q.value(5));
    d.customerName = Sql::text(q.value(6)).trimmed() + QLatin1Char(' ') + Sql::text(q.value(7)).trimmed();
    d.phone = Sql::text(q.value(8)).trimmed();
    d.mobile = Sql::text(q.value(9)).trimmed();
    return d;
}

qint64 InstallmentPayment::delayDays(const QString &scheduleDate, const QDate &today)
{
    const QDate made = JalaliDate::fromText(scheduleDate.trimmed());
    if (!made.isValid() || !today.isValid())
        return 0;
    return std::llabs(made.daysTo(today));
}

QString InstallmentPayment::delayFormula() const
{
    SqliteStatement q(m_db, QStringLiteral("SELECT SET_Delay FROM Settings ORDER BY rowid LIMIT 1"), SqliteStatement::Reuse::Kept);
    return q.next() ? q.text(0).trimmed() : QString();
}

qint64 InstallmentPayment::delayFee(const QString &formula, qint64 delayDays, qint64 installmentFee)
{
    if (formula.trimmed().isEmpty())
        return 0;
    const double fee = ApplyFormula(formula, DelayFormulaValues(double(delayDays), double(installmentFee)));
    if (!std::isfinite(fee) || std::fabs(fee) >= 9.2e18)
        throw FormulaError(QStringLiteral("مبلغ دیرکرد حاصل از فرمول بیش از حد بزرگ است."), 0);
    return std::llround(fee);
}

std::optional<PaymentProposal> InstallmentPayment::propose(qint64 invoiceNo, const QString &customerCode,
                                                           const QDate &today) const
{
    const std::optional<DueInstallment> due = earliestUnpaid(invoiceNo, customerCode);
    if (!due)
        return std::nullopt;
    PaymentProposal p;
    p.due = *due;
    p.delayDays = delayDays(due->scheduleDate, today);
    try {
        p.delayFee = delayFee(delayFormula(), p.delayDays, due->fee);
    } catch (const FormulaError &e) {
        p.delayFee = 0;
        p.formulaProblem = e.message();
    }
    p.payable = due->fee + p.delayFee;
    return p;
}

QString InstallmentPayment::noUnpaidMessage()
{
    return QStringLiteral("همه اقساط این فاکتور پرداخت شده است یا اقساطی برای آن ثبت نشده است.");
}

QString InstallmentPayment::pay(const PaymentEntry &entry)
{
    if (!JalaliDate::isValidText(entry.payDate.trimmed()))
        return QStringLiteral("تاریخ پرداخت معتبر نمی باشد.");
    if (!entry.payTime.isValid())
        return QStringLiteral("ساعت پرداخت معتبر نمی باشد.");
    if (!payModes().contains(entry.payMode))
        return QStringLiteral("نحوه پرداخت را از فهرست انتخاب نمایید.");
    if (entry.paidAmount < 0 || entry.delayFee < 0 || entry.delayDays < 0)
        return QStringLiteral("مبلغ پرداختی نمی تواند منفی باشد.");

    SqlTransaction transaction(m_db);
    // Only an unpaid row is changed: a payment confirmed twice (two windows) is stored once.
    SqliteStatement q(m_db,
                      QStringLiteral("UPDATE Installments SET INSM_Status = ?, INSM_Pay_Date = ?, INSM_Payed_Fee = ?, "
                                     "INSM_Delay_Day = ?, INSM_Delay_Fee = ?, INSM_Pay_Time = ?, "
                                     "INSM_Tracking_Code = ?, INSM_Pay_Mode = ?, INSM_Pay_Description = ? "
                                     "WHERE INSM_INVL_No = ? AND INSM_CUST_Code = ? AND INSM_Row = ? AND INSM_Status = ?"),
                      SqliteStatement::Reuse::Kept);
    q.bind({paidStatus(), entry.payDate.trimmed(), QString::number(entry.paidAmount), QString::number(entry.delayDays),
            QString::number(entry.delayFee), entry.payTime.toString(QStringLiteral("HH:mm:ss")),
            entry.trackingCode.trimmed(), entry.payMode, entry.description.trimmed(), entry.invoiceNo,
            codeValue(entry.customerCode), entry.row, unpaidStatus()});
    q.next();
    if (q.changes() <= 0)
        return QStringLiteral("این قسط پیش از این پرداخت شده است یا یافت نشد. اطلاعاتی ثبت نشد.");
    transaction.commit();
    return QString();
}
