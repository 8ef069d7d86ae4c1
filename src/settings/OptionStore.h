#pragma once
#include <QSqlDatabase>
#include <QHash>
#include <QString>
#include <QStringList>

// The shop's options kept by name (table Options), for what the one-row Settings table has no
// column for. A missing option reads as the fallback. Throws DbError on failure.
class OptionStore
{
public:
    explicit OptionStore(const QSqlDatabase &db) : m_db(db) {}

    QString value(const QString &name, const QString &fallback = QString()) const;
    // Several options in one read; a missing one is not in the answer.
    QHash<QString, QString> values(const QStringList &names) const;
    // Stores the value; runs inside the caller's transaction when one is open.
    void setValue(const QString &name, const QString &value);

private:
    QSqlDatabase m_db;
};
