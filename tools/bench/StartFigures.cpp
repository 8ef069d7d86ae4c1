/*
 * Measures four things: start-up, backup, the restore check, and a start that upgrades a file of
 * the oldest schema. Each is set beside a raw baseline or a fixed limit, and the results are added
 * as rows and notes of the BenchTable. measurePair is handed the rep count and two steps and gives
 * back two Timing values; the last field of each row is its pass test. Failures are gathered in
 * local strings or flags and reported once, as a note at the end of each figure.
 */
#include "StartFigures.h"
#include "BenchRun.h"
#include "ProgramSide.h"
#include "RawSide.h"
#include "SeededDatabase.h"

#include "data/DatabaseBackup.h"
#include "data/DatabaseSchema.h"
#include "data/TDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <algorithm>

namespace StartFigures {

using BenchRun::checkOpen;
using BenchRun::databaseFileOf;
using BenchRun::measurePair;
using BenchRun::say;
using BenchRun::workingCopy;

namespace {

// The copy turned into a file of the oldest schema as the first version made it: the later tables,
// the search indexes and every index gone, version 1 marked. The rows of the first version's tables stay.
QString oldestSchemaCopy(const QString &from, const QString &to)
{
    // Every change below is made on the copy at `to`, not on `from`.
    workingCopy(from, to);
    const QString name = QStringLiteral("bench-oldest");
    // ok is chained with &&, so once a statement fails the later ones are skipped and the copy
    // counts as failed.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFileOf(to));
        ok = db.open();
        QSqlQuery q(db);
        for (const DatabaseSchema::Index &i : DatabaseSchema::indexes())
            ok = ok && q.exec(QStringLiteral("DROP INDEX IF EXISTS ") + i.name);
        // Only tables newer than the first version are dropped, and their rows go with them.
        for (const DatabaseSchema::Table &t : DatabaseSchema::tables())
            if (t.firstVersion > DatabaseSchema::FirstVersion)
                ok = ok && q.exec(QStringLiteral("DROP TABLE IF EXISTS ") + t.name);
        // The search indexes came later too (FTS5 drops its own shadow tables with them).
        for (const DatabaseSchema::SearchTable &t : DatabaseSchema::searchTables())
            ok = ok && q.exec(QStringLiteral("DROP TABLE IF EXISTS ") + t.name);
        // Version 1 makes the program take the file as old and upgrade it. The truncating
        // checkpoint moves any write-ahead log into the main file before the connection closes.
        ok = ok && q.exec(QStringLiteral("PRAGMA user_version = 1")) && q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok ? to : QString();
}

} // namespace

void startUp(BenchTable &table, const BenchSizes &sizes, const QString &work, const QString &empty, int reps)
{
    const QString sizeText = QLocale::c().toString(sizes.customers);
    say(QStringLiteral("start-up ..."));
    auto [big, none] = measurePair(
        reps, [&](int) { checkOpen(ProgramSide::openDatabase(work)); ProgramSide::closeDatabase(); },
        [&](int) { checkOpen(ProgramSide::openDatabase(empty)); ProgramSide::closeDatabase(); });
    table.add({QStringLiteral("5. Start-up: TDM::open on the %1-customer file").arg(sizeText), big, none,
               QStringLiteral("TDM::open, empty file"), QStringLiteral("≤ 2x the empty file"), big.worst <= 2 * none});
}

void backup(BenchTable &table, const BenchSizes &sizes, const QString &work, const QString &workFile, bool withRestore,
            int reps)
{
    const QString sizeText = QLocale::c().toString(sizes.customers);
    say(QStringLiteral("backup ..."));
    const QString folder = QDir(work).filePath(QStringLiteral("backup"));
    QDir().mkpath(folder);
    const QString plainCopy = QDir(folder).filePath(QStringLiteral("plain-copy.db"));
    // Each run, program side and raw side alike, first checkpoints and truncates the log of the
    // program's open database, so both copy a file with no pending log.
    auto settle = [] { QSqlQuery(TDM::instance().db()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); };
    const QString backupFile = DatabaseBackup::BackupFile(folder);
    QList<double> stalls, checkStalls;
    QString failure;
    const int backupReps = reps;
    auto [p, r] = measurePair(
        backupReps,
        [&](int i) {
            settle();
            const ProgramSide::TaskTiming t = ProgramSide::backup(folder);
            if (!t.ok)
                failure = QStringLiteral("backup: ") + t.error;
            // Runs with a negative index still back up but add no stall, so the stall row holds
            // only the non-negative runs.
            if (i >= 0)
                stalls << t.longestStallMs;
        },
        [&](int) {
            settle();
            RawSide::copyWithSync(workFile, plainCopy);
        });
    // Whole megabytes by integer division: a 1,572,864,000-byte file shows as 1500 MB, and
    // anything under 1 MiB shows as 0.
    const qint64 megabytes = QFileInfo(workFile).size() / (1024 * 1024);
    table.add({QStringLiteral("6. Backup as the settings screen runs it (%1-customer file, %2 MB)").arg(sizeText).arg(megabytes),
               p, r, QStringLiteral("file copy + fsync"), QStringLiteral("≤ 2x raw"), failure.isEmpty() && p.worst <= 2 * r});
    table.add({QStringLiteral("6. Backup: longest stall of the window's thread"), Timing::of(stalls), std::nullopt, QString(),
               QStringLiteral("≤ 100 ms"), Timing::of(stalls).worst <= 100});
    // Only the baseline's plain copy is removed; the backup in `folder` stays for the restore
    // check below.
    QFile::remove(plainCopy);

    if (withRestore) {
        // The check reads the backup written by the runs above. Reading that file once is its
        // baseline, and the row carries no pass test.
        auto [c, read] = measurePair(
            backupReps,
            [&](int i) {
                const ProgramSide::TaskTiming t = ProgramSide::restoreCheck(backupFile);
                if (!t.ok)
                    failure = QStringLiteral("restore check: ") + t.error;
                if (i >= 0)
                    checkStalls << t.longestStallMs;
            },
            [&](int) { RawSide::readOnce(backupFile); });
        table.add({QStringLiteral("7. Restore: the backup copied and checked (digest, integrity, schema), %1 MB").arg(megabytes), c,
                   read, QStringLiteral("reading the file once"), QStringLiteral("— (runs on a worker, with progress)"), std::nullopt});
        table.add({QStringLiteral("7. Restore check: longest stall of the window's thread"), Timing::of(checkStalls),
                   std::nullopt, QString(), QStringLiteral("≤ 100 ms"), Timing::of(checkStalls).worst <= 100});
    }
    // failure keeps only the last failing message, so one note stands for every failure in both
    // figures.
    if (!failure.isEmpty())
        table.note(QStringLiteral("Check: %1.").arg(failure));
    else
        table.note(QStringLiteral("Backup and restore: every backup succeeded, and the restore's checks found each one sound."));
}

void oldestSchemaStart(BenchTable &table, const BenchSizes &sizes, const QString &full, const QString &root, int reps)
{
    const QString sizeText = QLocale::c().toString(sizes.customers);
    say(QStringLiteral("start on the oldest schema ..."));
    const QString oldest = QDir(root).filePath(QStringLiteral("oldest"));
    QList<double> firstWindow, ready, stalls;
    bool ok = true;
    // The copy is rebuilt on every run because each start upgrades it. The loop ends at the first
    // run that fails.
    for (int i = 0; i < reps && ok; ++i) {
        if (oldestSchemaCopy(full, oldest).isEmpty()) {
            ok = false;
            break;
        }
        const ProgramSide::UpgradeStart u = ProgramSide::startOnOldFile(oldest);
        // A negative first-window time counts as a failure even when the start reports ok.
        ok = u.ok && u.firstWindowMs >= 0;
        if (!u.error.isEmpty())
            table.note(QStringLiteral("Check: the start on the oldest schema said \"%1\".").arg(u.error));
        // A failing start's numbers are still recorded, so the rows below include that run.
        firstWindow << u.firstWindowMs;
        ready << u.readyMs;
        stalls << u.longestStallMs;
    }
    QDir(oldest).removeRecursively();
    // Rows are added only when at least one run got past building the copy. stalls grows with
    // firstWindow, so both maxima exist.
    if (!firstWindow.isEmpty()) {
        const double worstWindow = *std::max_element(firstWindow.cbegin(), firstWindow.cend());
        const double worstStall = *std::max_element(stalls.cbegin(), stalls.cend());
        table.add({QStringLiteral("15. Start on the oldest schema (%1 customers): the upgrade's window shown, worst %2")
                       .arg(sizeText, BenchTable::ms(worstWindow)),
                   Timing::of(firstWindow), std::nullopt, QString(), QStringLiteral("≤ 500 ms (worst run)"), worstWindow <= 500});
        table.add({QStringLiteral("15. Start on the oldest schema: upgraded on its worker, the login's open done"), Timing::of(ready),
                   std::nullopt, QString(), QStringLiteral("— (progress shown meanwhile)"), std::nullopt});
        table.add({QStringLiteral("15. Start on the oldest schema: longest stall of the window's thread, worst %1")
                       .arg(BenchTable::ms(worstStall)),
                   Timing::of(stalls), std::nullopt, QString(), QStringLiteral("≤ 50 ms (worst run)"), worstStall <= 50});
    }
    if (!ok)
        table.note(QStringLiteral("Check: a start on the oldest schema did not end with the file upgraded and open."));
}

} // namespace StartFigures
