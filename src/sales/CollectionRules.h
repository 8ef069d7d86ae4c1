#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>

// How the shop charges for late installments and settles early: the delay formula of the settings,
// the days of grace, a cap on one installment's delay fee, whether a payment covers a row's fee
// before or after its installment, and the discount of an early payoff.
struct CollectionRules {
    QString delayFormula;    // SET_Delay: [DLYDAY] and [INSMFEE]; empty: no delay fee
    int graceDays = 0;       // no fee while the days late are at most this many
    QString capFormula;      // [INSMFEE]; empty: no cap
    bool feeLast = false;    // false: a row's delay fee is covered before its installment
    QString payoffDiscountFormula; // [MANDE] and [GESTMANDE]; empty: no discount
    QString receiptSmsTemplate;    // the receipt SMS; empty: none is queued

    // The names under which the options are kept (table Options).
    static const QString GraceDaysOption, CapOption, FeeLastOption, PayoffDiscountOption, ReceiptSmsOption;
    // The tokens of the payoff discount formula: what is left of the installments (without fees)
    // and how many rows are not yet due.
    static const QString RemainingToken, RowsNotDueToken;

    // The rules as stored. Throws DbError.
    static CollectionRules load(const QSqlDatabase &db);
    // Stores every option but the delay formula (a column of Settings); inside the caller's
    // transaction when one is open. Throws DbError.
    void saveOptions(const QSqlDatabase &db) const;

    // Days late of an installment due on `dueDate` (Jalali text) when paid on `payDate`: never
    // below 0; 0 for a date that is not a Jalali date.
    static qint64 daysLate(const QString &dueDate, const QDate &payDate);

    // The delay fee of an installment of `installmentFee` rials `daysLate` days late: 0 within the
    // grace days, otherwise the delay formula (rounded up to whole thousands), at most the cap.
    // Throws FormulaError when a formula cannot be computed or gives an amount beyond 64 bits.
    qint64 delayFee(qint64 daysLate, qint64 installmentFee) const;

    // The discount of an early payoff. Throws FormulaError; never below 0 nor above `remaining`.
    qint64 payoffDiscount(qint64 remaining, int rowsNotDue) const;

    bool operator==(const CollectionRules &) const = default;
};
