#include "InvoiceRecord.h"

#include <cmath>

std::optional<qint64> InvoiceItem::lineTotal() const
{
    if (!std::isfinite(quantity))
        return std::nullopt;
    constexpr double exactLimit = 9007199254740992.0; // 2^53: every whole double below it is exact
    if (quantity == std::floor(quantity) && std::fabs(quantity) < exactLimit) {
        qint64 product = 0;
        if (__builtin_mul_overflow(static_cast<qint64>(quantity), unitPrice, &product))
            return std::nullopt;
        return product;
    }
    // A fractional quantity: the product rounded to the nearest rial, computed in long double so
    // that amounts up to about 10^18 keep every rial.
    const long double product = static_cast<long double>(quantity) * static_cast<long double>(unitPrice);
    const long double rounded = std::round(product);
    if (!(std::fabs(rounded) < 9.2e18L))
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<qint64> InvoiceRecord::itemsTotal() const
{
    qint64 sum = 0;
    for (const InvoiceItem &item : items) {
        const std::optional<qint64> line = item.lineTotal();
        if (!line || __builtin_add_overflow(sum, *line, &sum))
            return std::nullopt;
    }
    return sum;
}
