#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class SqlDialect;

// What customers owe by how late it is on a given day: not late yet (due that day or later), then up to the first edge of
// days late, up to the second, up to the third, and beyond (30, 60 and 90 unless the shop set other
// edges). The amounts are what is left of the unpaid installments (delay fees are not included),
// so the buckets of a day add up to the arrears list's total of all arrears, and the late buckets
// to its total up to the day before. Throws DbError on failure, also when a sum does not fit in 64 bits.
class ArrearsAgeingStore
{
public:
    explicit ArrearsAgeingStore(const QSqlDatabase &db) : m_db(db) {}

    static constexpr int BucketCount = 5; // not late, 1..e1, e1+1..e2, e2+1..e3, beyond e3 days late
    struct Row {
        QString customerCode, customerName, phone;
        qint64 buckets[BucketCount] = {};
        qint64 total = 0;
    };
    struct Result {
        QList<Row> rows;   // by customer code
        Row totals;        // customerName empty
        QList<int> edges;  // the three edges used
    };

    // The option under which the shop keeps its edges ("30,60,90").
    static const QString EdgesOption;
    // The stored edges, or 30, 60, 90 when none (or nonsense) is stored.
    QList<int> edges() const;
    void setEdges(const QList<int> &edges);
    // Three increasing whole numbers of days from text such as "30,60,90"; empty when it is not.
    static QList<int> parseEdges(const QString &text);
    // The bucket captions for `edges`: "معوق نشده", "1 تا 30 روز", ...
    static QStringList bucketCaptions(const QList<int> &edges);

    // Every customer who owes something on `asOf`, with the total.
    Result byCustomer(const QDate &asOf) const;

    // What the printed report needs: title, asOf, captions b0..b4, rows[] with Line, CUST_Code,
    // CUST_Name, Phone, B0..B4, Total (grouped), and totals T0..T4, Total.
    static QVariantMap pageData(const Result &result, const QDate &asOf);
    static QString page() { return QStringLiteral("pgArrearsAgeing"); }

private:
    // The report's statement; `quick` sums PaymentLedger::installmentLeftQuickSql().
    static QString statement(const SqlDialect &dialect, bool quick);

    QSqlDatabase m_db;
};
