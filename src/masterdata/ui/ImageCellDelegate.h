#pragma once
#include <QStyledItemDelegate>

// Draws a cell's picture (its decoration) centred and fitted to the cell.
class ImageCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
