#pragma once
#include "data/SqlDialect.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// Which unpaid installments the arrears list shows: a range of due dates (both ends inclusive),
// optionally one Jalali month, optionally one customer. Values are bound, never spliced.
class ArrearsFilter
{
public:
    // The periods of the screen's period list, in its order.
    enum Period { UpToToday = 0, CurrentMonth = 1, AllArrears = 2 };
    static QStringList periodCaptions();

    // The filter of a period on `today` (Jalali "YYYY/MM/DD"), for one customer or, with an empty
    // code, for all of them.
    static ArrearsFilter forPeriod(int period, const QString &today, const QString &customerCode = QString());

    QString dueFrom, dueTo; // Jalali "YYYY/MM/DD"; empty: open at that end
    int year = 0, month = 0; // the installment's year and month; 0: any
    QString customerCode;    // as typed; empty: every customer

    // Persian, when the filter cannot give a list (a range that ends before it starts, a date that
    // is not a Jalali date); empty otherwise.
    QString problem() const;

    // The condition on the installment row aliased `s`, with "?" for values(): rows not paid (any
    // status but the paid one, or none, as every other report counts them; the paid status written
    // out as the index of such rows holds it), of customers that are stored.
    QString condition(const SqlDialect &dialect = SqlDialect()) const;
    QVariantList values() const;
    // The same without the check that the customer is stored (rowValues() for its "?").
    QString rowCondition(const SqlDialect &dialect = SqlDialect()) const;
    QVariantList rowValues() const;
    // The filter's own conditions on the row (customer, due dates, month) without the status, each
    // beginning with " AND ", and their values.
    QString restCondition(const SqlDialect &dialect = SqlDialect()) const;
    QVariantList restValues() const;

    // "Not paid" in two parts, so that SQLite reads each from the indexes that begin with the status:
    // the program's own unpaid status (nearly every such row: one value, in the index's order), and
    // any other status but the paid one or none (rows older files left so: a few short ranges).
    static QString ownUnpaidSql();
    static QVariantList ownUnpaidValues();
    static QString otherUnpaidSql();
    static QVariantList otherUnpaidValues();

    // A customer code as stored: digits as a whole number, anything else as the text itself.
    static QVariant codeValue(const QString &code);
    // The value a code is looked up by in a number column: the number, or for anything else a
    // NULL, which matches nobody (the server refuses to compare a text with a number column).
    static QVariant codeMatch(const QString &code);
};
