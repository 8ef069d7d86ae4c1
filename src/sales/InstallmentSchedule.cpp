/*
 * Builds and stores the monthly installment schedule of a saved invoice. problem() checks the
 * typed terms, and rows() turns them into row 0 for the prepayment plus one row per installment.
 * GenerateInstallmentSchedule first re-checks the terms and the invoice's stored flag, then asks
 * about reminders, and only then opens a transaction. Inside it, write() marks the invoice
 * installmented, takes a block of INSM_IDs and inserts every row, queueing a reminder for each
 * installment row; a desk notice follows and the transaction commits. write() can also run alone
 * inside a transaction the caller holds.
 */
#include "InstallmentSchedule.h"
#include "common/JalaliDate.h"
#include "common/MoneyBounds.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/DeskNotice.h"
#include "data/SqlDialect.h"
#include "data/SqlTransaction.h"
#include "data/SqliteStatement.h"
#include "sms/ReminderQueue.h"

#include <QCalendar>
#include <QRegularExpression>
#include <algorithm>

namespace {
const QString kUnpaid = QStringLiteral("پرداخت نشده");

bool isWholeNumber(const QString &text)
{
    // Anchored at both ends and at most 15 digits, so a match always fits qint64 for toLongLong. "
    // 12 " matches after trimming; "", "-5" and "1.5" do not.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    return digits.match(text.trimmed()).hasMatch();
}

DbError refused(const QString &message)
{
    // The Persian message goes to the user as is; the second text repeats it with an English
    // prefix.
    return DbError(message, QStringLiteral("installment schedule refused: ") + message);
}

QString notSchedulable(qint64 invoiceNo)
{
    return QStringLiteral("فاکتور %1 این مشتری ذخیره نشده یا قبلاً قسط بندی شده است.").arg(invoiceNo);
}

QString todayText(const InstallmentSchedule::Terms &terms)
{
    // A blank today falls back to the current Jalali date, so every row written in one call shares
    // one date.
    return terms.today.trimmed().isEmpty() ? JalaliDate::today() : terms.today.trimmed();
}
} // namespace

QString InstallmentSchedule::problem(const Terms &terms)
{
    // The checks run in this order and the first failure is the one reported.
    if (!isWholeNumber(terms.invoiceNo))
        return QStringLiteral("شماره فاکتور باید عدد صحیح باشد.");
    if (!isWholeNumber(terms.customerCode))
        return QStringLiteral("کد مشتری باید عدد صحیح باشد.");
    // Bounded before any row is made: a count typed by mistake must not build millions of rows.
    if (!MoneyBounds::isInstallmentCount(terms.installmentCount))
        return MoneyBounds::installmentCountMessage();
    for (qint64 amount : {terms.total, terms.prepayment, terms.installmentFee})
        if (!MoneyBounds::isAmount(amount))
            return MoneyBounds::amountMessage(QStringLiteral("مبالغ فاکتور"));
    // Any day 1 to 31 passes here; rows() later moves it to the last day of a shorter month.
    if (terms.payDay < 1 || terms.payDay > 31)
        return QStringLiteral("روز پرداخت اقساط باید عددی از 1 تا 31 باشد.");
    if (!JalaliDate::isValidText(terms.startDate))
        return QStringLiteral("تاریخ شروع اقساط معتبر نیست.");
    // today is optional; only a non-blank value must be a valid date.
    if (!terms.today.trimmed().isEmpty() && !JalaliDate::isValidText(terms.today))
        return QStringLiteral("تاریخ امروز معتبر نیست.");
    return QString();
}

QList<InstallmentSchedule::Row> InstallmentSchedule::rows(const Terms &terms)
{
    // Built once and reused, since only daysInMonth is asked of it.
    static const QCalendar jalali(QCalendar::System::Jalali);
    const JalaliDate::Parts start = JalaliDate::split(terms.startDate.trimmed());
    QList<Row> result;
    // Row 0 keeps the start year and month and the unclamped pay day, takes today as its due date
    // and the prepayment as its fee.
    result.append({0, start.year, start.month, terms.payDay, todayText(terms), terms.prepayment});
    int year = start.year, month = start.month;
    // With a count of 0 the loop never runs and only row 0 is returned. Example: start 1402/12
    // with 2 installments gives 1403/01 and 1403/02, because month 13 wraps to month 1 of the next
    // year.
    for (int j = 1; j <= terms.installmentCount; ++j) {
        if (++month > 12) {
            month = 1;
            ++year;
        }
        // Jalali months 1 to 6 have 31 days, 7 to 11 have 30, and Esfand has 29 or 30. A pay day
        // of 31 in month 7 therefore gives day 30.
        const int day = std::min(terms.payDay, jalali.daysInMonth(month, year));
        result.append({j, year, month, day, JalaliDate::compose(year, month, day), terms.installmentFee});
    }
    return result;
}

qint64 InstallmentSchedule::NextInstallmentID() const
{
    return Sql::nextNumber(m_db, QStringLiteral("Installments"), QStringLiteral("INSM_ID"));
}

std::unique_ptr<ReminderQueue> InstallmentSchedule::reminders(const QSqlDatabase &db, const Terms &terms,
                                                              const std::function<bool()> &confirmReminders)
{
    // A negative count reaches the queue as 0, so it never sizes anything below zero.
    auto queue = std::make_unique<ReminderQueue>(
        db, ReminderQueue::Invoice{terms.invoiceNo.trimmed(), terms.customerCode.trimmed(), terms.customerName,
                                   terms.customerSex, terms.mobile, std::max(terms.installmentCount, 0),
                                   terms.installmentFee});
    // The user's question, when the settings allow it, is asked here, before any write.
    queue->QueueInstallmentReminders(confirmReminders);
    return queue;
}

bool InstallmentSchedule::GenerateInstallmentSchedule(const Terms &terms, const std::function<bool()> &confirmReminders)
{
    if (const QString message = problem(terms); !message.isEmpty())
        throw refused(message);
    // Safe after problem(): both texts are 1 to 15 digits.
    const qint64 invoiceNo = terms.invoiceNo.trimmed().toLongLong();
    const qint64 customerCode = terms.customerCode.trimmed().toLongLong();

    // Refused before the reminder question: there is nothing to schedule.
    const QVariant state = Sql::scalar(m_db,
                                       QStringLiteral("SELECT COALESCE(INVL_Installmented, '') FROM InvoiceList "
                                                      "WHERE INVL_No = ? AND INVL_CUST_Code = ? LIMIT 1"),
                                       {invoiceNo, customerCode});
    // COALESCE turns a stored NULL flag into '', a valid but false value. An invalid variant
    // therefore means only that no row exists for this number and customer.
    if (!state.isValid() || Sql::isTrue(state))
        throw refused(notSchedulable(invoiceNo));

    // Asked before the transaction opens: no write lock is held while the question waits.
    const std::unique_ptr<ReminderQueue> queue = reminders(m_db, terms, confirmReminders);
    // Opened only after the question has been answered.
    SqlTransaction tx(m_db);
    write(terms, *queue);
    // Sent inside the transaction, so it is committed together with the schedule.
    DeskNotice::send(m_db, DeskNotice::Kind::Invoices);
    tx.commit();
    // Reached only when write and the notice did not throw.
    return queue->accepted();
}

void InstallmentSchedule::write(const Terms &terms, ReminderQueue &reminders)
{
    // Checked again because write is public and may be called without GenerateInstallmentSchedule.
    if (const QString message = problem(terms); !message.isEmpty())
        throw refused(message);
    const qint64 invoiceNo = terms.invoiceNo.trimmed().toLongLong();
    const qint64 customerCode = terms.customerCode.trimmed().toLongLong();
    // One answer for the whole schedule: every row gets the same INSM_SMS_Sended flag.
    const bool withReminders = reminders.accepted();

    // Marking first makes a second schedule of the same invoice impossible, also from another copy
    // of the program writing at the same time.
    {
        // The update changes a row only when the flag is not yet set, so the check and the mark
        // are one statement. No row changed means the invoice is missing or already scheduled.
        SqliteStatement mark(m_db,
                             QStringLiteral("UPDATE InvoiceList SET INVL_Installmented = ? WHERE INVL_No = ? AND "
                                            "INVL_CUST_Code = ? AND COALESCE(INVL_Installmented, '') <> ?"),
                             SqliteStatement::Reuse::Kept);
        mark.bind({Sql::flag(true), invoiceNo, customerCode, Sql::flag(true)});
        mark.next();
        if (mark.changes() < 1)
            throw refused(notSchedulable(invoiceNo));
    }

    // Taken after the mark, inside the transaction. Rows then use first + row, a contiguous block
    // starting at first for row 0.
    const qint64 first = NextInstallmentID();
    const QString today = todayText(terms);
    const QString columns = QStringLiteral(
        "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Date, INSM_Total_Price, INSM_Num, "
        "INSM_Fee, INSM_Year, INSM_Month, INSM_Day, INSM_TDate, INSM_Status, INSM_Pay_Date, "
        "INSM_Payed_Fee, INSM_Delay_Day, INSM_Delay_Fee, INSM_Pay_Time, INSM_Tracking_Code, "
        "INSM_Pay_Mode, INSM_Pay_Description, INSM_INVL_No, INSM_SMS_Sended, INSM_CUST_Code) VALUES ");
    const QString marks = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString zero = QStringLiteral("0"), empty = QStringLiteral(""), sent = Sql::flag(withReminders);
    // 22 values in the order of the 22 columns and 22 marks. The invoice date, total and count
    // repeat on every row, the payment fields start empty or "0", and the status starts unpaid.
    const auto values = [&](const Row &r) {
        return QVariantList{first + r.row, r.row,     today,          terms.total, terms.installmentCount,
                            r.fee,         r.year,    r.month,        r.day,       r.dueDate,
                            kUnpaid,       empty,     zero,           zero,        zero,
                            empty,         empty,     empty,          empty,       invoiceNo,
                            sent,          customerCode};
    };
    const QList<Row> schedule = rows(terms);
    // On a server, the values bound are 22 times the number of rows, count + 1.
    if (SqlDialect::of(m_db).isServer()) {
        // On a server every statement is a round trip: the whole schedule goes in one.
        QStringList allMarks;
        QVariantList all;
        for (const Row &r : schedule) {
            // Row 0 is the prepayment and gets no reminder.
            if (r.row > 0)
                reminders.queue(r.row, r.dueDate);
            allMarks << marks;
            all << values(r);
        }
        SqliteStatement insert(m_db, columns + allMarks.join(QStringLiteral(", ")), SqliteStatement::Reuse::Kept);
        insert.bind(all);
        insert.next();
        // Returns so the row-by-row path below does not insert the schedule a second time.
        return;
    }
    // Compiled once per connection and run row by row: a schedule is a few dozen rows.
    SqliteStatement insert(m_db, columns + marks, SqliteStatement::Reuse::Kept);
    for (const Row &r : schedule) {
        if (r.row > 0)
            reminders.queue(r.row, r.dueDate);
        insert.bind(values(r));
        insert.next();
        // Reset after each step so the same compiled statement can be bound to the next row.
        insert.reset();
    }
}
