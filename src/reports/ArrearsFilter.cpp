#include "ArrearsFilter.h"
#include "common/JalaliDate.h"
#include "sales/InstallmentPayment.h"

QStringList ArrearsFilter::periodCaptions()
{
    return {QStringLiteral("معوقات از اول تا پایان روز جاری"), QStringLiteral("معوقات ماه جاری"),
            QStringLiteral("کل معوقات")};
}

ArrearsFilter ArrearsFilter::forPeriod(int period, const QString &today, const QString &customerCode)
{
    ArrearsFilter f;
    f.customerCode = customerCode.trimmed();
    switch (period) {
    case UpToToday:
        f.dueTo = today;
        break;
    case CurrentMonth: {
        const JalaliDate::Parts p = JalaliDate::split(today);
        f.year = p.year;
        f.month = p.month;
        break;
    }
    default:
        break;
    }
    return f;
}

QString ArrearsFilter::problem() const
{
    for (const QString &d : {dueFrom, dueTo})
        if (!d.isEmpty() && !JalaliDate::isValidText(d))
            return QStringLiteral("تاریخ %1 یک تاریخ معتبر نیست.").arg(d);
    // The dates are fixed-width texts, so their text order is their calendar order.
    if (!dueFrom.isEmpty() && !dueTo.isEmpty() && dueFrom > dueTo)
        return QStringLiteral("تاریخ شروع بازه (%1) بعد از تاریخ پایان آن (%2) است.").arg(dueFrom, dueTo);
    if ((year != 0) != (month != 0) || month < 0 || month > 12)
        return QStringLiteral("ماه انتخاب شده معتبر نیست.");
    return QString();
}

QString ArrearsFilter::rowCondition() const
{
    QString c = QStringLiteral("s.INSM_Status = ?");
    if (!customerCode.isEmpty())
        c += QStringLiteral(" AND s.INSM_CUST_Code = ?");
    // The unary plus keeps SQLite from reading the due-date range through its index and sorting
    // every row of it: the list is read in INSM_ID order through (INSM_Status, INSM_ID), and its
    // first screenful is found after a few rows instead of after all of them.
    if (!dueFrom.isEmpty())
        c += QStringLiteral(" AND +s.INSM_TDate >= ?");
    if (!dueTo.isEmpty())
        c += QStringLiteral(" AND +s.INSM_TDate <= ?");
    if (year != 0)
        c += QStringLiteral(" AND s.INSM_Year = ? AND s.INSM_Month = ?");
    return c;
}

QVariantList ArrearsFilter::rowValues() const
{
    QVariantList v{InstallmentPayment::unpaidStatus()};
    if (!customerCode.isEmpty())
        v << codeValue(customerCode);
    if (!dueFrom.isEmpty())
        v << dueFrom;
    if (!dueTo.isEmpty())
        v << dueTo;
    if (year != 0)
        v << year << month;
    return v;
}

QString ArrearsFilter::condition() const
{
    return rowCondition() + QStringLiteral(" AND EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = ? "
                                           "AND c.CUST_Code = s.INSM_CUST_Code)");
}

QVariantList ArrearsFilter::values() const { return rowValues() << QStringLiteral("CUSTOMER"); }

QVariant ArrearsFilter::codeValue(const QString &code)
{
    const QString t = code.trimmed();
    bool digits = !t.isEmpty() && t.size() <= 18;
    for (QChar ch : t)
        digits = digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    return digits ? QVariant(t.toLongLong()) : QVariant(t);
}
