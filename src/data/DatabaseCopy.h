#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// Copies the program's data between two open connections, whatever their engines: the SQLite file
// onto a PostgreSQL server, a server into a new file (its backup), a checked backup over a
// server's data. Every table of the schema description, its rows read in the order of their row
// keys and written in blocks with the same keys, in one transaction on the target; then the row
// counts of every table and the money sums are compared on both sides, and the target commits
// only when they all agree. On any failure, difference or cancellation the target keeps what it
// had. Runs on whatever thread made the two connections (a worker's).
class DatabaseCopy
{
public:
    using Progress = std::function<void(qint64 done, qint64 total)>;
    using Cancelled = std::function<bool()>;

    enum class Target {
        EmptyServer, // a server database without any table: the schema is made in the copy's transaction
        EmptyTables, // the program's tables, every one empty (a new file)
        Replace,     // the program's tables; the rows they hold are replaced
    };
    enum class Outcome { Done, NotEmpty, Differed, Failed, Cancelled };

    // One figure read on both sides: a table's rows, or a money sum in whole rials.
    struct Figure {
        QString name;
        qint64 source = 0, target = 0;
        // Values that are no whole number (a money column holding text or a fraction): counted,
        // never added, so that they cannot hide a difference.
        qint64 sourceOdd = 0, targetOdd = 0;
        bool equal() const { return source == target && sourceOdd == targetOdd; }
    };
    struct Comparison {
        QList<Figure> rows;
        QList<Figure> money;
        bool equal() const;
        // Persian lines: what differs (empty when equal), and every figure for the report.
        QString differences() const;
        QString report() const;
    };

    // Reads the figures of both databases as they stand (inside their open transactions, if any).
    // Throws DbError when a table cannot be read or a sum overflows.
    static Comparison compare(const QSqlDatabase &source, const QSqlDatabase &target);

    // Copies source into target as `how` says. *checked gets the comparison made before the commit
    // (empty when the copy did not get that far); *why a Persian message on any outcome but Done.
    static Outcome copy(const QSqlDatabase &source, const QSqlDatabase &target, Target how, Comparison *checked,
                        QString *why, const Progress &progress = {}, const Cancelled &cancelled = {});

    static QString notEmptyMessage();
    static QString differedMessage();
};
