#pragma once
#include "data/SqlDialect.h"
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class SqliteStatement;

// Whom the desk calls today: customers with installments due and unpaid, the most overdue first,
// with their phones and their guarantors' phones. What each call brought is recorded per customer;
// a promise to pay by a date keeps the customer off the list until that date has passed.
// Throws DbError on failure.
class CallListStore
{
public:
    explicit CallListStore(const QSqlDatabase &db) : m_db(db) {}

    // The outcomes the desk records, in the order of its list.
    static const QString Called, Promised, NoAnswer;
    static QStringList outcomes();

    struct Entry {
        QString customerCode, customerName;
        QStringList phones;          // the customer's mobiles and phones
        QStringList guarantorPhones; // "name: phone" of each guarantor
        QString oldestDue;           // the earliest unpaid due date
        qint64 daysLate = 0;         // of that row on the day asked for
        qint64 amountLate = 0;       // what is left of the rows due by that day
        qint64 amountDueSoon = 0;    // what falls due within the days of the earliest reminder step
        QString lastOutcome, lastCallDate, promiseDate;
    };
    // How many days before a due date the customer is called: the earliest reminder step before it
    // (the settings row's reminder or a further step); 0 when there is none.
    int daysAhead() const;
    // How many customers forDay() lists, without reading their names and phones.
    qint64 countForDay(const QDate &today) const;
    // The list on `today`: customers with rows late or due within daysAhead().
    QList<Entry> forDay(const QDate &today) const;

    struct Call {
        qint64 id = 0;
        QString customerCode, date, time, user, outcome, promiseDate, note;
    };
    // Stores one call; a promise needs its date (not before `date`). Empty when stored; otherwise
    // the Persian reason nothing was stored.
    QString record(const QString &customerCode, const QString &outcome, const QDate &promiseDate, const QString &note,
                   const QString &user, const QDate &date, const QTime &time);
    // The customer's calls, oldest first.
    QList<Call> calls(const QString &customerCode) const;

    // The statement of the list (or of its count): the unpaid rows due by the step ahead read
    // through the index on their status, grouped per customer. Its values come from bindList.
    static QString listSql(bool countOnly, const SqlDialect &dialect = SqlDialect());

private:
    void bindList(SqliteStatement &q, const QDate &today) const;
    QSqlDatabase m_db;
};
