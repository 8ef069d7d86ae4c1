#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct SettingsRecord;

// What the engine prints on every page around the page's own body: the shop's name and logo at
// the top, its contact lines at the bottom. Taken from the settings.
struct ReportLetterhead {
    QString coName;
    QByteArray logo; // picture file bytes; empty: no logo
    QString tel, fax, web, email, address;

    static ReportLetterhead fromSettings(const SettingsRecord &settings);
    // The stored settings' letterhead; nullopt when no settings were ever saved (printing then
    // asks for them first). Throws DbError.
    static std::optional<ReportLetterhead> load(const QSqlDatabase &db);
    // The stored settings' letterhead, or the default settings' (empty shop name and contacts)
    // when none were saved: for prints that do not ask for the settings first. Throws DbError.
    static ReportLetterhead loadOrDefault(const QSqlDatabase &db);

    // The contact lines of the footer, labelled; lines whose values are all empty still show
    // their labels, so a printed form has the same shape for every shop.
    QStringList contactLines() const;
};
