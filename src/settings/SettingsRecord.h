#pragma once
#include <QByteArray>
#include <QString>

// The shop's settings: the one row of table Settings.
struct SettingsRecord {
    // Company
    QString coName, agencyCode, managName, ecoCode, coNo, state, city, post, address;
    QString tel, fax, mobile, telegram, email, web, comment;
    QByteArray logo;       // the picture file's bytes; empty: no logo
    QString logoFileName;  // without folder
    QString rules;
    // Installment formulas
    QString prepaymentFormula, installmentFormula, chequeFormula, delayFormula;
    // SMS panel account; the password is kept as typed because the panel needs it
    QString smsUser, smsPassword, smsNo;
    bool useSms = false;
    bool scheduleSms = false;
    int scheduleDay = 0; // days before the due date, 0 to 7
    QString scheduleText;
    bool happyBirthdaySms = false;
    int happyBirthdayCount = 1; // years, 1 to 100
    QString happyBirthdayText;
    // Bank
    QString bankName, bankAccName, bankAccNo, bankAccCard, bankAccShaba;
    // Folder of customers' documents: carried through unchanged
    QString fileSavePath;

    bool operator==(const SettingsRecord &) const = default;
};
