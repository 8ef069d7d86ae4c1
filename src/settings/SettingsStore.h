#pragma once
#include "SettingsRecord.h"

#include <QSqlDatabase>
#include <optional>

// Reads and writes the one row of table Settings on the connection it is given.
// Throws DbError on failure.
class SettingsStore
{
public:
    explicit SettingsStore(const QSqlDatabase &db) : m_db(db) {}

    // The reminder and birthday texts shown until stored texts replace them.
    static QString defaultScheduleText();
    static QString defaultHappyBirthdayText();
    // What the settings screen shows on a database without settings.
    static SettingsRecord defaults();

    // The stored row as it is, if there is one. The SMS password comes back opened; when this
    // machine's key does not open it, it comes back empty with smsPasswordUnreadable set. A password
    // stored in clear by an earlier version is read as it is (the next save seals it).
    std::optional<SettingsRecord> load() const;
    // The stored row over the defaults: empty template texts keep the default texts,
    // the day and the year count are kept within their ranges. *found tells whether a row exists.
    SettingsRecord loadOrDefaults(bool *found = nullptr) const;

    // Replaces the row with `record` (texts trimmed) in one transaction: after it the table holds
    // exactly this row, and on failure the old row stays. A non-empty SMS password is stored
    // sealed; when no key can be had, nothing is stored (DbError with unsealedPasswordMessage).
    // With `loadedStamp` (stamp() taken before the record was loaded), throws ChangedElsewhere and
    // stores nothing when another desk saved the settings since.
    void save(const SettingsRecord &record, const QString &loadedStamp = QString());

    // A digest of what a save replaces: the settings row and the options saved with it.
    QString stamp() const;

    static QString unsealedPasswordMessage();
    // Shown beside the SMS password field when the stored one could not be opened.
    static QString unreadablePasswordHint();

private:
    QSqlDatabase m_db;
};
