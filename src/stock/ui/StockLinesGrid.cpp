#include "StockLinesGrid.h"
#include "stock/StockDocumentStore.h"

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

std::optional<QList<StockLine>> StockLinesGrid::lines(QString *message, int *badRow) const
{
    QList<StockLine> out;
    for (int row = 0; row < rowCount(); ++row) {
        const std::optional<qint64> qty = StockDocumentStore::parseQuantity(text(row, ColQuantity), row, message);
        if (!qty) {
            if (badRow)
                *badRow = row;
            return std::nullopt;
        }
        out.append({text(row, ColArticle), text(row, ColSerial), text(row, ColComment), *qty});
    }
    return out;
}

void StockLinesGrid::load(const QList<StockLine> &lines, const std::function<QString(const QString &)> &scaleOf)
{
    setRowCount(0);
    for (const StockLine &line : lines) {
        const int row = appendEmptyRow();
        setText(row, ColArticle, line.articleCode);
        setText(row, ColSerial, line.serial);
        setText(row, ColComment, line.comment);
        setText(row, ColQuantity, QString::number(line.quantity));
        setText(row, ColScale, scaleOf ? scaleOf(line.articleCode) : QString());
    }
    if (rowCount() == 0)
        appendEmptyRow();
}
