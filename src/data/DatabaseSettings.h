#pragma once
#include <QString>
#include <optional>

// Where the program's data lives: the SQLite file in the program's data folder (the default, with
// nothing to set up) or a PostgreSQL server shared by several desks. Kept in the INI file
// "Database.ini" in the program folder, section [Database]:
//   Engine=sqlite|postgresql  Host=  Port=5432  Name=  User=  Password=vx1:...
// The password is sealed with the program's secret key (SecretBox, SecretKeyStore), as the SMS
// panel password is: the file never holds it in the clear.
class DatabaseSettings
{
public:
    enum class Engine { Sqlite, PostgreSql };

    Engine engine = Engine::Sqlite;
    QString host;
    int port = DefaultPort;
    QString database;
    QString user;
    QString password; // in the clear in memory only
    // Set by load() when the file holds a sealed password this machine's key does not open (the
    // file was copied from another machine): the password must be typed again.
    bool passwordUnreadable = false;

    static constexpr int DefaultPort = 5432;

    bool isServer() const { return engine == Engine::PostgreSql; }
    // The server settings lack a host, a database name or a user (a password may be empty: the
    // server may trust the desk).
    bool isIncomplete() const;

    // The settings in `file`; a missing file, or one without the section, gives the SQLite default.
    // An engine name it does not know also reads as SQLite, with the rest kept.
    static DatabaseSettings load(const QString &file);
    // Writes the settings into `file`, keeping its other sections; the password sealed. False with
    // *why in Persian when the key to seal it could not be had or the file not written.
    bool save(const QString &file, QString *why = nullptr) const;

    // Database.ini in the program folder (AppFolders::AppFolder()).
    static QString iniPath();
    // What TDM opens: the settings set with setCurrent, else those of iniPath() read now.
    static DatabaseSettings current();
    static void setCurrent(const std::optional<DatabaseSettings> &settings);

    static QString engineName(Engine engine);
    static QString unsealedPasswordMessage();
};
