#pragma once
#include "data/SqlDialect.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// What a customer still owes of his installments (delay fees aside), and how much of it is late
// on a day: due before that day, as the ageing report and today's desk count it. Read from the
// customer's own unpaid rows by index, never from every row. Throws DbError.
struct CustomerBalance {
    qint64 left = 0;       // every unpaid installment's remainder
    qint64 late = 0;       // of that, the rows due by the day asked for
    int lateRows = 0;
    QString oldestLateDue; // Jalali; empty without late rows

    static CustomerBalance of(const QSqlDatabase &db, const QString &customerCode, const QDate &day);
    // The same amount left and amount late as two sums correlated on `customerColumn` (a plain
    // column of the caller's statement), for lists that show them beside each customer they read:
    // the "?" of both, in order, are bound from listValues(day). 0 for a customer who owes nothing.
    static QStringList listSql(const QString &customerColumn, const SqlDialect &dialect = SqlDialect());
    static QVariantList listValues(const QDate &day);
    // "مانده اقساط: 4,500,000 ریال — معوق: 1,500,000 ریال (1 قسط، از 1404/05/10)"; empty when nothing is owed.
    QString text() const;
};
