/*
 * Reverses one receipt inside a single database transaction. reverse() first checks the caller's
 * right, the reason and the timestamp. It then loads the receipt through the ledger and refuses a
 * reversal receipt, a receipt already reversed, or any receipt that is not the newest standing one
 * of its invoice. Otherwise it writes a negating receipt and negated allocations, links the
 * original to it, and has refreshRow rebuild each installment row the receipt touched from the
 * payments still standing there. The audit entry and desk notice are written before the commit.
 */
#include "PaymentReversal.h"
#include "InstallmentPayment.h"
#include "common/JalaliDate.h"
#include "data/DeskNotice.h"
#include "data/Sql.h"
#include "data/SqlTransaction.h"
#include "data/SqliteStatement.h"
#include "shell/UserRights.h"

PaymentOutcome PaymentReversal::reverse(qint64 receiptNo, const QString &reason, const QString &user, int role,
                                        const QDate &date, const QTime &time)
{
    // Only refusal is filled on a refused call; receiptNo and lines are set only after a
    // successful commit.
    PaymentOutcome out;
    auto refuse = [&out](const QString &why) {
        out.refusal = why;
        return out;
    };
    // Rights, reason and timestamp are all checked before any database work.
    if (!UserRights::allows(role, UserRight::ReversePayment))
        return refuse(QStringLiteral("شما مجوز برگشت پرداخت را ندارید."));
    if (reason.trimmed().isEmpty())
        return refuse(QStringLiteral("علت برگشت پرداخت را بنویسید."));
    if (!date.isValid() || !time.isValid())
        return refuse(QStringLiteral("تاریخ برگشت معتبر نمی باشد."));

    // Opened before the receipt is read, so the checks and the four writes below share one
    // transaction that only the commit near the end keeps.
    SqlTransaction transaction(m_db);
    const std::optional<PaymentRecord> rec = m_ledger.recordOf(receiptNo, false);
    if (!rec)
        return refuse(QStringLiteral("رسیدی با این شماره یافت نشد."));
    // A reversal receipt already carries negated amounts, so it cannot itself be reversed.
    if (rec->kind == PaymentLedger::KindReversal)
        return refuse(QStringLiteral("این رسید خود برگشت یک پرداخت است و برگشت داده نمی شود."));
    // reversedBy holds the number of the receipt that reversed this one, so a positive value means
    // it was already taken back.
    if (rec->reversedBy > 0)
        return refuse(QStringLiteral("این پرداخت پیش از این با رسید شماره %1 برگشت داده شده است.").arg(rec->reversedBy));
    {
        // Later payments were allocated on top of this one: they go back first.
        SqliteStatement q(m_db,
                          QStringLiteral("SELECT MAX(PAY_No) FROM Payments WHERE PAY_INVL_No = ? AND PAY_Reverses IS NULL "
                                         "AND PAY_Reversed_By IS NULL"),
                          SqliteStatement::Reuse::Kept);
        q.bind({rec->invoiceNo});
        // Standing means neither a reversal nor reversed. For example, with standing receipts 10,
        // 11 and 12 on an invoice, reversing 11 is refused naming 12. Once 12 is reversed, 11
        // becomes the maximum and may go.
        if (q.next() && q.integer(0) != receiptNo)
            return refuse(QStringLiteral("فقط آخرین پرداخت این فاکتور برگشت داده می شود؛ ابتدا رسید شماره %1 را برگشت دهید.")
                              .arg(q.integer(0)));
    }
    // Taken before the inserts, because the new receipt, its allocations and the original's
    // PAY_Reversed_By all need this number.
    const qint64 no = Sql::nextNumber(m_db, QStringLiteral("Payments"), QStringLiteral("PAY_No"));
    {
        // Copies the original row with amount and discount negated (a null discount becomes 0, not
        // null). Mode, tracking code, invoice and customer are kept, the reason becomes the
        // description and PAY_Reverses points at the original.
        SqliteStatement q(m_db,
                          QStringLiteral("INSERT INTO Payments (PAY_No, PAY_Kind, PAY_Date, PAY_Time, PAY_User, PAY_Amount, "
                                         "PAY_Discount, PAY_Pay_Mode, PAY_Tracking_Code, PAY_Description, PAY_INVL_No, "
                                         "PAY_CUST_Code, PAY_Reverses, PAY_Reversed_By) "
                                         "SELECT ?, ?, ?, ?, ?, -PAY_Amount, -coalesce(PAY_Discount, 0), PAY_Pay_Mode, "
                                         "PAY_Tracking_Code, ?, PAY_INVL_No, PAY_CUST_Code, PAY_No, NULL "
                                         "FROM Payments WHERE PAY_No = ?"),
                          SqliteStatement::Reuse::Kept);
        // Bound in placeholder order: new number, kind, Jalali date text, time text, user, reason,
        // and then the original's number for the WHERE.
        q.bind({no, PaymentLedger::KindReversal, JalaliDate::toText(date), PaymentLedger::timeText(time), user.trimmed(),
                reason.trimmed(), receiptNo});
        q.next();
    }
    {
        // Copies each allocation of the original to the new receipt with installment, delay fee
        // and waived amount negated, so the per-row sums in refreshRow net the original out. Days
        // late and fee due are kept as they were.
        SqliteStatement q(m_db,
                          QStringLiteral("INSERT INTO PaymentAllocations (PAYA_PAY_No, PAYA_INVL_No, PAYA_INSM_Row, "
                                         "PAYA_INSM_ID, PAYA_Installment, PAYA_Delay_Fee, PAYA_Waived, PAYA_Delay_Day, "
                                         "PAYA_Fee_Due) SELECT ?, PAYA_INVL_No, PAYA_INSM_Row, PAYA_INSM_ID, "
                                         "-PAYA_Installment, -PAYA_Delay_Fee, -PAYA_Waived, PAYA_Delay_Day, PAYA_Fee_Due "
                                         "FROM PaymentAllocations WHERE PAYA_PAY_No = ?"),
                          SqliteStatement::Reuse::Kept);
        q.bind({no, receiptNo});
        q.next();
    }
    {
        // With the original marked, both it and its reversal drop out of the standing-payment
        // queries.
        SqliteStatement q(m_db, QStringLiteral("UPDATE Payments SET PAY_Reversed_By = ? WHERE PAY_No = ?"),
                          SqliteStatement::Reuse::Kept);
        q.bind({no, receiptNo});
        q.next();
    }
    // Runs after all three writes, since refreshRow reads sums and the last standing payment that
    // must already exclude this receipt.
    for (const AllocationLine &l : rec->lines)
        refreshRow(rec->invoiceNo, l.row, rec->customerCode);
    // Audited under the new receipt number with the original amount negated.
    m_ledger.audit(PaymentLedger::KindReversal, no, rec->invoiceNo, -rec->amount, reason, user, date, time);
    DeskNotice::send(m_db, DeskNotice::Kind::Payments);
    transaction.commit();
    out.receiptNo = no;
    out.lines = rec->lines;
    return out;
}

// Sums cover every allocation on the row, reversed receipts and their negating copies included,
// and those pairs cancel out.
void PaymentReversal::refreshRow(qint64 invoiceNo, int row, const QString &customerCode)
{
    // These stay 0 when the sum query returns no row.
    qint64 paidInstallment = 0, paidDelay = 0, waived = 0;
    {
        SqliteStatement q(m_db,
                          QStringLiteral("SELECT SUM(PAYA_Installment), SUM(PAYA_Delay_Fee), SUM(PAYA_Waived) "
                                         "FROM PaymentAllocations WHERE PAYA_INVL_No = ? AND PAYA_INSM_Row = ?"),
                          SqliteStatement::Reuse::Kept);
        q.bind({invoiceNo, row});
        if (q.next()) {
            paidInstallment = q.integer(0);
            paidDelay = q.integer(1);
            waived = q.integer(2);
        }
    }
    // The row's last payment still standing gives its date, way and days late.
    SqliteStatement last(m_db,
                         QStringLiteral("SELECT a.PAYA_Delay_Day, a.PAYA_Fee_Due, p.PAY_Kind, p.PAY_Date, p.PAY_Time, "
                                        "p.PAY_Tracking_Code, p.PAY_Pay_Mode, p.PAY_Description "
                                        "FROM PaymentAllocations a JOIN Payments p ON p.PAY_No = a.PAYA_PAY_No "
                                        "WHERE a.PAYA_INVL_No = ? AND a.PAYA_INSM_Row = ? AND p.PAY_Reverses IS NULL "
                                        "AND p.PAY_Reversed_By IS NULL ORDER BY a.PAYA_PAY_No DESC LIMIT 1"),
                         SqliteStatement::Reuse::Kept);
    last.bind({invoiceNo, row});
    const QString zero = QStringLiteral("0");
    QVariantList values;
    if (last.next()) {
        // The fee comes from the first schedule row for this invoice and row in rowid order; it is
        // 0 when there is none.
        SqliteStatement fee(m_db,
                            QStringLiteral("SELECT INSM_Fee FROM Installments WHERE INSM_INVL_No = ? AND INSM_Row = ? "
                                           "ORDER BY rowid LIMIT 1"),
                            SqliteStatement::Reuse::Kept);
        fee.bind({invoiceNo, row});
        const qint64 installment = fee.next() ? PaymentLedger::storedAmount(fee.value(0)) : 0;
        // A row whose last standing payment is of the carried kind counts as paid whatever the
        // sums are.
        const bool carried = last.text(2) == PaymentLedger::KindCarried;
        // Example: fee 1,000,000, installment paid 700,000, waived 300,000 and delay paid 50,000
        // against a fee due of 50,000 gives paid. With only 40,000 of delay paid, the row stays
        // unpaid.
        const bool covered = PaymentLedger::add(paidInstallment, waived) >= installment && paidDelay >= last.integer(1);
        // Order matches the UPDATE's SET columns: status, pay date, total paid (installment plus
        // delay), days late, delay fee, time, tracking code, mode and description.
        values = {carried || covered ? InstallmentPayment::paidStatus() : InstallmentPayment::unpaidStatus(),
                  last.text(3), QString::number(PaymentLedger::add(paidInstallment, paidDelay)), last.text(0),
                  QString::number(paidDelay), last.text(4), last.text(5), last.text(6), last.text(7)};
    } else {
        // No payment left on the row: as the schedule wrote it.
        values = {InstallmentPayment::unpaidStatus(), QString(), zero, zero, zero, QString(), QString(), QString(), QString()};
    }
    // Null strings, from the branch below or from empty columns, become empty strings before
    // binding.
    for (QVariant &v : values)
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QStringLiteral("");
    SqliteStatement q(m_db,
                      QStringLiteral("UPDATE Installments SET INSM_Status = ?, INSM_Pay_Date = ?, INSM_Payed_Fee = ?, "
                                     "INSM_Delay_Day = ?, INSM_Delay_Fee = ?, INSM_Pay_Time = ?, INSM_Tracking_Code = ?, "
                                     "INSM_Pay_Mode = ?, INSM_Pay_Description = ? "
                                     "WHERE INSM_INVL_No = ? AND INSM_Row = ? AND INSM_CUST_Code = ?"),
                      SqliteStatement::Reuse::Kept);
    // The WHERE values follow the nine SET values, and the customer code goes through the ledger's
    // codeValue.
    q.bind(values << invoiceNo << row << PaymentLedger::codeValue(customerCode));
    q.next();
}
