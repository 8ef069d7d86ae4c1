#pragma once
#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>

// A digest of stored rows, taken when an editor loads a record and again inside the transaction
// that saves it: when the two differ, another desk changed the record in between, and the save is
// refused instead of overwriting that change. Works from the values read, so any engine can take it.
class RowStamp
{
public:
    explicit RowStamp(const QSqlDatabase &db) : m_db(db) {}

    // Adds every row the statement finds (give it an order), every column but `skipped`.
    RowStamp &add(const QString &statement, std::initializer_list<QVariant> values = {}, const QStringList &skipped = {});
    // Lower-case hexadecimal; the same rows give the same text on every desk.
    QString result() const;

private:
    void addValue(const QVariant &value);

    QSqlDatabase m_db;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};
