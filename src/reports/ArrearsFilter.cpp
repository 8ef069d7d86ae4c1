#include "ArrearsFilter.h"
#include "common/JalaliDate.h"
#include "data/DatabaseSchema.h"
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

QString ArrearsFilter::ownUnpaidSql() { return QStringLiteral("s.INSM_Status = ?"); }

QVariantList ArrearsFilter::ownUnpaidValues() { return {InstallmentPayment::unpaidStatus()}; }

QString ArrearsFilter::otherUnpaidSql()
{
    // Ranges around the two statuses the program writes (the paid text sorts before the unpaid one
    // in every collation: the letters they differ in are in alphabetical order).
    return QStringLiteral("(s.INSM_Status < ? OR (s.INSM_Status > ? AND s.INSM_Status < ?) OR s.INSM_Status > ? "
                          "OR s.INSM_Status IS NULL)");
}

QVariantList ArrearsFilter::otherUnpaidValues()
{
    const QString &paid = InstallmentPayment::paidStatus();
    const QString &unpaid = InstallmentPayment::unpaidStatus();
    Q_ASSERT(paid < unpaid);
    return {paid, paid, unpaid, unpaid};
}

QString ArrearsFilter::restCondition(const SqlDialect &dialect) const
{
    QString c;
    if (!customerCode.isEmpty())
        c += QStringLiteral(" AND s.INSM_CUST_Code = ?");
    // The unary plus keeps SQLite from reading the due-date range through its index and sorting
    // every row of it: the list is read in INSM_ID order, and its first screenful is found after a
    // few rows instead of after all of them.
    if (!dueFrom.isEmpty())
        c += QStringLiteral(" AND ") + dialect.unindexed(QStringLiteral("s.INSM_TDate")) + QStringLiteral(" >= ?");
    if (!dueTo.isEmpty())
        c += QStringLiteral(" AND ") + dialect.unindexed(QStringLiteral("s.INSM_TDate")) + QStringLiteral(" <= ?");
    if (year != 0)
        c += QStringLiteral(" AND s.INSM_Year = ? AND s.INSM_Month = ?");
    return c;
}

QVariantList ArrearsFilter::restValues() const
{
    QVariantList v;
    if (!customerCode.isEmpty())
        v << codeMatch(customerCode);
    if (!dueFrom.isEmpty())
        v << dueFrom;
    if (!dueTo.isEmpty())
        v << dueTo;
    if (year != 0)
        v << year << month;
    return v;
}

QString ArrearsFilter::rowCondition(const SqlDialect &dialect) const
{
    // Written as the index of the rows not paid holds it, so that the list is paged through that
    // index in INSM_ID order on either engine.
    return DatabaseSchema::notPaidCondition(QStringLiteral("s")) + restCondition(dialect);
}

QVariantList ArrearsFilter::rowValues() const { return restValues(); }

QString ArrearsFilter::condition(const SqlDialect &dialect) const
{
    return rowCondition(dialect) + QStringLiteral(" AND EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = ? "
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

QVariant ArrearsFilter::codeMatch(const QString &code)
{
    const QVariant v = codeValue(code);
    return v.typeId() == QMetaType::QString ? QVariant() : v;
}
