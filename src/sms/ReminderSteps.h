#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// One reminder of an installment: sent `day` days from its due date (negative: before it, 0: on the
// day, positive: after it) with its own text.
struct ReminderStep {
    int day = 0;
    QString text;
    bool operator==(const ReminderStep &) const = default;
};

// The shop's further reminder steps, besides the reminder before the due date that the settings
// row holds (SET_Schedule_Day, SET_Schedule_Text). Kept as the option "ReminderSteps".
class ReminderSteps
{
public:
    static constexpr int kFirstDay = -30;
    static constexpr int kLastDay = 365;
    static constexpr int kMostSteps = 8;
    static const QString OptionName;

    // Stored text <-> steps; a text that cannot be read gives no steps.
    static QList<ReminderStep> decode(const QString &stored);
    static QString encode(const QList<ReminderStep> &steps);
    // Why the steps cannot be stored, in Persian; empty when they can. `firstStepDay` is the day
    // of the settings row's reminder (-7 to 0), which no further step may repeat.
    static QString problem(const QList<ReminderStep> &steps, int firstStepDay);
    // "۳ روز پیش از سررسید", "روز سررسید", "۷ روز پس از سررسید" (digits as the program shows them).
    static QString dayText(int day);
    // Ordered by day.
    static QList<ReminderStep> sorted(QList<ReminderStep> steps);

    static QList<ReminderStep> load(const QSqlDatabase &db);
};
