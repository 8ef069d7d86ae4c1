/*
 * Reads and writes the [Database] section of an INI file, sealing the password with the machine's
 * secret key on save and opening it on load. current() returns the in-memory settings set with
 * setCurrent, and otherwise reads the file again on every call.
 */
#include "DatabaseSettings.h"
#include "AppFolders.h"
#include "PrivateFile.h"
#include "SecretBox.h"
#include "SecretKeyStore.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const QString kSection = QStringLiteral("Database");

// A function-local static, made on first use and empty until setCurrent gives it a value;
// setCurrent with nullopt sends current() back to the file.
std::optional<DatabaseSettings> &overridden()
{
    static std::optional<DatabaseSettings> settings;
    return settings;
}
} // namespace

QString DatabaseSettings::engineName(Engine engine)
{
    return engine == Engine::PostgreSql ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

QString DatabaseSettings::unsealedPasswordMessage()
{
    return QStringLiteral("کلید رمزگذاری رمز عبور سرور پایگاه داده ساخته یا خوانده نشد و تنظیمات ذخیره نشد.");
}

bool DatabaseSettings::isIncomplete() const
{
    return host.trimmed().isEmpty() || database.trimmed().isEmpty() || user.trimmed().isEmpty();
}

DatabaseSettings DatabaseSettings::load(const QString &file)
{
    DatabaseSettings s;
    if (!QFileInfo::exists(file))
        return s;
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(kSection);
    // Only a trimmed, lowercased value of "postgresql" selects the server, so "PostgreSQL " counts
    // too; any other word leaves the SQLite default and the other keys are still read.
    if (ini.value(QStringLiteral("Engine")).toString().trimmed().toLower() == engineName(Engine::PostgreSql))
        s.engine = Engine::PostgreSql;
    s.host = ini.value(QStringLiteral("Host")).toString().trimmed();
    bool ok = false;
    // The port is taken only when it parses as an integer from 1 to 65535; for example "70000",
    // "0" or "abc" leaves DefaultPort, 5432.
    const int port = ini.value(QStringLiteral("Port")).toInt(&ok);
    if (ok && port > 0 && port < 65536)
        s.port = port;
    s.database = ini.value(QStringLiteral("Name")).toString().trimmed();
    s.user = ini.value(QStringLiteral("User")).toString().trimmed();
    const QString stored = ini.value(QStringLiteral("Password")).toString();
    if (!stored.isEmpty()) {
        // Only a sealed password is ever written; anything else was typed into the file by hand
        // and is not taken, so that no password is ever kept in the clear by mistake.
        const std::optional<QString> plain =
            SecretBox::isSealed(stored) ? SecretBox::open(stored, SecretKeyStore::key(false)) : std::nullopt;
        // A password that cannot be opened leaves password empty and only sets passwordUnreadable;
        // host, port, name and user still load.
        if (plain)
            s.password = *plain;
        else
            s.passwordUnreadable = true;
    }
    return s;
}

bool DatabaseSettings::save(const QString &file, QString *why) const
{
    QString sealed;
    // An empty password skips sealing and is written as an empty Password value, which replaces
    // any sealed one already in the file.
    if (!password.isEmpty()) {
        const QByteArray key = SecretKeyStore::key(true);
        // An empty key counts as a failure without trying to seal, and so does an empty result
        // from seal; in both cases the file is not touched.
        sealed = key.isEmpty() ? QString() : SecretBox::seal(password, key);
        if (sealed.isEmpty()) {
            if (why)
                *why = unsealedPasswordMessage();
            return false;
        }
    }
    {
        // The QSettings lives in its own scope, so it is gone before PrivateFile::restrict is
        // applied to the file.
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup(kSection);
        ini.setValue(QStringLiteral("Engine"), engineName(engine));
        ini.setValue(QStringLiteral("Host"), host.trimmed());
        ini.setValue(QStringLiteral("Port"), port);
        ini.setValue(QStringLiteral("Name"), database.trimmed());
        ini.setValue(QStringLiteral("User"), user.trimmed());
        ini.setValue(QStringLiteral("Password"), sealed);
        ini.endGroup();
        // sync writes the values now, so that status() reports a failed write before success is
        // returned.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            if (why)
                *why = QStringLiteral("تنظیمات پایگاه داده در فایل %1 نوشته نشد.").arg(file);
            return false;
        }
    }
    PrivateFile::restrict(file);
    return true;
}

// The folder path is joined as it is, with no separator added between it and the file name.
QString DatabaseSettings::iniPath() { return AppFolders::AppFolder() + QStringLiteral("Database.ini"); }

DatabaseSettings DatabaseSettings::current()
{
    // The override wins whenever one is set, even one holding only defaults.
    if (overridden())
        return *overridden();
    return load(iniPath());
}

void DatabaseSettings::setCurrent(const std::optional<DatabaseSettings> &settings) { overridden() = settings; }
