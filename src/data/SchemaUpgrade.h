#pragma once
#include "DatabaseBackup.h"

#include <QString>
#include <functional>

// Brings a database file of an older schema up to the current one on a connection of its own, so
// that it can run on a worker while a window shows its progress. A second start of the program
// that finds the file being upgraded by the first waits for it instead of failing.
class SchemaUpgrade
{
public:
    // Whether `file` exists and holds an older schema version this program knows.
    static bool needed(const QString &file);
    // Upgrades `file`. While another connection holds the file's write lock, tells `waiting` (once
    // per wait of the busy timeout) and tries again, until `cancelled` answers true. On failure
    // answers false with *why in Persian.
    static bool run(const QString &file, const DatabaseBackup::Progress &progress, const std::function<void()> &waiting,
                    const DatabaseBackup::Cancelled &cancelled, QString *why);
};
