#include "ArrearsAgeingStore.h"
#include "ArrearsFilter.h"
#include "PrintFormat.h"
#include "common/JalaliDate.h"
#include "data/DatabaseSchema.h"
#include "data/DbError.h"
#include "data/SqlDialect.h"
#include "data/SqliteStatement.h"
#include "masterdata/CustomerStore.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"
#include "settings/OptionStore.h"

const QString ArrearsAgeingStore::EdgesOption = QStringLiteral("AgeingEdges");

namespace {
const QList<int> kDefaultEdges = {30, 60, 90};

qint64 add(qint64 a, qint64 b)
{
    qint64 s = 0;
    if (__builtin_add_overflow(a, b, &s))
        throw DbError(QStringLiteral("جمع مبالغ گزارش از حد مجاز برنامه بیشتر است و محاسبه نشد."),
                      QStringLiteral("64-bit overflow"));
    return s;
}
} // namespace

QString ArrearsAgeingStore::statement(const SqlDialect &dialect, bool quick)
{
    const QString left = quick ? PaymentLedger::installmentLeftQuickSql(dialect) : PaymentLedger::installmentLeftSql(dialect);
    // The five buckets of a row, each its amount left or 0; "?" for asOf, e1, e2, e3 in turn.
    const QStringList conditions{QStringLiteral("s.INSM_TDate >= ?"), QStringLiteral("s.INSM_TDate < ? AND s.INSM_TDate >= ?"),
                                 QStringLiteral("s.INSM_TDate < ? AND s.INSM_TDate >= ?"),
                                 QStringLiteral("s.INSM_TDate < ? AND s.INSM_TDate >= ?"), QStringLiteral("s.INSM_TDate < ?")};
    QStringList rowBuckets, summed, regrouped, positive;
    for (int b = 0; b < BucketCount; ++b) {
        const QString bucket = QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(conditions.at(b), left);
        rowBuckets << bucket;
        summed << QStringLiteral("SUM(%1) AS b%2").arg(bucket).arg(b);
        // Each bucket a whole number on either engine (the server sums into NUMERIC).
        regrouped << QStringLiteral("SUM(t.b%1) AS b%1").arg(b);
        positive << QStringLiteral("g.b%1").arg(b);
    }
    const QString customer = QStringLiteral("JOIN Customers c ON c.CUST_Type = 'CUSTOMER' AND c.CUST_Code = g.code "
                                            "WHERE %1 > 0 ORDER BY g.code")
                                 .arg(positive.join(QStringLiteral(" + ")));
    // The server reads the rows not paid from their index and groups them by hashing.
    if (dialect.isServer()) {
        QStringList wholeSums;
        for (int b = 0; b < BucketCount; ++b)
            wholeSums << dialect.wholeNumber(QStringLiteral("SUM(%1)").arg(rowBuckets.at(b))) + QStringLiteral(" AS b%1").arg(b);
        return QStringLiteral("SELECT g.code, c.CUST_Name, c.CUST_Family, c.CUST_Mobile1, g.b0, g.b1, g.b2, g.b3, g.b4 FROM ("
                              "SELECT s.INSM_CUST_Code AS code, %1 FROM Installments s WHERE %2 GROUP BY s.INSM_CUST_Code) g ")
                   .arg(wholeSums.join(QStringLiteral(", ")), DatabaseSchema::notPaidCondition(QStringLiteral("s"))) +
               customer;
    }
    // On SQLite the program's own unpaid rows are summed per customer from IX_Installments_Arrears
    // alone, in customer order (no sort); the few rows older files left with another status, or
    // none, are added row by row from ranges of the same index, and the two summed again per
    // customer. Whether the customer is stored is asked once per customer.
    return QStringLiteral("SELECT g.code, c.CUST_Name, c.CUST_Family, c.CUST_Mobile1, g.b0, g.b1, g.b2, g.b3, g.b4 FROM ("
                          "SELECT t.code AS code, %1 FROM ("
                          "SELECT s.INSM_CUST_Code AS code, %2 FROM Installments s WHERE %3 GROUP BY s.INSM_CUST_Code "
                          "UNION ALL SELECT s.INSM_CUST_Code, %4 FROM Installments s WHERE %5) t GROUP BY t.code) g ")
               .arg(regrouped.join(QStringLiteral(", ")), summed.join(QStringLiteral(", ")), ArrearsFilter::ownUnpaidSql(),
                    rowBuckets.join(QStringLiteral(", ")), ArrearsFilter::otherUnpaidSql()) +
           customer;
}

QList<int> ArrearsAgeingStore::parseEdges(const QString &text)
{
    QList<int> edges;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int d = part.trimmed().toInt(&ok);
        if (!ok || d < 1 || d > 3650 || (!edges.isEmpty() && d <= edges.last()))
            return {};
        edges << d;
    }
    return edges.size() == 3 ? edges : QList<int>();
}

QList<int> ArrearsAgeingStore::edges() const
{
    const QList<int> stored = parseEdges(OptionStore(m_db).value(EdgesOption));
    return stored.isEmpty() ? kDefaultEdges : stored;
}

void ArrearsAgeingStore::setEdges(const QList<int> &e)
{
    QStringList parts;
    for (int d : e)
        parts << QString::number(d);
    OptionStore(m_db).setValue(EdgesOption, parts.join(QLatin1Char(',')));
}

QStringList ArrearsAgeingStore::bucketCaptions(const QList<int> &e)
{
    return {QStringLiteral("معوق نشده"), QStringLiteral("1 تا %1 روز").arg(e.at(0)),
            QStringLiteral("%1 تا %2 روز").arg(e.at(0) + 1).arg(e.at(1)),
            QStringLiteral("%1 تا %2 روز").arg(e.at(1) + 1).arg(e.at(2)), QStringLiteral("بیش از %1 روز").arg(e.at(2))};
}

ArrearsAgeingStore::Result ArrearsAgeingStore::byCustomer(const QDate &asOf) const
{
    Result result;
    result.edges = edges();
    // Jalali "YYYY/MM/DD" texts sort as the days they name, so each bucket is a range of due dates:
    // due on asOf or later is not late; due before it and on or after asOf - e1 is 1..e1 days late,
    // and so on.
    const QString day = JalaliDate::toText(asOf);
    const QString e1 = JalaliDate::toText(asOf.addDays(-result.edges.at(0)));
    const QString e2 = JalaliDate::toText(asOf.addDays(-result.edges.at(1)));
    const QString e3 = JalaliDate::toText(asOf.addDays(-result.edges.at(2)));
    const SqlDialect dialect = SqlDialect::of(m_db);
    // The quick sums first; a stored amount that is no whole number (an old file) makes a bucket
    // no whole number, and then the exact sums are read instead.
    for (const bool quick : {true, false}) {
        SqliteStatement q(m_db, statement(dialect, quick), SqliteStatement::Reuse::Kept);
        const QVariantList bounds{day, day, e1, e1, e2, e2, e3, e3};
        q.bind(dialect.isServer() ? bounds
                                  : bounds + ArrearsFilter::ownUnpaidValues() + bounds + ArrearsFilter::otherUnpaidValues());
        result.rows.clear();
        result.totals = Row();
        bool whole = true;
        QString lastCode;
        while (whole && q.next()) {
            Row r;
            r.customerCode = CustomerStore::codeText(q.value(0));
            // A code stored twice as a customer is listed once.
            if (r.customerCode == lastCode)
                continue;
            lastCode = r.customerCode;
            r.customerName = (q.text(1).trimmed() + QLatin1Char(' ') + q.text(2).trimmed()).trimmed();
            r.phone = q.text(3).trimmed();
            for (int b = 0; b < BucketCount; ++b) {
                whole = whole && (!quick || q.value(4 + b).typeId() != QMetaType::Double);
                r.buckets[b] = q.integer(4 + b);
                r.total = add(r.total, r.buckets[b]);
                result.totals.buckets[b] = add(result.totals.buckets[b], r.buckets[b]);
            }
            result.totals.total = add(result.totals.total, r.total);
            result.rows << r;
        }
        if (whole)
            break;
    }
    return result;
}

QVariantMap ArrearsAgeingStore::pageData(const Result &result, const QDate &asOf)
{
    const QStringList captions = bucketCaptions(result.edges.size() == 3 ? result.edges : kDefaultEdges);
    QVariantMap page;
    page.insert(QStringLiteral("title"), QStringLiteral("گزارش سنی بدهی مشتریان"));
    page.insert(QStringLiteral("asOf"), JalaliDate::toText(asOf));
    for (int b = 0; b < BucketCount; ++b) {
        page.insert(QStringLiteral("b%1").arg(b), captions.at(b));
        page.insert(QStringLiteral("T%1").arg(b), PrintFormat::amount(result.totals.buckets[b]));
    }
    page.insert(QStringLiteral("Total"), PrintFormat::amount(result.totals.total));
    QVariantList rows;
    for (const Row &r : result.rows) {
        QVariantMap m{{QStringLiteral("Line"), QString::number(rows.size() + 1)},
                      {QStringLiteral("CUST_Code"), r.customerCode},
                      {QStringLiteral("CUST_Name"), r.customerName},
                      {QStringLiteral("Phone"), r.phone},
                      {QStringLiteral("Total"), PrintFormat::amount(r.total)}};
        for (int b = 0; b < BucketCount; ++b)
            m.insert(QStringLiteral("B%1").arg(b), PrintFormat::amount(r.buckets[b]));
        rows.append(m);
    }
    page.insert(QStringLiteral("rows"), rows);
    return page;
}
