/*
 * Keeps stock lines only as cell text in an InvoiceEntryGrid with the stock columns; nothing here
 * is tied to a draft. lines() reads every row back into StockDraftLine values, and load() replaces
 * all rows from a list through show().
 */
#include "StockLinesGrid.h"

#include <QHeaderView>

StockLinesGrid::StockLinesGrid(QWidget *parent)
    : InvoiceEntryGrid({{QStringLiteral("ردیف"), 60, false, false},
                        {QStringLiteral("کد کالا"), 120, true, false},
                        {QStringLiteral("سریال کالا"), 150, true, false},
                        {QStringLiteral("شرح کالا"), 250, true, false},
                        {QStringLiteral("تعداد"), 80, true, true},
                        {QStringLiteral("واحد"), 120, false, false}},
                       true, true, parent)
{
    verticalHeader()->setDefaultSectionSize(25);
    horizontalHeader()->setFixedHeight(28);
}

QList<StockDraftLine> StockLinesGrid::lines() const
{
    QList<StockDraftLine> out;
    // Every row is read, empty ones included. Quantities are taken as typed, without checks.
    for (int row = 0; row < rowCount(); ++row)
        out.append({text(row, ColArticle), text(row, ColSerial), text(row, ColComment), text(row, ColQuantity), text(row, ColScale)});
    return out;
}

void StockLinesGrid::load(const QList<StockDraftLine> &lines)
{
    // Clearing first makes load a replacement rather than an append.
    setRowCount(0);
    for (const StockDraftLine &line : lines)
        show(appendEmptyRow(), line);
    // An empty list still leaves one row to type into.
    if (rowCount() == 0)
        appendEmptyRow();
}

void StockLinesGrid::show(int row, const StockDraftLine &line)
{
    // ColRow is not written here.
    setText(row, ColArticle, line.articleCode);
    setText(row, ColSerial, line.serial);
    setText(row, ColComment, line.comment);
    setText(row, ColQuantity, line.quantity);
    setText(row, ColScale, line.scale);
}
