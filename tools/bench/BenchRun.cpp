/*
 * Helpers that every benchmark figure uses: medians and millisecond timing, paired timing of the
 * program side and the raw side, comparing two screenfuls by a key per row, progress lines on
 * stderr, and preparing program folders that hold a copied database. workingCopy finds both
 * database paths through databaseFileOf, which sets the AppFolders base and then clears it, so any
 * base set before the call is cleared.
 */
#include "BenchRun.h"
#include "RawSide.h"

#include "data/AppFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace BenchRun {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    // An even count averages the two middle values, so {1, 3, 5, 7} gives (3 + 5) / 2 = 4. An
    // empty list gives 0.
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

std::pair<Timing, Timing> measurePair(int reps, const std::function<void(int)> &program, const std::function<void(int)> &raw)
{
    // The -1 calls warm each side once, untimed. After that each turn times the program and then
    // raw with the same index i.
    program(-1);
    raw(-1);
    QList<double> p, r;
    for (int i = 0; i < reps; ++i) {
        p << timeMs([&] { program(i); });
        r << timeMs([&] { raw(i); });
    }
    return {Timing::of(p), Timing::of(r)};
}

bool sameKeys(const QStringList &a, const QStringList &b, qint64 (*key)(const QString &row))
{
    // A size mismatch fails at once. An empty pair also fails, so a side that returned nothing
    // cannot pass as matching.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (key(a.at(i)) != key(b.at(i)))
            return false;
    return true;
}

void say(const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }

QString databaseFileOf(const QString &programFolder)
{
    // The base is set only long enough to read the path, then cleared.
    AppFolders::setBase(programFolder);
    const QString file = AppFolders::DatabaseFile();
    AppFolders::clearBase();
    return file;
}

QString workingCopy(const QString &from, const QString &to)
{
    // Anything already in the target folder is removed first, so each run starts from an exact
    // copy of the source database.
    QDir(to).removeRecursively();
    const QString target = databaseFileOf(to);
    QDir().mkpath(QFileInfo(target).absolutePath());
    RawSide::copyWithSync(databaseFileOf(from), target);
    return to;
}

void checkOpen(const QString &error)
{
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

} // namespace BenchRun
