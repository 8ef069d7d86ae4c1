#pragma once
#include <QObject>

class QTableView;

// Widens one column of a grid so that its columns fill a wide grid instead of leaving an empty band
// beside them; on a narrow grid the column keeps its own width and the grid scrolls as before.
class FillingColumn : public QObject
{
    Q_OBJECT
public:
    // `column` is widened, never below `baseWidth`. The filler belongs to the grid.
    static FillingColumn *install(QTableView *grid, int column, int baseWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FillingColumn(QTableView *grid, int column, int baseWidth);
    void fill();

    QTableView *m_grid;
    int m_column;
    int m_baseWidth;
};
