#pragma once
#include <QString>

class QAbstractItemView;
class TList;

// What a user does in the invoice editor and the other editors' line grids, done as the screens see it.
namespace InvoiceTyping {
// Chooses the picker's row holding `code` in any column and presses "select"; fails the test when
// the picker is missing or has no such row.
void pick(TList *list, const QString &code);
// Types into a cell as a user commits it, through the grid's model, adding rows up to `row` first
// as Enter past the last cell does. False when the grid refused the value.
bool commit(QAbstractItemView *grid, int row, int column, const QString &text);
// What a cell shows (amounts grouped).
QString shown(const QAbstractItemView *grid, int row, int column);
} // namespace InvoiceTyping
