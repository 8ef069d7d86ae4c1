/*
 * Maps each stock kind to the STOK_DOC_Type code stored in Stocks, to its display name and to the
 * sign its quantities get when written. kindOfType reverses typeOf by trying each kind in turn.
 */
#include "StockDocument.h"

QString StockDocument::typeOf(StockKind kind)
{
    switch (kind) {
    case StockKind::Opening: return QStringLiteral("FIRST");
    case StockKind::Purchase: return QStringLiteral("BUY");
    case StockKind::Return: return QStringLiteral("BACK");
    case StockKind::Delivery: return QStringLiteral("DELIVERY");
    }
    return QString();
}

std::optional<StockKind> StockDocument::kindOfType(const QString &type)
{
    // The stored type is trimmed, so a padded value such as "BUY  " still maps to Purchase.
    for (StockKind k : {StockKind::Opening, StockKind::Purchase, StockKind::Return, StockKind::Delivery})
        if (typeOf(k) == type.trimmed())
            return k;
    return std::nullopt;
}

std::optional<StockKind> StockDocument::kindOfEditor(int stockDocKind)
{
    switch (stockDocKind) {
    case 0: return StockKind::Opening;
    case 1: return StockKind::Purchase;
    case 2: return StockKind::Return;
    // Delivery has no editor index; every value other than 0, 1 or 2 gives nullopt.
    default: return std::nullopt;
    }
}

QString StockDocument::displayName(const QString &type)
{
    const std::optional<StockKind> kind = kindOfType(type);
    // A type that no kind writes is shown as stored, trimmed.
    if (!kind)
        return type.trimmed();
    switch (*kind) {
    case StockKind::Opening: return QStringLiteral("موجودی اول دوره");
    case StockKind::Purchase: return QStringLiteral("خرید");
    case StockKind::Return: return QStringLiteral("برگشت از خرید");
    case StockKind::Delivery: return QStringLiteral("تحویل به مشتری");
    }
    return QString();
}

int StockDocument::sign(StockKind kind)
{
    // Return and Delivery give -1.
    return kind == StockKind::Opening || kind == StockKind::Purchase ? 1 : -1;
}
