#pragma once
#include "BenchTable.h"

#include <QString>

struct BenchSizes;

// The start and backup figures: opening the big file against an empty one, the backup and the
// restore's check as their screens run them, and a start on a file of the oldest schema with its
// upgrade. `work` is the program folder of the big file the other figures run on.
namespace StartFigures {

// 5. The program's database opened on the big file and on an empty one; left closed.
void startUp(BenchTable &table, const BenchSizes &sizes, const QString &work, const QString &empty, int reps);
// 6. The backup of the open big file beside a plain copy; with `withRestore` also 7, the restore's
// check of that backup.
void backup(BenchTable &table, const BenchSizes &sizes, const QString &work, const QString &workFile, bool withRestore,
            int reps);
// 15. The program started on a copy of the big file (program folder `full`) turned into the
// oldest schema, in a folder below `root`; the program's database closed before.
void oldestSchemaStart(BenchTable &table, const BenchSizes &sizes, const QString &full, const QString &root, int reps);

} // namespace StartFigures
