#pragma once
#include "data/SqlDialect.h"
#include "ArrearsAgeingStore.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The figures of the home screen's desk for one day: what falls due today and this week, what is
// late by how late it is, the payments taken today by way of payment, and how many customers are
// to be called. Throws DbError on failure.
class TodaysDeskStore
{
public:
    explicit TodaysDeskStore(const QSqlDatabase &db) : m_db(db) {}

    struct Count {
        qint64 rows = 0;
        qint64 amount = 0; // what is left of the rows' installments
    };
    struct PaidBy {
        QString payMode;
        qint64 count = 0;
        qint64 amount = 0;
    };
    struct Figures {
        QDate day;
        Count dueToday;            // falling due today
        Count dueThisWeek;         // due in the six days after today
        Count late;                // due before today, not yet paid
        qint64 lateBuckets[ArrearsAgeingStore::BucketCount] = {}; // [0] unused: not due is not late
        QList<int> edges;
        qint64 paymentsToday = 0;  // payments and payoffs of today still standing
        qint64 paidToday = 0;
        QList<PaidBy> paidByMode;
        qint64 toCall = 0;         // customers on today's call list
    };
    Figures figures(const QDate &day) const;
    // The statement summing the unpaid rows due by the week's end (figures() binds it).
    static QString dueRowsSql(const SqlDialect &dialect = SqlDialect());

private:
    QSqlDatabase m_db;
};
