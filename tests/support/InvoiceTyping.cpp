/*
 * Test helpers that pick a code in a picker, write a cell through a grid's model, and read the
 * text a cell displays.
 */
#include "InvoiceTyping.h"
#include "masterdata/ui/TList.h"

#include <QTableView>
#include <QtTest>

namespace InvoiceTyping {

void pick(TList *list, const QString &code)
{
    QVERIFY2(list && list->isVisible(), "no picker open");
    // Scans the rows, then the columns within each row; the first exact match is selected.
    for (int r = 0; r < list->model()->rowCount(); ++r)
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (list->cellText(r, c) == code) {
                list->sgList->setCurrentIndex(list->model()->index(r, c));
                list->selectClick();
                return;
            }
    QFAIL(qPrintable(QStringLiteral("no row %1 in the picker").arg(code)));
}

bool commit(QAbstractItemView *grid, int row, int column, const QString &text)
{
    QAbstractItemModel *model = grid->model();
    // Appends one row at a time until `row` exists; returns false as soon as the model refuses a
    // row.
    while (model->rowCount() <= row)
        if (!model->insertRows(model->rowCount(), 1))
            return false;
    return model->setData(model->index(row, column), text, Qt::EditRole);
}

QString shown(const QAbstractItemView *grid, int row, int column)
{
    return grid->model()->index(row, column).data(Qt::DisplayRole).toString();
}

} // namespace InvoiceTyping
