#pragma once
#include <QSqlDatabase>
#include <QString>

// The data module: owns the one connection to the database file.
// Screens and stores reach the data through TDM::db().
class TDM
{
public:
    static TDM &instance();

    // Prepares the folders, creates the database when its file is missing and opens the connection.
    // On failure answers false and lastError() holds a Persian message.
    bool open();
    void close();
    bool isOpen() const;
    QSqlDatabase db() const;
    QString lastError() const { return m_lastError; }

    // Creates a new database with the twelve empty tables at `file`. The file appears only
    // when every table was created; a failure leaves no file behind. Sets Shared::NewDatabaseCreated.
    static bool CreateDatabase(const QString &file, QString *error = nullptr);

    // True when `file` is a database of this program: it opens, passes SQLite's integrity check,
    // carries this program's mark (or none, for files made before the mark) and holds the twelve tables.
    static bool IsProgramDatabase(const QString &file, QString *error = nullptr);

    // Durable settings of every connection to our file: write-ahead log, full sync, busy timeout.
    static bool configureConnection(QSqlDatabase &db);

    static constexpr const char *ConnectionName = "vxMain";

private:
    TDM() = default;
    bool migrate(QSqlDatabase &db);
    QString m_lastError;
};
