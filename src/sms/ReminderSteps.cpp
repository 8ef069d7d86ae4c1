/*
 * Converts the shop's reminder steps between a compact JSON array of day and text objects and a
 * list, checks a list before it is stored, and names a step's day in Persian. load reads the
 * option through OptionStore, decodes it and sorts it by day, so its callers get the steps in day
 * order. Unreadable or malformed stored text gives an empty list.
 */
#include "ReminderSteps.h"
#include "settings/OptionStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

const QString ReminderSteps::OptionName = QStringLiteral("ReminderSteps");

QList<ReminderStep> ReminderSteps::decode(const QString &stored)
{
    QList<ReminderStep> steps;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (!doc.isArray())
        return steps;
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        // One malformed element discards the whole array, not just itself. A non-object element
        // becomes an empty object and fails here.
        if (!o.value(QLatin1String("day")).isDouble() || !o.value(QLatin1String("text")).isString())
            return {};
        steps.append({o.value(QLatin1String("day")).toInt(), o.value(QLatin1String("text")).toString()});
    }
    return steps;
}

QString ReminderSteps::encode(const QList<ReminderStep> &steps)
{
    QJsonArray a;
    for (const ReminderStep &s : steps)
        a.append(QJsonObject{{QStringLiteral("day"), s.day}, {QStringLiteral("text"), s.text}});
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

QString ReminderSteps::problem(const QList<ReminderStep> &steps, int firstStepDay)
{
    if (steps.size() > kMostSteps)
        return QStringLiteral("حداکثر %1 یادآوری دیگر می توان تعریف کرد.").arg(kMostSteps);
    // Seeding the set with the settings row's day makes a further step on that same day count as a
    // duplicate. For example, a firstStepDay of -3 refuses a step of day -3.
    QSet<int> days{firstStepDay};
    for (const ReminderStep &s : steps) {
        if (s.day < kFirstDay || s.day > kLastDay)
            return QStringLiteral("روز یادآوری باید بین %1 روز پیش از سررسید و %2 روز پس از آن باشد.")
                .arg(-kFirstDay)
                .arg(kLastDay);
        if (s.text.trimmed().isEmpty())
            return QStringLiteral("متن پیامک یادآوری «%1» خالی است.").arg(dayText(s.day));
        if (days.contains(s.day))
            return QStringLiteral("برای «%1» بیش از یک یادآوری تعریف شده است.").arg(dayText(s.day));
        days.insert(s.day);
    }
    return QString();
}

QString ReminderSteps::dayText(int day)
{
    if (day == 0)
        return QStringLiteral("روز سررسید");
    return day < 0 ? QStringLiteral("%1 روز پیش از سررسید").arg(-day) : QStringLiteral("%1 روز پس از سررسید").arg(day);
}

QList<ReminderStep> ReminderSteps::sorted(QList<ReminderStep> steps)
{
    // Stable, so steps sharing a day keep their stored order.
    std::stable_sort(steps.begin(), steps.end(), [](const ReminderStep &a, const ReminderStep &b) { return a.day < b.day; });
    return steps;
}

QList<ReminderStep> ReminderSteps::load(const QSqlDatabase &db)
{
    return sorted(decode(OptionStore(db).value(OptionName)));
}
