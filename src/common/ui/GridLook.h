#pragma once
class QWidget;
class QAbstractItemView;

// The common look of every grid (table view) of a screen or dialog.
// Editable grids have light headings; data-bound (read-only) grids dark blue ones.
void ApplyGridLook(QWidget *screen);
void ApplyGridLookTo(QAbstractItemView *grid, bool editable);
