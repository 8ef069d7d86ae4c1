#pragma once
#include <QTableView>

// An editable grid in which Enter moves on to the next cell (the subclass says which one) instead of
// starting or ending an edit. Only Enter moves on: a cell editor closed because the user clicked
// elsewhere leaves the current cell alone.
class EnterMovingTable : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    // Makes the next cell current (and may append a row for it).
    virtual void moveNext() = 0;

    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool m_moveWhenClosed = false; // Enter was pressed in a cell being typed
};
