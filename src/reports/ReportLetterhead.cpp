/*
 * Builds the letterhead from a settings record, loading that record through SettingsStore, and
 * formats the contact fields into three labelled footer lines.
 */
#include "ReportLetterhead.h"
#include "TemplateFiller.h"
#include "settings/SettingsStore.h"

#include <QStringList>

ReportLetterhead ReportLetterhead::fromSettings(const SettingsRecord &s)
{
    ReportLetterhead h;
    h.coName = s.coName;
    h.logo = s.logo;
    h.tel = s.tel;
    h.fax = s.fax;
    h.web = s.web;
    h.email = s.email;
    h.address = s.address;
    return h;
}

std::optional<ReportLetterhead> ReportLetterhead::load(const QSqlDatabase &db)
{
    const std::optional<SettingsRecord> s = SettingsStore(db).load();
    if (!s)
        return std::nullopt;
    return fromSettings(*s);
}

ReportLetterhead ReportLetterhead::loadOrDefault(const QSqlDatabase &db)
{
    // value_or takes its argument eagerly, so the default letterhead is built even when stored
    // settings are found.
    return load(db).value_or(fromSettings(SettingsStore::defaults()));
}

QStringList ReportLetterhead::contactLines() const
{
    const QString gap = QStringLiteral("      ");
    // Each value is trimmed, then passed through TemplateFiller::keepLeftToRight; tel and fax
    // share the first line, web and email the second, joined by a six-space gap.
    auto v = [](const QString &value) { return TemplateFiller::keepLeftToRight(value.trimmed()); };
    return {QStringLiteral("تلفن : ") + v(tel) + gap + QStringLiteral("فاکس : ") + v(fax),
            QStringLiteral("وب سایت : ") + v(web) + gap + QStringLiteral("ایمیل : ") + v(email),
            QStringLiteral("آدرس : ") + v(address)};
}
