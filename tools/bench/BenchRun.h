#pragma once
#include "BenchTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// What the figures of the benchmark share: a screenful's size, the timing of both sides, the
// progress lines and the program folders the figures open.
namespace BenchRun {

// Rows of one screenful of a list.
constexpr int ScreenRows = 40;

double median(QList<double> samples);
double timeMs(const std::function<void()> &f);
// Both sides warmed once the same way, then measured in turns; each side's runs.
std::pair<Timing, Timing> measurePair(int reps, const std::function<void(int)> &program, const std::function<void(int)> &raw);
// Whether two screenfuls list the same rows (customers, invoices, installments) in the same order,
// each row known by the number `key` reads from it; two empty ones do not count as the same.
bool sameKeys(const QStringList &a, const QStringList &b, qint64 (*key)(const QString &row));
// A line on stderr: what the run measures now.
void say(const QString &line);

QString databaseFileOf(const QString &programFolder);
// A fresh program folder holding a copy of another's database: the measured saves change it.
QString workingCopy(const QString &from, const QString &to);
// Stops the run when the program could not open a database (`error` as ProgramSide::openDatabase answers it).
void checkOpen(const QString &error);

} // namespace BenchRun
