#include "TDM.h"
#include "AppConstants.h"
#include "AppFolders.h"
#include "DatabaseBackup.h"
#include "DatabaseSchema.h"
#include "DeskListener.h"
#include "PrivateFile.h"
#include "ServerConnectionCheck.h"
#include "ServerDatabase.h"
#include "ServerStatement.h"
#include "DbError.h"
#include "Sql.h"
#include "masterdata/CustomerSearchIndex.h"

#include <atomic>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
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

namespace {
QMutex g_serverLock;
std::optional<DatabaseSettings> g_server;
} // namespace

std::optional<DatabaseSettings> TDM::openServer()
{
    QMutexLocker lock(&g_serverLock);
    return g_server;
}

void TDM::setOpenServer(const std::optional<DatabaseSettings> &settings)
{
    QMutexLocker lock(&g_serverLock);
    g_server = settings;
}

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
    QFile::remove(building + QStringLiteral("-journal"));
    bool ok = false;
    QString why;
    // SQLite gives its journal the permissions of the file, so both stay private.
    if (!PrivateFile::createEmpty(building)) {
        why = QStringLiteral("create failed");
    } else {
        ScratchConnection scratch(building);
        QSqlDatabase db = scratch.db();
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            ok = execPragma(db, QStringLiteral("PRAGMA application_id = %1").arg(AppConstants::ApplicationId)) &&
                 execPragma(db, QStringLiteral("PRAGMA user_version = %1").arg(DatabaseSchema::CurrentVersion)) &&
                 db.transaction();
            QSqlQuery q(db);
            for (const QString &statement : DatabaseSchema::creationStatements(SqlDialect())) {
                if (!ok)
                    break;
                ok = q.exec(statement);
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
    if (ok && !PrivateFile::sync(building))
        ok = false;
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
    PrivateFile::syncFolder(QFileInfo(file).absolutePath());
    setNewDatabaseCreated(true);
    return true;
}

namespace {
std::atomic<bool> &newDatabaseFlag()
{
    static std::atomic<bool> created{false};
    return created;
}
} // namespace

bool TDM::newDatabaseCreated() { return newDatabaseFlag().load(); }

void TDM::setNewDatabaseCreated(bool created) { newDatabaseFlag().store(created); }

bool TDM::IsProgramDatabase(const QString &file, QString *error, PageCheck pages)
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
    QString why;
    const int version = schemaVersionOf(db, &why);
    if (version < 0)
        return refuse(why);
    QSqlQuery q(db);
    if (pages == PageCheck::Full &&
        (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok")))
        return refuse(notADatabaseMessage());
    q.finish();
    if (!DatabaseSchema::matches(db, version, &why))
        return refuse(why);
    return true;
}

QSqlDatabase TDM::mainConnection(const QString &driver)
{
    const QString name = QLatin1String(ConnectionName);
    if (QSqlDatabase::contains(name)) {
        if (QSqlDatabase::database(name, false).driverName() == driver)
            return QSqlDatabase::database(name, false);
        QSqlDatabase::removeDatabase(name);
    }
    return QSqlDatabase::addDatabase(driver, name);
}

bool TDM::connectServer(const DatabaseSettings &settings)
{
    if (isOpen()) {
        const QSqlDatabase current = db();
        // Logging in again keeps a healthy connection to the same server and database.
        if (current.driverName() == QLatin1String("QPSQL") && current.hostName() == settings.host &&
            current.port() == settings.port && current.databaseName() == settings.database &&
            current.userName() == settings.user)
            return true;
    }
    close();
    QSqlDatabase db = mainConnection(QStringLiteral("QPSQL"));
    if (!db.isValid()) {
        m_lastError = QStringLiteral("راه انداز PostgreSQL برنامه (libqt6sql6-psql) نصب نیست.");
        return false;
    }
    ServerDatabase::configure(db, settings);
    if (settings.passwordUnreadable || !db.open()) {
        m_serverUnreachable = true;
        m_lastError = ServerDatabase::unreachableMessage();
        if (settings.passwordUnreadable)
            m_lastError += QLatin1Char('\n') + QStringLiteral("رمز عبور سرور در این دستگاه خوانده نشد؛ آن را دوباره وارد نمایید.");
        else
            m_lastError += QLatin1Char('\n') + ServerConnectionCheck::reasonOf(db.lastError().text());
        return false;
    }
    QString why;
    bool made = false;
    if (!ServerDatabase::prepare(db, &why, &made)) {
        m_lastError = why;
        db.close();
        return false;
    }
    // A new shop's first desk made the tables: the login welcomes it as a new file is welcomed.
    if (made)
        setNewDatabaseCreated(true);
    setOpenServer(settings);
    // Other desks' saves refresh this desk's lists.
    DeskListener::instance().follow(db);
    return true;
}

bool TDM::open()
{
    m_lastError.clear();
    m_serverUnreachable = false;
    AppFolders::PrepareFolders();
    const DatabaseSettings settings = DatabaseSettings::current();
    if (settings.isServer())
        return connectServer(settings);
    const QString file = AppFolders::DatabaseFile();
    // Logging in again (after a log-out) keeps a healthy connection to the same file,
    // so the lists of open screens stay valid.
    if (isOpen() && db().driverName() == QLatin1String("QSQLITE") && db().databaseName() == file && QFileInfo::exists(file))
        return true;
    close();
    if (!QFileInfo::exists(QFileInfo(file).absolutePath())) {
        m_lastError = QStringLiteral("پوشه پایگاه داده ایجاد نشد: ") + QFileInfo(file).absolutePath();
        return false;
    }
    // What a killed backup or restore left behind goes at the first start on this folder.
    static QString cleanedFolder;
    if (cleanedFolder != AppFolders::DataBaseFolder()) {
        cleanedFolder = AppFolders::DataBaseFolder();
        DatabaseBackup::RemoveLeftovers({AppFolders::AutoBackupFolder()});
    }
    if (!QFileInfo::exists(file)) {
        QString why;
        if (!CreateDatabase(file, &why)) {
            m_lastError = why;
            return false;
        }
    }
    // Files made by the earlier version were readable by every account; SQLite gives its side files
    // the permissions of the database, so restricting the file covers them from now on.
    for (const char *suffix : {"", "-wal", "-shm"})
        if (QFileInfo::exists(file + QLatin1String(suffix)))
            PrivateFile::restrict(file + QLatin1String(suffix));
    QSqlDatabase db = mainConnection(QStringLiteral("QSQLITE"));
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
    QString why;
    if (!migrate(db, &why)) {
        m_lastError = why;
        db.close();
        return false;
    }
    return true;
}

QString TDM::unknownVersionMessage(int version)
{
    if (version > DatabaseSchema::CurrentVersion)
        return QStringLiteral("این پایگاه داده با نسخه جدیدتری از برنامه ساخته شده است (نسخه ساختار %1) و این نسخه "
                              "برنامه نمی تواند آن را باز کند. لطفاً برنامه را به روز کنید.")
            .arg(version);
    return QStringLiteral("نسخه ساختار این پایگاه داده (%1) برای برنامه شناخته شده نیست و باز نمی شود.").arg(version);
}

int TDM::schemaVersionOf(const QSqlDatabase &db, QString *why)
{
    QSqlDatabase conn = db;
    bool ok = false;
    const int appId = pragmaInt(conn, QStringLiteral("application_id"), &ok);
    if (!ok) {
        if (why)
            *why = notADatabaseMessage();
        return -1;
    }
    if (appId != AppConstants::ApplicationId && appId != 0) {
        if (why)
            *why = QStringLiteral("این فایل متعلق به این برنامه نیست.");
        return -1;
    }
    const int version = pragmaInt(conn, QStringLiteral("user_version"), &ok);
    if (!ok) {
        if (why)
            *why = notADatabaseMessage();
        return -1;
    }
    // The first files carried neither mark nor version: they are the first schema.
    if (appId == 0 && version == 0)
        return DatabaseSchema::FirstVersion;
    if (!DatabaseSchema::isKnownVersion(version)) {
        if (why)
            *why = unknownVersionMessage(version);
        return -1;
    }
    return version;
}

bool TDM::migrate(QSqlDatabase &db, QString *why, const MigrationProgress &progress, bool *busy)
{
    if (busy)
        *busy = false;
    int version = schemaVersionOf(db, why);
    if (version < 0)
        return false;
    if (version == DatabaseSchema::CurrentVersion)
        return true;

    // One transaction for the whole upgrade: a program killed half-way leaves the file as it was,
    // and the next start upgrades it again.
    auto failed = [&](const QSqlQuery &q) {
        if (why)
            *why = QStringLiteral("به روزرسانی ساختار پایگاه داده انجام نشد.\n") + q.lastError().text();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        if (busy)
            *busy = q.lastError().nativeErrorCode() == QLatin1String("5"); // SQLITE_BUSY
        return failed(q);
    }
    // Another start may have upgraded the file while this one waited for the lock.
    version = schemaVersionOf(db, why);
    if (version < 0) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (version == DatabaseSchema::CurrentVersion)
        return q.exec(QStringLiteral("COMMIT")) || failed(q);
    const QList<DatabaseSchema::Index> indexes = DatabaseSchema::indexes();
    const qint64 steps = indexes.size() + 3;
    qint64 done = 0;
    auto stepDone = [&] {
        if (progress)
            progress(++done, steps);
    };

    // Version 5: the payment ledger's tables. Every row an older file holds as paid becomes one
    // carried-over payment with the amounts it stored, numbered in the order the rows were paid.
    for (const DatabaseSchema::Table &t : DatabaseSchema::tables()) {
        if (t.firstVersion <= version)
            continue;
        if (!q.exec(DatabaseSchema::createStatement(t)))
            return failed(q);
    }
    if (version < 5) {
        const QString paid = QStringLiteral("پرداخت شد");
        const QStringList carry = {
            QStringLiteral("CREATE TEMP TABLE carried AS SELECT row_number() OVER (ORDER BY ifnull(INSM_Pay_Date, ''), "
                           "ifnull(INSM_Pay_Time, ''), INSM_INVL_No, INSM_Row, rowid) AS no, INSM_INVL_No AS inv, "
                           "INSM_Row AS rw, INSM_ID AS id, INSM_CUST_Code AS cust, ifnull(INSM_Pay_Date, '') AS d, "
                           "ifnull(INSM_Pay_Time, '') AS t, ifnull(INSM_Pay_Mode, '') AS mode, "
                           "ifnull(INSM_Tracking_Code, '') AS track, ifnull(INSM_Pay_Description, '') AS descr, "
                           "max(0, CAST(round(CAST(ifnull(INSM_Payed_Fee, '0') AS REAL)) AS INTEGER)) AS amount, "
                           "max(0, CAST(round(CAST(ifnull(INSM_Delay_Fee, '0') AS REAL)) AS INTEGER)) AS delay, "
                           "max(0, CAST(round(CAST(ifnull(INSM_Delay_Day, '0') AS REAL)) AS INTEGER)) AS days "
                           "FROM Installments WHERE INSM_Status = '%1'").arg(paid),
            QStringLiteral("INSERT INTO Payments (PAY_No, PAY_Kind, PAY_Date, PAY_Time, PAY_User, PAY_Amount, PAY_Discount, "
                           "PAY_Pay_Mode, PAY_Tracking_Code, PAY_Description, PAY_INVL_No, PAY_CUST_Code, PAY_Reverses, "
                           "PAY_Reversed_By) SELECT no, 'CARRIED', d, t, '', amount, 0, mode, track, descr, inv, cust, "
                           "NULL, NULL FROM carried ORDER BY no"),
            QStringLiteral("INSERT INTO PaymentAllocations (PAYA_PAY_No, PAYA_INVL_No, PAYA_INSM_Row, PAYA_INSM_ID, "
                           "PAYA_Installment, PAYA_Delay_Fee, PAYA_Waived, PAYA_Delay_Day, PAYA_Fee_Due) "
                           "SELECT no, inv, rw, id, amount - min(delay, amount), min(delay, amount), 0, days, delay "
                           "FROM carried ORDER BY no"),
            QStringLiteral("DROP TABLE carried"),
        };
        for (const QString &statement : carry)
            if (!q.exec(statement))
                return failed(q);
    }
    stepDone();

    // Version 7: the customers' search index, filled from the rows already stored.
    if (version < 7) {
        for (const DatabaseSchema::SearchTable &t : DatabaseSchema::searchTables())
            if (!q.exec(DatabaseSchema::createSearchTableStatement(t)))
                return failed(q);
        try {
            CustomerSearchIndex::rebuild(db);
        } catch (const DbError &e) {
            if (why)
                *why = QStringLiteral("به روزرسانی ساختار پایگاه داده انجام نشد.\n") + e.detail();
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    stepDone();

    // Versions 2 and 3: the indexes. An index someone made by hand under one of our names but with
    // another definition is replaced by ours; one under another name is dropped, so that the file
    // (and every backup of it) holds exactly the schema this program makes.
    QHash<QString, QString> existing;
    if (!q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")))
        return failed(q);
    while (q.next())
        existing.insert(q.value(0).toString().toLower(), q.value(1).toString());
    QSet<QString> ours;
    for (const DatabaseSchema::Index &index : indexes)
        ours.insert(index.name.toLower());
    for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
        if (ours.contains(it.key()))
            continue;
        if (!q.exec(QStringLiteral("DROP INDEX \"%1\"").arg(QString(it.key()).replace(QLatin1Char('"'), QStringLiteral("\"\"")))))
            return failed(q);
    }
    for (const DatabaseSchema::Index &index : indexes) {
        const QString statement = DatabaseSchema::createIndexStatement(index);
        const auto it = existing.constFind(index.name.toLower());
        if (it != existing.constEnd()) {
            if (it.value() == statement) {
                stepDone();
                continue;
            }
            if (!q.exec(QStringLiteral("DROP INDEX %1").arg(index.name)))
                return failed(q);
        }
        if (!q.exec(statement)) {
            // A file that already holds one number twice keeps its rows: refusing to open it would
            // leave the shop without its data. Its index stays plain; the stores still never hand
            // a number out twice, and the next upgrade tries the unique index again.
            if (!index.plainOnOldDuplicates || !Sql::isUniqueViolation(q.lastError()) ||
                !q.exec(DatabaseSchema::createPlainIndexStatement(index)))
                return failed(q);
            qWarning("index %s left plain: the file holds duplicate values of %s", qPrintable(index.name),
                     qPrintable(index.columns.join(QStringLiteral(", "))));
        }
        stepDone();
    }
    if (!q.exec(QStringLiteral("PRAGMA application_id = %1").arg(AppConstants::ApplicationId)) ||
        !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(DatabaseSchema::CurrentVersion)))
        return failed(q);
    if (!q.exec(QStringLiteral("COMMIT")))
        return failed(q);
    stepDone();
    return true;
}

void TDM::close()
{
    setOpenServer(std::nullopt);
    ServerStatement::forgetConnection(QLatin1String(ConnectionName));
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
