/*
 * Turns stored values into the texts the printed reports show: grouped amounts and numbers, full
 * names, amounts in words, and a customer's fields as a map keyed by column name.
 */
#include "PrintFormat.h"
#include "common/NumberToWords.h"
#include "data/Sql.h"
#include "masterdata/CustomerRecord.h"

#include <QLocale>

namespace {
QLocale grouping()
{
    // The C locale omits group separators by default; resetting its options turns them on, so
    // 1234567 becomes "1,234,567".
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c;
}
} // namespace

QString PrintFormat::amount(qint64 rials)
{
    return grouping().toString(rials);
}

QString PrintFormat::number(const QVariant &stored)
{
    const QString text = Sql::text(stored);
    if (text.isEmpty())
        return text;
    bool whole = false;
    const qint64 value = text.toLongLong(&whole);
    if (whole)
        return amount(value);
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok)
        return text;
    // The integral part is grouped and the fraction copied as written, so "1234.50" gives
    // "1,234.50"; for "-0.5" the truncated part is 0 and loses the sign, hence the added "-".
    const qint64 integral = qint64(d);
    const QString fraction = text.mid(text.indexOf(QLatin1Char('.')));
    return (d < 0 && integral == 0 ? QStringLiteral("-") : QString()) + amount(integral) + fraction;
}

QString PrintFormat::fullName(const QString &name, const QString &family)
{
    return (name.trimmed() + QLatin1Char(' ') + family.trimmed()).trimmed();
}

QString PrintFormat::amountWords(qint64 rials)
{
    if (rials == 0)
        return QStringLiteral("صفر ریال");
    const bool negative = rials < 0;
    const QString words = NumberToWords(QString::number(negative ? -rials : rials)).trimmed();
    return (negative ? QStringLiteral("منفی ") : QString()) + words + QStringLiteral(" ریال");
}

QVariantMap PrintFormat::person(const PersonData &p)
{
    QVariantMap map;
    for (const PersonData::Column &c : PersonData::columns())
        map.insert(QString::fromLatin1(c.name), p.*(c.field));
    map.insert(QStringLiteral("CUST_FullName"), fullName(p.Name, p.Family));
    // Inserted last, so the grouped salary replaces any column value under the same name.
    map.insert(QStringLiteral("CUST_Work_Salary"), number(p.WorkSalary.trimmed()));
    return map;
}
