#pragma once
#include "DatabaseSchema.h"
#include "DatabaseSettings.h"

#include <QSqlDatabase>
#include <QString>

// The program's database on a PostgreSQL server: connecting with the desk's settings, and making
// the schema in an empty database or checking the one a desk made before.
class ServerDatabase
{
public:
    // Sets the connection's host, port, database, user, password and a short connect timeout.
    static void configure(QSqlDatabase &db, const DatabaseSettings &settings);

    // Makes the program's schema in an empty database (one transaction: two desks starting on
    // an empty database at once make it once), or checks that a database already made is this
    // program's and of the current schema version, bringing one of an older version the server
    // kept up to date (its new indexes, in the same transaction). On failure answers false with
    // *why in Persian.
    static bool prepare(QSqlDatabase &db, QString *why = nullptr);

    // The oldest schema version a server database can have been made in: the program keeps its
    // data on a server from this version on. Versions from it up to the current one are upgraded.
    static constexpr int OldestVersion = 9;
    static bool canUpgrade(int version) { return version >= OldestVersion && version < DatabaseSchema::CurrentVersion; }

    // The schema version marked in the database, 0 when it carries no mark (empty or made by
    // someone else), -1 when it could not be read.
    static int markedVersion(const QSqlDatabase &db);

    // Whether the search tables' trigram indexes are there (pg_trgm could be had).
    static bool hasTrigramIndexes(const QSqlDatabase &db);

    static QString unreachableMessage();
    static QString notOursMessage();

private:
    // Makes the trigram index of each search table that lacks one, inside prepare()'s transaction.
    // Without the pg_trgm extension (not installed, or not allowed to this user) the searches read
    // their tables through: a note is logged and the database still opens.
    static bool ensureTrigramIndexes(QSqlDatabase &db, QString *why);
};
