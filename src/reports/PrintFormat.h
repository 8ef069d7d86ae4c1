#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>

struct PersonData;

// How printed pages show values, shared by the pages' data makers.
class PrintFormat
{
public:
    // Whole rials with grouped thousands: "1,500,000"; negative amounts keep their sign.
    static QString amount(qint64 rials);
    // A stored number column (amount, quantity) the same way; empty stays empty, fractions keep
    // their decimals ("2.5").
    static QString number(const QVariant &stored);
    // First name, a space, family name, each trimmed.
    static QString fullName(const QString &name, const QString &family);
    // An amount in Persian words followed by " ریال".
    static QString amountWords(qint64 rials);
    // A customer or guarantor as the pages show one: every CUST_ column by name, CUST_FullName
    // (name and family), the salary with grouped thousands.
    static QVariantMap person(const PersonData &person);
};
