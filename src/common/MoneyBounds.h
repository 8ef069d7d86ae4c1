#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// Upper bounds on what a shop can type, so that no figure can wrap around 64 bits and no schedule,
// queue or print can grow without end. Every sum of amounts goes through the checked helpers here:
// an overflow is reported, never shown wrapped.
namespace MoneyBounds {

// The largest amount one field may hold: 10^15 rials, far above any real sale, and small enough
// that a few thousand of them still sum inside 64 bits.
constexpr qint64 kMaxAmount = 1'000'000'000'000'000LL;

// Installments of one invoice: 0 to kMaxInstallments; a shop may raise its own bound up to
// kInstallmentCeiling (30 years of monthly rows).
constexpr int kMaxInstallments = 120;
constexpr int kInstallmentCeiling = 360;

// Texts: names (a person's, an article's, a group's) and longer free texts (descriptions, addresses).
constexpr int kMaxNameLength = 100;
constexpr int kMaxTextLength = 500;

// Whether an amount lies between 0 and kMaxAmount.
bool isAmount(qint64 value);
// The installment bound in force for a shop's own choice: 0 or less gives the default; the choice
// is held to kInstallmentCeiling.
int installmentLimit(int chosen = 0);
bool isInstallmentCount(qint64 count, int limit = kMaxInstallments);

// a + b and a x b, or nullopt when the result leaves 64 bits.
std::optional<qint64> add(qint64 a, qint64 b);
std::optional<qint64> multiply(qint64 a, qint64 b);

// A running sum that remembers an overflow: once it overflowed it stays overflowed.
class Sum
{
public:
    Sum &operator+=(qint64 value);
    Sum &operator+=(const std::optional<qint64> &value); // nullopt counts as an overflow
    bool overflowed() const { return !m_ok; }
    std::optional<qint64> value() const { return m_ok ? std::optional<qint64>(m_value) : std::nullopt; }

private:
    qint64 m_value = 0;
    bool m_ok = true;
};

// Persian messages.
QString amountMessage(const QString &what);  // "<what> cannot be above 10^15 rials"
QString installmentCountMessage(int limit = kMaxInstallments);
QString overflowMessage();                   // a sum too large to compute
QString textLengthMessage(const QString &what, int limit);
// What a bounded field shows while empty, e.g. "حداکثر 100 نویسه".
QString lengthHint(int limit);

} // namespace MoneyBounds
