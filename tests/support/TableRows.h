#pragma once
#include <QSqlDatabase>
#include <QStringList>

// Stored rows as texts ("cell|cell|..."), for comparing what a test expects or what an
// action left behind.
namespace TableRows {
// Every row of the query, its cells read as the screens read them.
QStringList query(const QSqlDatabase &db, const QString &statement);
// Every row of the tables in storage order, each prefixed with "Table:".
QStringList tables(const QSqlDatabase &db, const QStringList &names);
} // namespace TableRows
