#pragma once
#include <QList>
#include <QString>

class QAbstractItemModel;
class QLabel;
class QTableView;
class QWidget;
class TvxButton;

// Shared pieces of the master-data screens: list grids, tool buttons, field captions.
class MasterGrid
{
public:
    // A read-only list grid over `model`: whole-row selection, fixed row heights, the given column
    // widths (0 hides a column), the common look. headerHeight 0 keeps the default.
    static void setup(QTableView *grid, QAbstractItemModel *model, const QList<int> &widths, int rowHeight,
                      int headerHeight = 0);
    // The row of the current cell, or -1.
    static int currentRow(const QTableView *grid);
    static void selectRow(QTableView *grid, int row);

    // A tool button of a screen.
    static TvxButton *button(QWidget *parent, const char *objectName, const QString &caption);
    // The caption of a field.
    static QLabel *caption(QWidget *parent, const QString &text);
};
