#pragma once
#include <QByteArray>
#include <QString>

// One row of table Users. passwordHash holds the stored hash, never a typed password.
struct UserRecord {
    qint64 no = 0;
    QString id;
    QString email;
    QString name;
    QString family;
    QString passwordHash;
    QString roll;
    QString photoFileName;
    QByteArray photo;

    // USER_Name + " " + USER_Family
    QString displayName() const { return name + QLatin1Char(' ') + family; }
    // USER_Roll as a number; 1 when empty.
    int role() const { return roll.trimmed().isEmpty() ? 1 : roll.trimmed().toInt(); }
};
