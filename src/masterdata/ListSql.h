#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

// Statements of the long lists: the number of values is known only at run time, so the
// placeholders are generated; values are still bound, never written into the text.
namespace ListSql {

// "?, ?, ?" for n values.
QString placeholders(qsizetype n);
// Prepares, binds every value in order and runs; throws DbError.
QSqlQuery run(const QSqlDatabase &db, const QString &statement, const QVariantList &values);
// Runs a statement whose "%1" stands for the placeholders of the keys, binding every key.
QSqlQuery runForKeys(const QSqlDatabase &db, const QString &statement, const QList<qint64> &keys);
// The first column of every row as a whole number.
QList<qint64> keys(QSqlQuery &query);
// "(f1 LIKE ? ESCAPE '\' OR f2 LIKE ? ...)" or, matching case, "(instr(f1, ?) > 0 OR ...)";
// the values to bind are appended to `values`. Fields must be plain column names of the caller.
QString containsClause(const QStringList &fields, const QString &text, bool matchCase, QVariantList &values);

} // namespace ListSql
