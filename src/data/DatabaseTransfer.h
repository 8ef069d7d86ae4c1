#pragma once
#include "DatabaseCopy.h"
#include "DatabaseSettings.h"

#include <QString>

// Moving a shop's data between its SQLite file and a PostgreSQL server, each step on connections
// of its own so that it runs on a worker thread: the file into an empty server database, the
// server into a new file of the program's own format (what its backups are made from), and a
// checked file over the server's data (its restore).
class DatabaseTransfer
{
public:
    // Copies the program's file into the server's database, which must hold no table at all.
    static DatabaseCopy::Outcome moveFileToServer(const QString &file, const DatabaseSettings &server,
                                                  DatabaseCopy::Comparison *checked, QString *why,
                                                  const DatabaseCopy::Progress &progress = {},
                                                  const DatabaseCopy::Cancelled &cancelled = {});

    // Writes the server's data into a new file `file` of the program's own format: the current
    // schema, the program's mark and version. On failure no file is left.
    static bool snapshotServer(const DatabaseSettings &server, const QString &file, QString *why,
                               const DatabaseCopy::Progress &progress = {}, const DatabaseCopy::Cancelled &cancelled = {});

    // Replaces the server's data by the rows of the program's file `file` (of the current schema,
    // already checked), in one transaction: on failure the server keeps its data.
    static bool replaceServerData(const QString &file, const DatabaseSettings &server, QString *why,
                                  const DatabaseCopy::Progress &progress = {},
                                  const DatabaseCopy::Cancelled &cancelled = {});

    // Makes an empty database file of the current schema at `file` (which must not exist).
    static bool createEmptyFile(const QString &file, QString *why);
};
