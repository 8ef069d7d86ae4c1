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

    // The stored row as it is, if there is one.
    std::optional<SettingsRecord> load() const;
    // The stored row over the defaults: empty template texts keep the default texts,
    // the day and the year count are kept within their ranges. *found tells whether a row exists.
    SettingsRecord loadOrDefaults(bool *found = nullptr) const;

    // Replaces the row with `record` (texts trimmed) in one transaction: after it the table holds
    // exactly this row, and on failure the old row stays.
    void save(const SettingsRecord &record);

private:
    QSqlDatabase m_db;
};
