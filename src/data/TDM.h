#pragma once
#include "DatabaseSettings.h"
#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The data module: owns the one connection to the database, the SQLite file in the data folder or
// the shop's PostgreSQL server as DatabaseSettings::current() chooses.
// Screens and stores reach the data through TDM::db().
class TDM
{
public:
    static TDM &instance();

    // Prepares the folders, creates the database when its file is missing and opens the connection.
    // On a server: connects, and makes the schema in an empty database. On failure answers false
    // and lastError() holds a Persian message; serverUnreachable() tells when the server could not
    // be reached at all (the login window then offers the server's settings).
    bool open();
    bool serverUnreachable() const { return m_serverUnreachable; }
    // The engine of the open connection.
    SqlDialect dialect() const { return SqlDialect::of(db()); }
    // The server settings the main connection is open with; none while it is on a file or closed.
    // Safe from any thread (workers connect to the same server with them).
    static std::optional<DatabaseSettings> openServer();
    void close();
    bool isOpen() const;
    QSqlDatabase db() const;
    QString lastError() const { return m_lastError; }

    // Creates a new database at `file` with the current schema: the twelve empty tables and their
    // indexes, readable by the owner only. The file appears only when complete; a failure leaves
    // no file behind. Sets newDatabaseCreated().
    static bool CreateDatabase(const QString &file, QString *error = nullptr);
    // This run created the database (NewDatabaseCreated): the login dialog welcomes the user once
    // and clears it.
    static bool newDatabaseCreated();
    static void setNewDatabaseCreated(bool created);

    // True when `file` is a database of this program: it opens, carries this program's mark (or none,
    // for files made before the mark) and a schema version it knows, passes SQLite's integrity check
    // and holds exactly the schema this program makes for that version (no trigger, view or other
    // table, index or column).
    // SchemaOnly skips the integrity check, which reads every page: for a copy this program has
    // just written page by page from its own open database, where the schema is what matters.
    enum class PageCheck { Full, SchemaOnly };
    static bool IsProgramDatabase(const QString &file, QString *error = nullptr, PageCheck pages = PageCheck::Full);

    // Durable settings of every connection to our file: write-ahead log, full sync, busy timeout.
    static bool configureConnection(QSqlDatabase &db);

    // The schema version of an open file of this program (a file without mark or version counts as
    // the first one), or -1 with *why in Persian when the file is another program's or of a version
    // this program does not know (newer, or nonsense such as -1).
    static int schemaVersionOf(const QSqlDatabase &db, QString *why = nullptr);
    static QString unknownVersionMessage(int version);

    // Brings an older file up to the current schema in one transaction; refuses unknown versions.
    // `progress`, when given, hears of each step done out of all. *busy (when given) is set when
    // another connection held the file's write lock past the busy timeout (another start upgrading it).
    using MigrationProgress = std::function<void(qint64 done, qint64 total)>;
    static bool migrate(QSqlDatabase &db, QString *why = nullptr, const MigrationProgress &progress = {},
                        bool *busy = nullptr);

    static constexpr const char *ConnectionName = "vxMain";

private:
    TDM() = default;
    bool connectServer(const DatabaseSettings &settings);
    static void setOpenServer(const std::optional<DatabaseSettings> &settings);
    // The main connection made anew when its driver is not `driver`.
    static QSqlDatabase mainConnection(const QString &driver);
    QString m_lastError;
    bool m_serverUnreachable = false;
};
