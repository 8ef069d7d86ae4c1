#include "InvoiceTyping.h"
#include "masterdata/ui/TList.h"
#include "sales/ui/InvoiceEntryGrid.h"

#include <QtTest>

namespace InvoiceTyping {

void pick(TList *list, const QString &code)
{
    QVERIFY2(list && list->isVisible(), "no picker open");
    for (int r = 0; r < list->model()->rowCount(); ++r)
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (list->cellText(r, c) == code) {
                list->sgList->setCurrentIndex(list->model()->index(r, c));
                list->selectClick();
                return;
            }
    QFAIL(qPrintable(QStringLiteral("no row %1 in the picker").arg(code)));
}

void commit(InvoiceEntryGrid *grid, int row, int column, const QString &text)
{
    while (grid->rowCount() <= row)
        grid->appendEmptyRow();
    grid->item(row, column)->setText(text);
}

} // namespace InvoiceTyping
