#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>

// Thin helpers over QSqlQuery: statements are always prepared and values bound;
// every failure becomes a DbError with a Persian message.
namespace Sql {

// Prepares the statement and binds the values to its positional placeholders (?), in order.
QSqlQuery prepare(const QSqlDatabase &db, const QString &statement, std::initializer_list<QVariant> values = {});
// Prepares, binds and runs; throws DbError on failure. Bound texts lose lone surrogates (below).
QSqlQuery run(const QSqlDatabase &db, const QString &statement, std::initializer_list<QVariant> values = {});
// Runs an already prepared query; throws DbError on failure.
void exec(QSqlQuery &query);

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &statement, std::initializer_list<QVariant> values = {});

// Largest stored whole number in table.column (optionally among the rows matching a bound
// condition) plus one; 1 for no row. Reads one value, never the whole table. A number to store is
// taken inside the saving transaction (which holds the write lock from its start), so that no
// other desk can take the same one; outside it, the answer is only a proposal.
qint64 nextNumber(const QSqlDatabase &db, const QString &table, const QString &column,
                  const QString &whereColumn = QString(), const QVariant &whereValue = QVariant());

// A column read as text: empty for NULL; whole numbers without ".0", other numbers with every
// decimal they have (the shortest text that reads back as the same number).
QString text(const QSqlQuery &query, const QString &column);
QString text(const QVariant &value);

// Flags are stored as the texts "TRUE" and "FALSE".
inline QString flag(bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
inline bool isTrue(const QVariant &v) { return v.toString() == QLatin1String("TRUE"); }

// Texts are stored trimmed; an empty text is stored as an empty string.
inline QVariant trimmed(const QString &s) { return s.trimmed(); }

// The text without UTF-16 surrogates that are not part of a pair (half an emoji typed or pasted).
// exec() applies it to every bound text: SQLite would otherwise join a lone high surrogate with
// the character after it, and that character would be lost.
QString withoutLoneSurrogates(const QString &s);

// Message shown when a statement fails.
QString failureMessage();
// Message shown when a save would store a number that is already stored (another desk took it
// at the same moment); nothing of the save is stored.
QString duplicateMessage();
// Whether the error is SQLite refusing a second row under a unique key, as QtSql reports it with or
// without SQLite's extended codes, or PostgreSQL's unique violation.
bool isUniqueViolation(const QSqlError &error);
// The same for an extended error code straight from SQLite's own calls.
bool isUniqueViolation(int sqliteExtendedCode);

} // namespace Sql
