#pragma once
#include "CustomerRecord.h"

#include <QList>
#include <QString>

// A guarantor of the customer being edited, with the acquaintances it brought.
struct Guarantor {
    PersonData person;
    QList<AcquaintanceData> acquaintances; // Owner is the guarantor's code once put into a draft
    bool operator==(const Guarantor &) const = default;
};

// The customer being edited, as plain data: the customer, its guarantors each with its own
// acquaintances, the customer's acquaintances and documents. It decides what the editor may keep
// and save, in the order the editor asks, and turns into the CustomerData the store writes.
class CustomerDraft
{
public:
    // Which field a refusal is about, so the editor can put the cursor there.
    enum class Field { None, Code, Salary };
    struct Problem {
        QString message; // Persian; empty when nothing is wrong
        Field field = Field::None;
        bool missing = false; // the code was left empty (told with its own button)
        bool isNone() const { return message.isEmpty(); }
    };

    static CustomerDraft fromData(const CustomerData &data);
    // Guarantors without a code are left out; each guarantor's acquaintances carry its code.
    CustomerData toData() const;

    PersonData customer;
    // The customer's own, Owner = row number; rows left empty while typing are kept here (the grid
    // shows them) and stored by no one.
    QList<AcquaintanceData> acquaintances;
    QList<DocumentData> documents;
    QString stamp; // CustomerStore::stamp as loaded; empty for a new customer

    const QList<Guarantor> &guarantors() const { return m_guarantors; }

    // The guarantor with this code (the same number counts), skipping one index; -1 for none.
    int guarantorIndexOf(const QString &code, int skip = -1) const;
    // Why this guarantor cannot replace the one at `replacing` (-1: be added): code given, code a
    // national code, not already a guarantor of this customer, salary in whole rials.
    Problem guarantorProblem(const PersonData &person, int replacing = -1) const;
    // Stores the guarantor with these acquaintances (they become its own, whatever owner they had)
    // at `replacing`, or appends it; refuses with guarantorProblem and changes nothing then.
    Problem putGuarantor(const PersonData &person, const QList<AcquaintanceData> &acquaintances, int replacing = -1);
    // The guarantor goes with its acquaintances.
    void removeGuarantor(int index);

    // Why the draft cannot be saved, checked as the editor checks: the customer's code given and a
    // national code, its salary, then what the store itself refuses.
    Problem saveProblem() const;

    // An acquaintance row without any text is none: it is neither kept with a guarantor nor stored.
    static bool isBlank(const AcquaintanceData &a);
    // Why a text typed for an acquaintance is refused (too long); empty when it is taken.
    static QString acquaintanceTextProblem(const QString &text);

    static QString noGuarantorCodeMessage();
    static QString duplicateGuarantorMessage();

private:
    QList<Guarantor> m_guarantors;
    // Stored guarantor acquaintances whose guarantor is no longer on the customer: kept as stored.
    QList<AcquaintanceData> m_strayAcquaintances;
};
