#include "common/ui/EnterMovingTable.h"

#include <QKeyEvent>

void EnterMovingTable::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // In a cell being typed the key comes here after the editor; the editor is then committed and
        // closed by a queued call, and the move waits for it, so the typed text stays in its own cell.
        if (state() == QAbstractItemView::EditingState)
            m_moveWhenClosed = true;
        else
            moveNext();
        return;
    }
    QTableView::keyPressEvent(event);
}

void EnterMovingTable::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    if (m_moveWhenClosed) {
        m_moveWhenClosed = false;
        moveNext();
    }
}
