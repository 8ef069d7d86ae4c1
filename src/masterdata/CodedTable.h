#pragma once
#include "SaveOutcome.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// A table whose records carry a code typed by the user and stored as a whole number
// (article groups, articles). It checks the code and runs every write in one transaction.
// Table and column names are fixed by the calling store; codes are always bound. Throws DbError.
class CodedTable
{
public:
    CodedTable(const QSqlDatabase &db, const QString &table, const QString &codeColumn)
        : m_db(db), m_table(table), m_codeColumn(codeColumn)
    {
    }

    // Writes one record under the given code (already checked to be a whole number).
    using Insert = std::function<void(qint64 code)>;

    bool exists(const QString &code) const;
    qint64 nextCode() const;
    // A new record: refuses a code that is not a whole number or that a record already has.
    SaveOutcome add(const QString &code, const Insert &insert);
    // Replaces the record stored under oldCode: delete, then insert. A changed code that another
    // record has is refused.
    SaveOutcome replace(const QString &oldCode, const QString &code, const Insert &insert);
    void remove(const QString &code);

private:
    void removeNumber(qint64 code);
    QSqlDatabase m_db;
    QString m_table;
    QString m_codeColumn;
};
