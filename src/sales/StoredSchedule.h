#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// One stored row of an invoice's schedule, as the invoices list shows it.
struct StoredInstallment {
    int row = 0;           // 0 is the prepayment
    QString dueDate;       // INSM_TDate
    qint64 fee = 0;        // INSM_Fee
    QString status;        // "پرداخت نشده" or "پرداخت شد"
    QString payDate;       // empty until paid
    QString payTime;
    qint64 paidAmount = 0;
    qint64 delayDays = 0;
    qint64 delayFee = 0;
    QString payMode;
    QString trackingCode;
};

// Reads the schedule of one invoice back, row 0 first. Throws DbError on failure.
class StoredSchedule
{
public:
    explicit StoredSchedule(const QSqlDatabase &db) : m_db(db) {}

    // The rows of the invoice by row number; empty when it has no schedule.
    QList<StoredInstallment> rows(qint64 invoiceNo) const;

private:
    QSqlDatabase m_db;
};
