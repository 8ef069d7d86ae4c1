#pragma once
#include "RawSqlite.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The raw SQLite counterpart of every figure: the least work SQLite must do for the same result,
// on a connection of its own to the same file with the program's durability settings.
class RawSide
{
public:
    explicit RawSide(const QString &file);

    // 1. The customer row and its guarantor rows (values in Customers column order as listed by
    // `columns`), inserted by one prepared INSERT in one transaction.
    void insertRows(const QStringList &columns, const QList<QVariantList> &rows);
    // 2. The first screenful of the customer list: `columns` of the first `rows` customers in list order.
    QStringList firstScreen(const QStringList &columns, int rows);
    // 3. The last customer in list order whose code, first or family name is `name`, and the
    // screenful of customers that starts there. Answers that customer's code.
    QString screenAt(const QStringList &columns, const QString &name, int rows);
    // 4. The customers with `word` in one of `columns` (LIKE '%word%'); answers how many.
    int like(const QStringList &columns, const QString &word);

    // 6. A plain copy of `from` to `to` with its bytes forced to the disk.
    static void copyWithSync(const QString &from, const QString &to);
    // 7. Reads the file once from start to end; answers the bytes read.
    static qint64 readOnce(const QString &file);

private:
    RawSqlite m_db;
};
