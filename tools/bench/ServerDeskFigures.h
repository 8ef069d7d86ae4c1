#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class RawServer;

// What a desk does most, measured on the server beside raw libpq (statements prepared once):
// the record picker opened at a family name, one find-bar search and the stock on hand's first
// screen.
namespace ServerDeskFigures {

// Measures one figure: its name, the program's side and raw's (each answering its rows, keyed by
// the number in their first cell), what raw runs, and the aim as a ratio to raw.
using Figure = std::function<void(const QString &name, const std::function<QStringList()> &program,
                                  const std::function<QStringList()> &raw, const QString &rawWhat, double aim)>;

// The program's database is open on the server `raw` talks to, with the big file's data.
void measure(RawServer &raw, int screenRows, const Figure &figure);

} // namespace ServerDeskFigures
