#pragma once
#include <QSqlDatabase>
#include <QString>

// A write that fails on purpose, as a full disk would, at one point of a save: a trigger that
// refuses the row (with "disk") on either engine. `when` is "BEFORE INSERT" or "BEFORE DELETE";
// `condition` (NEW.x = ... or OLD.x = ..., empty for every row) narrows it to one row.
class FailingWrite
{
public:
    FailingWrite(const QSqlDatabase &db, const QString &when, const QString &table, const QString &condition = QString());
    ~FailingWrite();
    // The writes succeed again (the destructor does the same).
    void remove();

private:
    QSqlDatabase m_db;
    QString m_table;
    bool m_installed = false;
};
