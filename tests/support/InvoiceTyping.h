#pragma once
#include <QString>

class InvoiceEntryGrid;
class TList;

// What a user does in the invoice editor, done as the screens see it.
namespace InvoiceTyping {
// Chooses the picker's row holding `code` in any column and presses "select"; fails the test when
// the picker is missing or has no such row.
void pick(TList *list, const QString &code);
// Types into a cell as a user commits it, appending rows up to `row` first.
void commit(InvoiceEntryGrid *grid, int row, int column, const QString &text);
} // namespace InvoiceTyping
