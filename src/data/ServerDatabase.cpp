/*
 * Readies the program's database on a PostgreSQL server. prepare() opens a transaction and takes
 * an advisory lock keyed by the application id, then reads the schema mark through
 * markedVersion(). Depending on the mark, it makes the schema in an empty database, runs the index
 * upgrades for a version canUpgrade() accepts, or refuses. The trigram indexes are then ensured in
 * the same transaction before COMMIT. Every refusal sets *why and rolls back, so an interrupted
 * preparation leaves nothing half made.
 */
#include "ServerDatabase.h"
#include "AppConstants.h"
#include "DatabaseSchema.h"
#include "SqlDialect.h"
#include "TDM.h"

#include <QSqlError>
#include <QSqlQuery>

QString ServerDatabase::unreachableMessage()
{
    return QStringLiteral("اتصال به سرور پایگاه داده برقرار نشد. نشانی، درگاه، نام پایگاه داده، نام کاربری و رمز عبور "
                          "سرور را بررسی نمایید.");
}

QString ServerDatabase::notOursMessage()
{
    return QStringLiteral("پایگاه داده این سرور متعلق به این برنامه نیست. یک پایگاه داده خالی برای برنامه بسازید.");
}

void ServerDatabase::configure(QSqlDatabase &db, const DatabaseSettings &settings)
{
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    // An unreachable server is told within seconds, not after the system's TCP timeout.
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
}

// Answers -1 when a query fails, 0 when the mark table is absent or carries another application
// id, and otherwise the stored version (only the first row is read).
int ServerDatabase::markedVersion(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL")))
        return -1;
    q.addBindValue(SqlDialect::markTable());
    if (!q.exec() || !q.next())
        return -1;
    if (!q.value(0).toBool())
        return 0;
    if (!q.prepare(QStringLiteral("SELECT application_id, version FROM %1").arg(SqlDialect::markTable())) || !q.exec() ||
        !q.next())
        return -1;
    if (q.value(0).toLongLong() != AppConstants::ApplicationId)
        return 0;
    return q.value(1).toInt();
}

bool ServerDatabase::prepare(QSqlDatabase &db, QString *why)
{
    // Any failure after BEGIN ends the transaction here, which also releases the advisory lock
    // taken with it.
    auto refuse = [&](const QString &message) {
        if (why)
            *why = message;
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    auto failed = [&](const QSqlQuery &q) {
        return refuse(QStringLiteral("ساختار پایگاه داده سرور آماده نشد.\n") + q.lastError().text());
    };
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN")))
        return failed(q);
    // Desks starting together on an empty database wait for each other here, so only the first
    // makes the schema; the lock goes with the transaction.
    if (!q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)")))
        return failed(q);
    q.addBindValue(qint64(AppConstants::ApplicationId));
    if (!q.exec())
        return failed(q);
    // Runs on the same connection inside the transaction; a failed read there aborts the
    // transaction, so its error is taken from the connection rather than from q.
    const int version = markedVersion(db);
    if (version < 0)
        return refuse(QStringLiteral("ساختار پایگاه داده سرور خوانده نشد.\n") + db.lastError().text());
    // No mark: the database counts as empty only when the current schema has no table at all. For
    // example, three tables and no vx_schema give notOursMessage().
    if (version == 0) {
        if (!q.exec(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()")) ||
            !q.next())
            return failed(q);
        if (q.value(0).toLongLong() != 0)
            return refuse(notOursMessage());
        for (const QString &statement : DatabaseSchema::creationStatements(SqlDialect(SqlDialect::Engine::PostgreSql)))
            if (!q.exec(statement))
                return failed(q);
        if (!q.prepare(QStringLiteral("INSERT INTO %1 (application_id, version) VALUES (?, ?)").arg(SqlDialect::markTable())))
            return failed(q);
        q.addBindValue(qint64(AppConstants::ApplicationId));
        q.addBindValue(DatabaseSchema::CurrentVersion);
        if (!q.exec())
            return failed(q);
    } else if (canUpgrade(version)) {
        // Only indexes came and went since: the rows stay as they are.
        for (const QString &statement : DatabaseSchema::indexUpgradeStatements(version))
            if (!q.exec(statement))
                return failed(q);
        if (!q.prepare(QStringLiteral("UPDATE %1 SET version = ? WHERE application_id = ?").arg(SqlDialect::markTable())))
            return failed(q);
        q.addBindValue(DatabaseSchema::CurrentVersion);
        q.addBindValue(qint64(AppConstants::ApplicationId));
        if (!q.exec())
            return failed(q);
    } else if (version != DatabaseSchema::CurrentVersion) {
        // The server keeps the program's data from OldestVersion on: an older mark is no schema
        // this program made, a newer one a newer program's.
        return refuse(TDM::unknownVersionMessage(version));
    }
    // ensureTrigramIndexes() does not roll back the outer transaction itself, so this caller does
    // it before answering false.
    if (!ensureTrigramIndexes(db, why)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return failed(q);
    return true;
}

// Names are lowered because PostgreSQL folds unquoted names to small letters. A failed query
// counts as a missing index.
bool ServerDatabase::hasTrigramIndexes(const QSqlDatabase &db)
{
    for (const DatabaseSchema::SearchTable &t : DatabaseSchema::searchTables()) {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL")))
            return false;
        q.addBindValue(DatabaseSchema::trigramIndexName(t).toLower());
        if (!q.exec() || !q.next() || !q.value(0).toBool())
            return false;
    }
    return true;
}

// Only a failure of the savepoint commands themselves answers false. A missing pg_trgm only logs a
// warning, undoes the extension and any indexes made back to the savepoint, and answers true.
bool ServerDatabase::ensureTrigramIndexes(QSqlDatabase &db, QString *why)
{
    if (hasTrigramIndexes(db))
        return true;
    QSqlQuery q(db);
    // A failed statement spoils the whole transaction: the extension is tried inside a savepoint.
    if (!q.exec(QStringLiteral("SAVEPOINT vx_trigrams"))) {
        if (why)
            *why = QStringLiteral("ساختار پایگاه داده سرور آماده نشد.\n") + q.lastError().text();
        return false;
    }
    bool made = q.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
    for (const DatabaseSchema::SearchTable &t : DatabaseSchema::searchTables()) {
        if (!made)
            break;
        QSqlQuery exists(db);
        exists.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
        exists.addBindValue(DatabaseSchema::trigramIndexName(t).toLower());
        // Short-circuits so that an index already present is not made again; the first false stops
        // the loop.
        made = exists.exec() && exists.next() && (exists.value(0).toBool() || q.exec(DatabaseSchema::createTrigramIndexStatement(t)));
    }
    // The savepoint is released only when the extension and every index were made.
    if (made && q.exec(QStringLiteral("RELEASE SAVEPOINT vx_trigrams")))
        return true;
    qWarning("pg_trgm could not be had (%s): the customers' search reads its table through without an index",
             qPrintable(q.lastError().text()));
    if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT vx_trigrams"))) {
        if (why)
            *why = QStringLiteral("ساختار پایگاه داده سرور آماده نشد.\n") + q.lastError().text();
        return false;
    }
    return true;
}
