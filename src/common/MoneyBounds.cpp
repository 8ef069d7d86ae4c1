/*
 * Holds the bound checks, the overflow-checked arithmetic and the Persian messages for amounts,
 * installment counts and text lengths. add and multiply use the compiler's overflow builtins and
 * return nullopt instead of a wrapped value, and Sum carries the same check across a chain of
 * additions.
 */
#include "MoneyBounds.h"

#include <algorithm>

namespace MoneyBounds {

bool isAmount(qint64 value) { return value >= 0 && value <= kMaxAmount; }

int installmentLimit(int chosen)
{
    // installmentLimit(0) gives 120, installmentLimit(200) gives 200 and installmentLimit(500)
    // gives 360.
    if (chosen <= 0)
        return kMaxInstallments;
    return std::min(chosen, kInstallmentCeiling);
}

// The limit goes through installmentLimit, so a limit of 0 means the default 120, not zero
// installments.
bool isInstallmentCount(qint64 count, int limit) { return count >= 0 && count <= installmentLimit(limit); }

std::optional<qint64> add(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return std::nullopt;
    return r;
}

std::optional<qint64> multiply(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return std::nullopt;
    return r;
}

Sum &Sum::operator+=(qint64 value)
{
    // The wrapped result the builtin leaves behind is never kept.
    qint64 r = 0;
    // Once m_ok is false nothing more is added, so a later negative amount cannot bring an
    // overflowed sum back into range.
    if (m_ok && !__builtin_add_overflow(m_value, value, &r))
        m_value = r;
    else
        m_ok = false;
    return *this;
}

Sum &Sum::operator+=(const std::optional<qint64> &value)
{
    if (value)
        return *this += *value;
    m_ok = false;
    return *this;
}

QString amountMessage(const QString &what)
{
    return QStringLiteral("%1 نمی تواند منفی یا بیش از 1,000,000,000,000,000 ریال باشد. لطفاً اصلاح نمایید.").arg(what);
}

QString installmentCountMessage(int limit)
{
    // Shows the same bound that isInstallmentCount applies for this limit.
    return QStringLiteral("تعداد اقساط باید عددی از 0 تا %1 باشد. لطفاً اصلاح نمایید.").arg(installmentLimit(limit));
}

QString overflowMessage()
{
    return QStringLiteral("جمع مبالغ بیش از حد بزرگ است و قابل محاسبه نمی باشد. لطفاً مبالغ را بررسی نمایید.");
}

QString textLengthMessage(const QString &what, int limit)
{
    return QStringLiteral("%1 نمی تواند بیش از %2 نویسه باشد. لطفاً آن را کوتاه نمایید.").arg(what).arg(limit);
}

QString lengthHint(int limit) { return QStringLiteral("حداکثر %1 نویسه").arg(limit); }

} // namespace MoneyBounds
