/*
 * Tests a PostgreSQL connection built from settings and classifies the database it finds. check
 * opens a throwaway connection under a unique name and reads the schema version mark. It then
 * sorts the database into current, upgradable, empty, unreadable or not the program's, each with a
 * Persian message. reasonOf turns driver error text into a Persian explanation by matching known
 * phrases. The named connection is removed before every return after it was added.
 */
#include "ServerConnectionCheck.h"
#include "DatabaseSchema.h"
#include "ServerDatabase.h"
#include "SqlDialect.h"
#include "TDM.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

QString ServerConnectionCheck::reasonOf(const QString &driverMessage)
{
    // Lower-casing once makes every match case-insensitive. The tests run in order and the first
    // match wins: "FATAL: password authentication failed for user x" reaches the fourth branch.
    const QString m = driverMessage.toLower();
    auto has = [&m](const char *text) { return m.contains(QLatin1String(text)); };
    if (has("connection refused"))
        return QStringLiteral("سرور در این نشانی و درگاه پاسخ نمی دهد (اتصال رد شد). روشن بودن سرور و شماره درگاه را بررسی نمایید.");
    if (has("could not translate host name") || has("name or service not known") || has("temporary failure in name"))
        return QStringLiteral("نشانی سرور پیدا نشد.");
    if (has("timeout expired") || has("timed out"))
        return QStringLiteral("سرور در زمان مقرر پاسخ نداد.");
    if (has("password authentication failed") || has("no password supplied") || has("authentication failed"))
        return QStringLiteral("نام کاربری یا رمز عبور را سرور نپذیرفت.");
    // Both words are required because "does not exist" also comes for roles. Since this branch is
    // tested first, a message mentioning both "database" and "role" is reported as a missing
    // database.
    if (has("database") && has("does not exist"))
        return QStringLiteral("پایگاه داده ای به این نام روی سرور وجود ندارد.");
    if (has("role") && has("does not exist"))
        return QStringLiteral("کاربری به این نام روی سرور تعریف نشده است.");
    if (has("no pg_hba.conf entry") || has("permission denied"))
        return QStringLiteral("سرور اجازه اتصال این دستگاه یا این کاربر را نمی دهد.");
    if (has("no route to host") || has("network is unreachable"))
        return QStringLiteral("شبکه به سرور راه ندارد.");
    // Unrecognised text is passed through, trimmed, after a Persian prefix.
    return QStringLiteral("پاسخ سرور: ") + driverMessage.trimmed();
}

ServerConnectionCheck::Result ServerConnectionCheck::check(const DatabaseSettings &settings)
{
    Result r;
    // Returns before any driver or connection is created.
    if (settings.isIncomplete()) {
        r.message = QStringLiteral("نشانی سرور، نام پایگاه داده و نام کاربری را وارد نمایید.");
        return r;
    }
    // A fresh UUID keeps concurrent checks and the program's own connections from sharing a name.
    const QString name = QStringLiteral("vxCheck-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The inner block makes sure the QSqlDatabase handle is destroyed before removeDatabase
        // runs; Qt warns when a connection is still referenced at removal.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // The handle is invalid when the QPSQL driver plugin cannot be loaded.
        if (!db.isValid()) {
            r.message = QStringLiteral("راه انداز PostgreSQL برنامه (libqt6sql6-psql) نصب نیست.");
        } else {
            ServerDatabase::configure(db, settings);
            if (!db.open()) {
                r.message = QStringLiteral("اتصال برقرار نشد: ") + reasonOf(db.lastError().text());
            } else {
                // The branches below treat 0 as "no mark", which is the only case in which
                // emptiness is tested, and a negative value as a failed read.
                const int version = ServerDatabase::markedVersion(db);
                bool empty = false;
                if (version == 0) {
                    QSqlQuery q(db);
                    // Empty means no tables in the current schema. A failed query leaves empty
                    // false.
                    empty = q.exec(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                                  "WHERE table_schema = current_schema()")) &&
                            q.next() && q.value(0).toLongLong() == 0;
                }
                // Order matters: a current or upgradable mark wins first, then emptiness, then a
                // read failure. An unmarked database that has tables ends as NotOurs.
                if (version == DatabaseSchema::CurrentVersion) {
                    r.outcome = Outcome::Ready;
                    r.message = QStringLiteral("اتصال به سرور برقرار شد و پایگاه داده برنامه آماده است.");
                } else if (ServerDatabase::canUpgrade(version)) {
                    r.outcome = Outcome::Ready;
                    r.message = QStringLiteral("اتصال به سرور برقرار شد. ساختار پایگاه داده برنامه در اجرای بعدی "
                                               "به روز می شود.");
                } else if (empty) {
                    r.outcome = Outcome::Empty;
                    r.message = QStringLiteral("اتصال به سرور برقرار شد. پایگاه داده خالی است و برنامه در اجرای بعدی "
                                               "جدول های خود را در آن می سازد.");
                } else if (version < 0) {
                    r.message = QStringLiteral("اتصال برقرار شد ولی پایگاه داده خوانده نشد: ") + reasonOf(db.lastError().text());
                } else {
                    r.outcome = Outcome::NotOurs;
                    // Version 0 means the database has tables but no mark. A positive version that
                    // cannot be upgraded gets the unknown-version message.
                    r.message = version == 0 ? ServerDatabase::notOursMessage() : TDM::unknownVersionMessage(version);
                }
                // Closed inside the block, while the handle is still alive.
                db.close();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return r;
}
