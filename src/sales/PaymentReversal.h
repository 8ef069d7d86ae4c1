#pragma once
#include "PaymentLedger.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

// Takes a payment back: a new record that negates it and its allocations, the original marked as
// reversed, and every row it paid set back from the payments still standing on it. Only the
// latest payment of an invoice not yet reversed can be; a reason is required; role 2 may not.
// One transaction with its audit record. PaymentLedger::reverse is the way in.
// Throws DbError on database failures.
class PaymentReversal
{
public:
    explicit PaymentReversal(PaymentLedger &ledger) : m_ledger(ledger), m_db(ledger.m_db) {}

    PaymentOutcome reverse(qint64 receiptNo, const QString &reason, const QString &user, int role, const QDate &date,
                           const QTime &time);

private:
    // The row's sums, status and last payment's data as the allocations still standing give them;
    // with none left, the row as the schedule wrote it.
    void refreshRow(qint64 invoiceNo, int row, const QString &customerCode);

    PaymentLedger &m_ledger;
    QSqlDatabase m_db;
};
