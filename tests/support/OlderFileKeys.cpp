/*
 * For each index marked plainOnOldDuplicates, drops it and recreates it in plain form; the create
 * runs only when the drop succeeded, and either failure ends the test program through qFatal.
 */
#include "OlderFileKeys.h"
#include "data/DatabaseSchema.h"
#include <QSqlError>
#include <QSqlQuery>

void OlderFileKeys::makePlain(const QSqlDatabase &db)
{
    for (const DatabaseSchema::Index &index : DatabaseSchema::indexes()) {
        if (!index.plainOnOldDuplicates)
            continue;
        // Run as they are: a server prepares no schema change.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("DROP INDEX ") + index.name) || !q.exec(DatabaseSchema::createPlainIndexStatement(index)))
            qFatal("index %s not made plain: %s", qPrintable(index.name), qPrintable(q.lastError().text()));
    }
}
