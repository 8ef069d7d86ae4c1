#include "OlderFileKeys.h"
#include "data/DatabaseSchema.h"
#include "data/Sql.h"

void OlderFileKeys::makePlain(const QSqlDatabase &db)
{
    for (const DatabaseSchema::Index &index : DatabaseSchema::indexes()) {
        if (!index.plainOnOldDuplicates)
            continue;
        Sql::run(db, QStringLiteral("DROP INDEX ") + index.name);
        Sql::run(db, DatabaseSchema::createPlainIndexStatement(index));
    }
}
