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
    const int version = markedVersion(db);
    if (version < 0)
        return refuse(QStringLiteral("ساختار پایگاه داده سرور خوانده نشد.\n") + db.lastError().text());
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
    } else if (version != DatabaseSchema::CurrentVersion) {
        // The server keeps the program's data from this version on: an older mark is no schema
        // this program made, a newer one a newer program's.
        return refuse(TDM::unknownVersionMessage(version));
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return failed(q);
    return true;
}
