#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>

// How much data the benchmark's big file holds.
struct BenchSizes {
    qint64 customers = 100000;    // each with two guarantors
    qint64 invoices = 300000;     // one item line each
    qint64 installments = 1000000; // schedules of every third invoice
    qint64 stockRows = 200000;    // opening stock, purchases and deliveries
    qint64 articles = 500;

    // The full sizes times `factor` (at least one of each).
    static BenchSizes scaled(double factor);
    QString key() const;
};

// Generates databases in the program's own schema filled with deterministic (seeded) Persian data,
// and keeps them in a cache folder keyed by their sizes and the schema, so that a second run
// finds them ready. Each database sits in a program folder of its own (<folder>/DataBase/...), the
// layout the data module opens.
class SeededDatabase
{
public:
    SeededDatabase(const QString &cacheRoot, quint64 seed);

    // Program folder whose database holds the customers, guarantors, invoices, schedules and stock of `sizes`.
    QString fullFolder(const BenchSizes &sizes);
    // Program folder whose database holds `customers` customers and nothing else.
    QString customersOnlyFolder(qint64 customers);
    // Program folder with a new, empty database.
    QString emptyFolder();

    // The national code (valid check digit) of the n-th generated person: customers are 0.., their
    // guarantors GuarantorBase + 2 * customer (+1); codes of distinct n are distinct.
    static qint64 nationalCode(quint64 n);
    static constexpr quint64 GuarantorBase = 100'000'000;
    // The delay formula of the big file's settings: 0.1% of the installment per day late.
    static inline const QString DelayFormula = QStringLiteral("[DLYDAY]*[INSMFEE]*0.001");

    // The 25 person columns of Customers (CUST_Code .. CUST_Work), in table order.
    static const QStringList &personColumns();
    // The values of those columns for the n-th person, given its code; the same for the same seed and n.
    QVariantList person(quint64 n, qint64 code) const;

    // Milliseconds the first opening through the data module took after generating (schema upgrades
    // run there); negative when this run found the file in the cache.
    double lastFirstOpenMs() const { return m_firstOpenMs; }

private:
    QString folderFor(const QString &key) const;
    template<class Fill>
    QString cached(const QString &key, Fill fill);
    void fillFull(const QString &file, const BenchSizes &sizes);
    void fillCustomersOnly(const QString &file, qint64 customers);

    QString m_root;
    quint64 m_seed;
    double m_firstOpenMs = -1;
};
