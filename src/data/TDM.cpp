#include "TDM.h"
#include "AppConstants.h"
#include "AppFolders.h"
#include "DatabaseSchema.h"
#include "SharedValues.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

QString notADatabaseMessage()
{
    return QStringLiteral("فایل پایگاه داده برنامه معتبر نیست یا آسیب دیده است. لطفاً آن را از نسخه پشتیبان بازیابی کنید.");
}

bool execPragma(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    return q.exec(statement);
}

int pragmaInt(QSqlDatabase &db, const QString &name, bool *ok)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA ") + name) || !q.next()) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    return q.value(0).toInt();
}

// A private connection to another file, removed when it goes out of scope.
class ScratchConnection
{
public:
    explicit ScratchConnection(const QString &file)
        : m_name(QStringLiteral("vxScratch-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
    }
    ~ScratchConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

} // namespace

TDM &TDM::instance()
{
    static TDM dm;
    return dm;
}

bool TDM::configureConnection(QSqlDatabase &db)
{
    // WAL with full synchronous commits: an acknowledged payment survives a power cut.
    return execPragma(db, QStringLiteral("PRAGMA busy_timeout = 5000")) &&
           execPragma(db, QStringLiteral("PRAGMA journal_mode = WAL")) &&
           execPragma(db, QStringLiteral("PRAGMA synchronous = FULL"));
}

bool TDM::CreateDatabase(const QString &file, QString *error)
{
    // Build the file beside its final name and move it into place only when complete,
    // so an interrupted creation never leaves a half-made database behind.
    const QString building = file + QStringLiteral(".creating");
    QFile::remove(building);
    bool ok = false;
    QString why;
    {
        ScratchConnection scratch(building);
        QSqlDatabase db = scratch.db();
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            ok = execPragma(db, QStringLiteral("PRAGMA application_id = %1").arg(AppConstants::ApplicationId)) &&
                 execPragma(db, QStringLiteral("PRAGMA user_version = %1").arg(AppConstants::SchemaVersion)) &&
                 db.transaction();
            QSqlQuery q(db);
            for (const DatabaseSchema::Table &t : DatabaseSchema::tables()) {
                if (!ok)
                    break;
                ok = q.exec(DatabaseSchema::createStatement(t));
                if (!ok)
                    why = q.lastError().text();
            }
            ok = ok && db.commit();
            if (!ok)
                db.rollback();
            // The file stays in rollback-journal mode until it is in place: a write-ahead log
            // is named after its file and would not follow the rename.
            db.close();
        }
    }
    if (ok && !QFile::rename(building, file)) {
        ok = false;
        why = QStringLiteral("rename failed");
    }
    if (!ok) {
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
        if (error)
            *error = QStringLiteral("ایجاد پایگاه داده برنامه انجام نشد. ") + why;
        return false;
    }
    Shared::NewDatabaseCreated = true;
    return true;
}

bool TDM::IsProgramDatabase(const QString &file, QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile f(file);
    if (!f.exists())
        return refuse(QStringLiteral("فایل پیدا نشد."));
    if (!f.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("فایل قابل خواندن نیست."));
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        return refuse(notADatabaseMessage());
    f.close();

    ScratchConnection scratch(file);
    QSqlDatabase db = scratch.db();
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return refuse(notADatabaseMessage());
    bool ok = false;
    const int appId = pragmaInt(db, QStringLiteral("application_id"), &ok);
    if (!ok || (appId != 0 && appId != AppConstants::ApplicationId))
        return refuse(QStringLiteral("این فایل متعلق به این برنامه نیست."));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok"))
        return refuse(notADatabaseMessage());
    QSet<QString> present;
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return refuse(notADatabaseMessage());
    while (q.next())
        present.insert(q.value(0).toString().toLower());
    for (const QString &t : DatabaseSchema::tableNames())
        if (!present.contains(t.toLower()))
            return refuse(QStringLiteral("این فایل متعلق به این برنامه نیست."));
    return true;
}

bool TDM::open()
{
    m_lastError.clear();
    AppFolders::PrepareFolders();
    const QString file = AppFolders::DatabaseFile();
    // Logging in again (after a log-out) keeps a healthy connection to the same file,
    // so the lists of open screens stay valid.
    if (isOpen() && db().databaseName() == file && QFileInfo::exists(file))
        return true;
    close();
    if (!QFileInfo::exists(QFileInfo(file).absolutePath())) {
        m_lastError = QStringLiteral("پوشه پایگاه داده ایجاد نشد: ") + QFileInfo(file).absolutePath();
        return false;
    }
    if (!QFileInfo::exists(file)) {
        QString why;
        if (!CreateDatabase(file, &why)) {
            m_lastError = why;
            return false;
        }
    }
    QSqlDatabase db = QSqlDatabase::contains(QLatin1String(ConnectionName))
                          ? QSqlDatabase::database(QLatin1String(ConnectionName), false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ConnectionName));
    db.setDatabaseName(file);
    if (!db.open()) {
        m_lastError = notADatabaseMessage() + QLatin1Char('\n') + db.lastError().text();
        return false;
    }
    // A file that is not a database opens fine; the first read tells.
    bool readable = false;
    {
        QSqlQuery probe(db);
        readable = probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && probe.next();
    }
    if (!readable || !configureConnection(db)) {
        m_lastError = notADatabaseMessage();
        db.close();
        return false;
    }
    if (!migrate(db)) {
        m_lastError = QStringLiteral("به روزرسانی ساختار پایگاه داده انجام نشد.");
        db.close();
        return false;
    }
    return true;
}

bool TDM::migrate(QSqlDatabase &db)
{
    bool ok = false;
    const int appId = pragmaInt(db, QStringLiteral("application_id"), &ok);
    if (!ok)
        return false;
    if (appId != AppConstants::ApplicationId)
        return true; // a file made elsewhere is used as it is
    const int version = pragmaInt(db, QStringLiteral("user_version"), &ok);
    if (!ok)
        return false;
    // Future schema changes go here, each step in its own transaction:
    // if (version < 2) { ...; PRAGMA user_version = 2 }
    return version <= AppConstants::SchemaVersion;
}

void TDM::close()
{
    if (!QSqlDatabase::contains(QLatin1String(ConnectionName)))
        return;
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(ConnectionName), false);
    if (db.isOpen())
        db.close();
}

bool TDM::isOpen() const
{
    return QSqlDatabase::contains(QLatin1String(ConnectionName)) &&
           QSqlDatabase::database(QLatin1String(ConnectionName), false).isOpen();
}

QSqlDatabase TDM::db() const { return QSqlDatabase::database(QLatin1String(ConnectionName), false); }
