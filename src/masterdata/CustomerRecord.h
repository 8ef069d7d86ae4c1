#pragma once
#include <QList>
#include <QString>

// The personal, contact and work data of a customer or a guarantor (one Customers row).
struct PersonData {
    QString Code, Sex, Name, Family, Father, Birthday, BirthCity, ID;
    QString Tel1, Tel2, Tel3, Mobile1, Mobile2, Mobile3, Email, HomePost, HomeAddress;
    QString WorkName, WorkTel, WorkFax, WorkPost, WorkAddress, WorkSalary, WorkTime, Work;

    struct Column {
        const char *name;
        QString PersonData::*field;
    };
    // The 25 columns in the order of the guarantor list.
    static const QList<Column> &columns();

    bool operator==(const PersonData &) const = default;
};

// One acquaintance (reference). owner is the row number for a customer's own acquaintance
// and the guarantor's national code for a guarantor's acquaintance.
struct AcquaintanceData {
    QString Owner, Name, Family, Relation, Tel, Mobile;
    bool operator==(const AcquaintanceData &) const = default;
};

// One attached document: a reference to a file on disk, never the file itself.
struct DocumentData {
    QString Id, Type, FileName, Path;
    bool operator==(const DocumentData &) const = default;
};

// Everything stored for one customer.
struct CustomerData {
    PersonData Customer;
    QList<PersonData> Guarantors;
    QList<AcquaintanceData> Acquaintances;
    QList<AcquaintanceData> GuarantorAcquaintances;
    QList<DocumentData> Documents;
    QString BirthdaySmsSent; // CUST_BDSMS_Send as stored; read only, the save keeps the stored value
    bool Found = false;      // a customer row exists (set by the loader)
    // The stored rows' stamp when loaded (CustomerStore::stamp); empty for a new customer. A save
    // with a stamp is refused when the stored rows have another one by then.
    QString Stamp;
};
