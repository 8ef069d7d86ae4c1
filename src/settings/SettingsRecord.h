#pragma once
#include "sms/ReminderSteps.h"

#include <QByteArray>
#include <QList>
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
    // Collecting: days of grace before a delay fee, a cap on one installment's fee ([INSMFEE]),
    // whether a payment covers the fee after the installment, the early payoff's discount
    // ([MANDE], [GESTMANDE]) and the receipt SMS. Kept as named options.
    int delayGraceDays = 0;
    QString delayCapFormula;
    bool delayFeeLast = false;
    QString payoffDiscountFormula;
    QString receiptSmsText;
    // Reminders besides the one before the due date (scheduleDay, scheduleText); a named option.
    QList<ReminderStep> reminderSteps;
    // SMS panel account. The panel needs the password itself, so it is stored sealed (SecretBox)
    // under a key kept outside the database, and comes back here as typed.
    QString smsUser, smsPassword, smsNo;
    // The stored password could not be opened with this machine's key (a database restored from
    // another machine, say): smsPassword is empty and the settings ask for it again.
    bool smsPasswordUnreadable = false;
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
