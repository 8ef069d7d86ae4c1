/*
 * Keeps the payment ledger of installment invoices. It reads an invoice's open schedule rows into
 * an InvoiceAccount with delay fees worked out for a day, spreads a cash amount over those rows,
 * and writes a numbered Payments record, one PaymentAllocations line per row it touches, and the
 * moved sums back onto each Installments row. Every account carries a stamp built from the stored
 * rows and the latest receipt. store() compares that stamp with the one the user saw and refuses
 * the payment as stale when they differ. A payment or payoff runs in one transaction: record,
 * allocations, row updates, audit row, optional receipt SMS, desk notice, then commit. The *Within
 * methods write into a transaction the caller already holds.
 */
#include "PaymentLedger.h"
#include "FormulaError.h"
#include "InstallmentPayment.h"
#include "PaymentReversal.h"
#include "common/AmountInput.h"
#include "common/JalaliDate.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/DeskNotice.h"
#include "data/SqlTransaction.h"
#include "data/SqliteStatement.h"
#include "masterdata/CustomerStore.h"
#include "sms/ReminderQueue.h"
#include "sms/MobileNumber.h"
#include "sms/SmsQueueWriter.h"
#include "sms/SmsTemplates.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

// The values stored in PAY_Kind and AUD_Action; kindText() turns them into labels.
const QString PaymentLedger::KindPayment = QStringLiteral("PAYMENT");
const QString PaymentLedger::KindPayoff = QStringLiteral("PAYOFF");
const QString PaymentLedger::KindPrepayment = QStringLiteral("PREPAYMENT");
const QString PaymentLedger::KindReversal = QStringLiteral("REVERSAL");
const QString PaymentLedger::KindCarried = QStringLiteral("CARRIED");

namespace {
// Shorthand for storedAmount(), used when reading amount columns.
qint64 whole(const QVariant &v) { return PaymentLedger::storedAmount(v); }

// The refusal shown when the stored rows no longer match what the payment was worked out from. It
// goes with PaymentOutcome::stale and with the DbError thrown while writing rows.
const QString kChanged = QStringLiteral(
    "اقساط این فاکتور در این فاصله در پنجره یا دستگاه دیگری تغییر کرده است. اطلاعات دوباره خوانده شد؛ "
    "لطفاً مبلغ را بررسی کرده و دوباره ثبت نمایید.");
} // namespace

QVariant PaymentLedger::codeValue(const QString &code)
{
    // Trims the code and returns it as a number when the whole of it parses as a 64-bit integer.
    // This lets the bound value match a code column that holds numbers. For example, " 0123 "
    // binds as 123, while "A12" stays text.
    const QString t = code.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(t);
}

qint64 PaymentLedger::add(qint64 a, qint64 b)
{
    qint64 s = 0;
    // Checked addition: any sum of amounts that leaves the signed 64-bit range throws DbError
    // instead of wrapping.
    if (__builtin_add_overflow(a, b, &s))
        throw DbError(QStringLiteral("جمع مبالغ این فاکتور از حد مجاز برنامه بیشتر است و محاسبه نشد."),
                      QStringLiteral("64-bit overflow"));
    return s;
}

// Zero-padded 24-hour text, as written to PAY_Time, INSM_Pay_Time and AUD_Time.
QString PaymentLedger::timeText(const QTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }

QString PaymentLedger::installmentLeftSql(const SqlDialect &dialect)
{
    // On SQLite, a fee already stored as an integer is used as is, and any other value is rounded.
    // The paid and delay texts are read as REAL, rounded and subtracted: what was paid less its
    // delay part is what went to the installment. For example, fee 1000, paid "1200", delay "300"
    // gives max(0, 1000 - 900) = 100.
    if (!dialect.isServer())
        return QStringLiteral(
            "max(0, (CASE WHEN typeof(s.INSM_Fee) = 'integer' THEN s.INSM_Fee ELSE CAST(round(s.INSM_Fee) AS INTEGER) END) - "
            "(CAST(round(CAST(ifnull(s.INSM_Payed_Fee, '0') AS REAL)) AS INTEGER) - "
            "CAST(round(CAST(ifnull(s.INSM_Delay_Fee, '0') AS REAL)) AS INTEGER)))");
    // NUMERIC keeps whole rials exact; round() as SQLite's (halves away from zero).
    return dialect.wholeNumber(dialect.greatest(
        QStringLiteral("0"), QStringLiteral("round(s.INSM_Fee) - (round(%1) - round(%2))")
                                 .arg(dialect.numberFromText(QStringLiteral("s.INSM_Payed_Fee")),
                                      dialect.numberFromText(QStringLiteral("s.INSM_Delay_Fee")))));
}

QString PaymentLedger::installmentLeftQuickSql(const SqlDialect &dialect)
{
    // Most rows listed as not paid were never paid at all: their two texts need no reading as
    // numbers, which is most of the cost of the exact form on a long list.
    if (!dialect.isServer())
        return QStringLiteral("(CASE WHEN s.INSM_Payed_Fee = '0' AND s.INSM_Delay_Fee = '0' AND s.INSM_Fee >= 0 "
                              "THEN s.INSM_Fee ELSE %1 END)")
            .arg(installmentLeftSql(dialect));
    // On the server, a row with both texts "0" only needs its fee rounded and clamped at 0. Every
    // other row falls back to the exact form.
    return QStringLiteral("(CASE WHEN s.INSM_Payed_Fee = '0' AND s.INSM_Delay_Fee = '0' THEN %1 ELSE %2 END)")
        .arg(dialect.wholeNumber(dialect.greatest(QStringLiteral("0"), QStringLiteral("round(s.INSM_Fee)"))),
             installmentLeftSql(dialect));
}

QString PaymentLedger::unpaidRowSql()
{
    // Both placeholders are bound to the paid status, so the three tests together mean "status
    // differs from paid, or is missing".
    return QStringLiteral("(s.INSM_Status > ? OR s.INSM_Status < ? OR s.INSM_Status IS NULL)");
}

qint64 PaymentLedger::storedAmount(const QVariant &v)
{
    // A null column counts as 0.
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok && v.typeId() != QMetaType::Double)
        return n;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) && std::fabs(d) < 9.2e18 ? std::llround(d) : 0;
}

// Loads the collection rules once. Every account read by this ledger uses them, and
// accountReusable() compares an account's rules against them.
PaymentLedger::PaymentLedger(const QSqlDatabase &db) : m_db(db), m_rules(CollectionRules::load(db)) {}

QString PaymentLedger::kindText(const QString &kind)
{
    // Any kind not matched below, KindPayment included, gets the label used for a plain payment.
    if (kind == KindPayoff)
        return QStringLiteral("تسویه کامل");
    if (kind == KindPrepayment)
        return QStringLiteral("پیش پرداخت");
    if (kind == KindReversal)
        return QStringLiteral("برگشت پرداخت");
    if (kind == KindCarried)
        return QStringLiteral("پرداخت پیشین");
    return QStringLiteral("پرداخت");
}

// Delegates to InstallmentPayment so both places show the same message.
QString PaymentLedger::noUnpaidMessage() { return InstallmentPayment::noUnpaidMessage(); }

namespace {
// The columns an account is worked out from, first in both of its reads: the stamp keeps them all.
const QString kStampedColumns = QStringLiteral(
    "INSM_ID, INSM_Row, INSM_TDate, INSM_Fee, INSM_Payed_Fee, INSM_Delay_Fee, INSM_Delay_Day, INSM_Status");
// Must equal the number of names in kStampedColumns. addRowToStamp() reads exactly that many
// leading columns, so both SELECTs below must list those columns first.
constexpr int kStampedCount = 8;
// Room for the stamp of a schedule of a few dozen rows at once, rather than grown piece by piece.
constexpr qsizetype kStampReserve = 4096;

// Appends each stamped column's text followed by ':', then '|' to close the row. Any change in any
// of these columns of any row changes the stamp.
void addRowToStamp(const SqliteStatement &q, QByteArray &stamp)
{
    for (int c = 0; c < kStampedCount; ++c) {
        q.appendUtf8(c, stamp);
        stamp += ':';
    }
    stamp += '|';
}
} // namespace

void PaymentLedger::addLatestReceipt(qint64 invoiceNo, QByteArray &stamp) const
{
    // Adding the highest receipt number makes the stamp change after a payment or reversal, even
    // one that leaves the row columns as they were.
    SqliteStatement q(m_db, QStringLiteral("SELECT MAX(PAY_No) FROM Payments WHERE PAY_INVL_No = ?"),
                      SqliteStatement::Reuse::Kept);
    q.bind({invoiceNo});
    // MAX over no rows still yields one row with NULL, and whatever appendUtf8 writes for it is
    // appended.
    if (q.next())
        q.appendUtf8(0, stamp);
}

// Builds the same bytes as accountOf(), with the same columns, order and latest receipt, but
// without working out any fee. store() uses it to check a reused account cheaply.
QString PaymentLedger::stampOf(qint64 invoiceNo, const QString &customerCode) const
{
    QByteArray stamp;
    stamp.reserve(kStampReserve);
    {
        SqliteStatement q(m_db,
                          QStringLiteral("SELECT ") + kStampedColumns +
                              QStringLiteral(" FROM Installments WHERE INSM_INVL_No = ? AND INSM_CUST_Code = ? "
                                             "ORDER BY INSM_Row, rowid"),
                          SqliteStatement::Reuse::Kept);
        // The rows are ordered by INSM_Row and then rowid, as in accountOf(), so the two stamps
        // compare byte for byte.
        q.bind({invoiceNo, codeValue(customerCode)});
        while (q.next())
            addRowToStamp(q, stamp);
    }
    addLatestReceipt(invoiceNo, stamp);
    return QString::fromUtf8(stamp);
}

void PaymentLedger::readCustomer(InvoiceAccount &a) const
{
    SqliteStatement q(m_db,
                      QStringLiteral("SELECT CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Sex FROM Customers "
                                     "WHERE CUST_Type = ? AND CUST_Code = ? LIMIT 1"),
                      SqliteStatement::Reuse::Kept);
    q.bind({QStringLiteral("CUSTOMER"), codeValue(a.customerCode)});
    if (q.next()) {
        // First and last name are trimmed and joined with one space. The outer trim drops that
        // space when either part is empty.
        a.customerName = (q.text(0).trimmed() + QLatin1Char(' ') + q.text(1).trimmed()).trimmed();
        a.phone = q.text(2).trimmed();
        a.mobile = q.text(3).trimmed();
        a.customerSex = q.text(4).trimmed();
    }
}

std::optional<InvoiceAccount> PaymentLedger::accountOf(qint64 invoiceNo, const QString &customerCode,
                                                       const QDate &asOf, bool withCustomer) const
{
    // The account is filled from the stored rows. Rows paid in full are added to the stamp but not
    // to `rows`.
    InvoiceAccount a;
    a.invoiceNo = invoiceNo;
    a.asOf = asOf;
    a.rules = m_rules;
    QByteArray stamp;
    stamp.reserve(kStampReserve);
    {
        SqliteStatement q(m_db,
                          QStringLiteral("SELECT ") + kStampedColumns +
                              QStringLiteral(", INSM_Date, INSM_CUST_Code FROM Installments WHERE INSM_INVL_No = ? AND INSM_CUST_Code = ? "
                                             "ORDER BY INSM_Row, rowid"),
                          SqliteStatement::Reuse::Kept);
        q.bind({invoiceNo, codeValue(customerCode)});
        while (q.next()) {
            // Every row is stamped before the filters below, so paid and covered rows still take
            // part in the stale check.
            addRowToStamp(q, stamp);
            // The customer code and schedule date come from the first row read, paid or not. The
            // code is taken as stored rather than as the caller typed it.
            if (a.customerCode.isEmpty()) {
                a.customerCode = CustomerStore::codeText(q.value(9));
                a.scheduleDate = q.text(8).trimmed();
            }
            if (q.text(7).trimmed() == InstallmentPayment::paidStatus())
                continue;
            LedgerRow r;
            r.id = whole(q.value(0));
            r.row = int(whole(q.value(1)));
            r.dueDate = q.text(2).trimmed();
            // Negative stored amounts are treated as 0.
            r.fee = qMax<qint64>(0, whole(q.value(3)));
            r.paidDelay = qMax<qint64>(0, whole(q.value(5)));
            // The paid column holds installment and delay fee together, so the installment's part
            // is what is left after the delay part. For example, fee 1000, paid 700, delay 200
            // gives paidInstallment 500 and installmentLeft 500.
            r.paidInstallment = qMax<qint64>(0, whole(q.value(4)) - r.paidDelay);
            // Once the installment itself is paid its delay stops growing: the fee is the one of
            // the day it was paid.
            const bool installmentPaid = r.paidInstallment >= r.fee;
            // When the installment is still owed, the delay is counted from the due date to
            // `asOf`. Otherwise the stored INSM_Delay_Day is kept.
            r.daysLate = installmentPaid ? qMax<qint64>(0, whole(q.value(6))) : CollectionRules::daysLate(r.dueDate, asOf);
            qint64 fee = 0;
            try {
                // A delay formula that cannot be computed charges 0 for that row. Only the first
                // problem's message is kept on the account.
                fee = m_rules.delayFee(r.daysLate, r.fee);
            } catch (const FormulaError &e) {
                if (a.formulaProblem.isEmpty())
                    a.formulaProblem = e.message();
            }
            // The delay fee due never drops below what was already paid of it, so delayLeft()
            // cannot go negative through a smaller fee on an earlier day.
            r.delayDue = qMax(fee, r.paidDelay);
            if (r.left() <= 0)
                continue; // covered though not marked (an older file): nothing to pay
            a.rows << r;
        }
    }
    // With no open rows there is no account, and the stamp is left unfinished.
    if (a.rows.isEmpty())
        return std::nullopt;
    addLatestReceipt(invoiceNo, stamp);
    a.stamp = QString::fromUtf8(stamp);
    for (const LedgerRow &r : std::as_const(a.rows)) {
        // Totals go through add(), so an overflowing schedule throws instead of giving a wrong
        // sum.
        a.totalLeft = add(a.totalLeft, r.left());
        a.installmentsLeft = add(a.installmentsLeft, r.installmentLeft());
        const QDate due = JalaliDate::fromText(r.dueDate);
        // A row with an unreadable due date counts as due today. Rows due after `asOf` count
        // toward rowsNotDue, which the payoff discount uses.
        if (!due.isValid() || due <= asOf)
            a.dueLeft = add(a.dueLeft, r.left());
        else
            ++a.rowsNotDue;
    }
    if (withCustomer)
        readCustomer(a);
    return a;
}

bool PaymentLedger::accountReusable(const PaymentRequest &request) const
{
    // Every condition must hold. A missing or empty stamp, a different day, different rules or a
    // different customer all make store() read the account again.
    const std::optional<InvoiceAccount> &a = request.account;
    // Paid as read only when reading it again would give the same: the same invoice, customer,
    // day and rules, and the stamp the user saw.
    return a && !request.expectedStamp.isEmpty() && a->stamp == request.expectedStamp &&
           a->invoiceNo == request.invoiceNo && a->asOf == request.payDate && a->rules == m_rules &&
           !a->rows.isEmpty() && codeValue(a->customerCode) == codeValue(request.customerCode);
}

QList<AllocationLine> PaymentLedger::allocate(const QList<LedgerRow> &rows, qint64 amount, bool feeLast)
{
    QList<AllocationLine> lines;
    // A negative amount is treated as 0 and yields no lines.
    qint64 rest = qMax<qint64>(0, amount);
    // Rows are used in the order given, which is oldest first for an account, and a row is left
    // only when it is cleared or the cash runs out. Each line therefore has a positive total. For
    // example, rows of 500 plus 100 delay and of 1000, with 800 and the fee first: the first row
    // gets 100 and 500, the second gets 200 and keeps 800.
    for (const LedgerRow &r : rows) {
        if (rest <= 0)
            break;
        if (r.left() <= 0)
            continue;
        AllocationLine l;
        l.id = r.id;
        l.row = r.row;
        l.daysLate = r.daysLate;
        l.delayDue = r.delayDue;
        // Takes as much of what the row still owes as the remaining cash allows, and takes it off
        // the remaining cash.
        auto take = [&rest](qint64 owed) {
            const qint64 t = qMin(rest, owed);
            rest -= t;
            return t;
        };
        if (feeLast) {
            l.toInstallment = take(r.installmentLeft());
            l.toDelay = take(r.delayLeft());
        } else {
            l.toDelay = take(r.delayLeft());
            l.toInstallment = take(r.installmentLeft());
        }
        // What the row still owes after this line; writeRecord() marks the row paid when this is 0
        // or less.
        l.leftAfter = r.left() - l.total();
        lines << l;
    }
    return lines;
}

qint64 PaymentLedger::payoffDiscount(const InvoiceAccount &account) const
{
    // The rules decide the discount from what is left of the installments and how many rows are
    // not yet due.
    return m_rules.payoffDiscount(account.installmentsLeft, account.rowsNotDue);
}

qint64 PaymentLedger::payoffAmount(const InvoiceAccount &account) const
{
    // Delay fees are never discounted here: the discount comes off the full total left.
    return account.totalLeft - payoffDiscount(account);
}

PaymentOutcome PaymentLedger::pay(const PaymentRequest &request) { return store(request, Mode::Payment); }

PaymentOutcome PaymentLedger::payEarliestRow(const PaymentRequest &request)
{
    // Reads the account on the pay date, customer included, to find the amount the earliest open
    // row owes.
    const std::optional<InvoiceAccount> acc = account(request.invoiceNo, request.customerCode, request.payDate);
    if (!acc) {
        PaymentOutcome out;
        out.refusal = noUnpaidMessage();
        return out;
    }
    PaymentRequest r = request;
    // Passing the stamp and the account just read lets store() reuse them after only a stamp
    // check.
    r.amount = acc->rows.first().left();
    r.expectedStamp = acc->stamp;
    r.account = acc;
    return pay(r);
}

PaymentOutcome PaymentLedger::payoff(const PaymentRequest &request) { return store(request, Mode::Payoff); }

PaymentOutcome PaymentLedger::store(const PaymentRequest &request, Mode mode)
{
    PaymentOutcome out;
    // Stores the message in the outcome and returns it, so receiptNo stays 0.
    auto refuse = [&out](const QString &why) {
        out.refusal = why;
        return out;
    };
    if (!request.payDate.isValid())
        return refuse(QStringLiteral("تاریخ پرداخت معتبر نمی باشد."));
    if (!request.payTime.isValid())
        return refuse(QStringLiteral("ساعت پرداخت معتبر نمی باشد."));
    if (!InstallmentPayment::payModes().contains(request.payMode))
        return refuse(QStringLiteral("نحوه پرداخت را از فهرست انتخاب نمایید."));
    // A payoff may come with amount 0: it is checked against the payoff amount further down.
    if (request.amount <= 0 && mode == Mode::Payment)
        return refuse(QStringLiteral("مبلغ پرداختی باید بیشتر از صفر باشد."));
    if (request.amount > AmountInput::MaxAmount)
        return refuse(QStringLiteral("مبلغ پرداختی بیش از حد مجاز است."));

    // Everything from here runs inside this transaction, and only the commit near the end makes it
    // lasting. The early returns below never reach the commit.
    SqlTransaction transaction(m_db);
    // Customer name and phones are read only when a receipt SMS text is set, since only that SMS
    // uses them.
    const bool withCustomer = !m_rules.receiptSmsTemplate.trimmed().isEmpty();
    std::optional<InvoiceAccount> acc;
    if (accountReusable(request)) {
        // The rows the user saw, still as stored: only their stamp is read again.
        if (stampOf(request.invoiceNo, request.customerCode) != request.expectedStamp) {
            out.stale = true;
            return refuse(kChanged);
        }
        acc = request.account;
        if (withCustomer)
            readCustomer(*acc);
    } else {
        acc = accountOf(request.invoiceNo, request.customerCode, request.payDate, withCustomer);
        if (!acc)
            return refuse(noUnpaidMessage());
        // An account read afresh is still refused when the user saw another stamp, because the
        // amount was worked out from rows that have changed since.
        if (!request.expectedStamp.isEmpty() && acc->stamp != request.expectedStamp) {
            out.stale = true;
            return refuse(kChanged);
        }
    }
    QList<AllocationLine> lines;
    qint64 discount = 0;
    if (mode == Mode::Payoff) {
        discount = payoffDiscount(*acc);
        // The payoff amount must match exactly what this account gives now. Any difference means
        // the shown figure is out of date, so the payoff is refused as stale.
        if (request.amount != acc->totalLeft - discount) {
            out.stale = true;
            return refuse(kChanged);
        }
        // The discount forgives the installments furthest away first; fees are never forgiven.
        QList<LedgerRow> rows = acc->rows;
        QHash<int, qint64> waived;
        qint64 rest = discount;
        for (auto it = rows.rbegin(); it != rows.rend() && rest > 0; ++it) {
            const qint64 w = qMin(rest, it->installmentLeft());
            it->paidInstallment += w;
            waived[it->row] = w;
            rest -= w;
        }
        // The cash is spread over the rows as reduced by the discount. Because the amount equals
        // what is left after the discount, every row ends at 0.
        lines = allocate(rows, request.amount, m_rules.feeLast);
        // Each line records what its row was forgiven; rows with nothing forgiven get 0.
        for (AllocationLine &l : lines)
            l.waived = waived.value(l.row);
        // A row the discount covers whole gets no cash and still closes.
        for (const LedgerRow &r : std::as_const(rows))
            if (waived.value(r.row) > 0 && std::none_of(lines.cbegin(), lines.cend(), [&](const auto &l) { return l.row == r.row; })) {
                AllocationLine l;
                l.id = r.id;
                l.row = r.row;
                l.waived = waived.value(r.row);
                l.daysLate = r.daysLate;
                l.delayDue = r.delayDue;
                lines << l;
            }
    } else {
        // A partial payment is allowed, but paying more than the invoice owes is refused. Both
        // figures use English locale grouping in the message.
        if (request.amount > acc->totalLeft)
            return refuse(QStringLiteral("مبلغ پرداختی (%1 ریال) بیشتر از کل مانده این فاکتور (%2 ریال) است. اطلاعاتی ثبت نشد.")
                              .arg(QLocale(QLocale::English).toString(request.amount),
                                   QLocale(QLocale::English).toString(acc->totalLeft)));
        lines = allocate(acc->rows, request.amount, m_rules.feeLast);
    }
    PaymentRequest r = request;
    // The code is written as stored on the rows, not as the caller typed it.
    r.customerCode = acc->customerCode;
    // Row sums move from `acc->rows` as read, while the payoff's reduced copy only shaped the
    // lines.
    out.receiptNo = writeRecord(mode == Mode::Payoff ? KindPayoff : KindPayment, r, request.amount, discount, lines, acc->rows);
    audit(mode == Mode::Payoff ? KindPayoff : KindPayment, out.receiptNo, request.invoiceNo, request.amount,
          request.description, request.user, request.payDate, request.payTime);
    queueReceiptSms(*acc, out.receiptNo, r);
    // The desk notice and the commit come after every write and the queued SMS.
    DeskNotice::send(m_db, DeskNotice::Kind::Payments);
    transaction.commit();
    out.lines = lines;
    return out;
}

qint64 PaymentLedger::writeRecord(const QString &kind, const PaymentRequest &request, qint64 amount, qint64 discount,
                                  const QList<AllocationLine> &lines, const QList<LedgerRow> &rows)
{
    // The receipt number is taken inside the caller's transaction.
    const qint64 no = Sql::nextNumber(m_db, QStringLiteral("Payments"), QStringLiteral("PAY_No"));
    const QString date = JalaliDate::toText(request.payDate);
    {
        SqliteStatement q(m_db,
                          QStringLiteral("INSERT INTO Payments (PAY_No, PAY_Kind, PAY_Date, PAY_Time, PAY_User, PAY_Amount, "
                                         "PAY_Discount, PAY_Pay_Mode, PAY_Tracking_Code, PAY_Description, PAY_INVL_No, "
                                         "PAY_CUST_Code, PAY_Reverses, PAY_Reversed_By) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL)"),
                          SqliteStatement::Reuse::Kept);
        // A new record reverses nothing and is not reversed, so both link columns start as NULL.
        q.bind({no, kind, date, timeText(request.payTime), request.user.trimmed(), amount, discount, request.payMode,
                request.trackingCode.trimmed(), request.description.trimmed(), request.invoiceNo,
                codeValue(request.customerCode)});
        q.next();
    }
    SqliteStatement alloc(m_db,
                          QStringLiteral("INSERT INTO PaymentAllocations (PAYA_PAY_No, PAYA_INVL_No, PAYA_INSM_Row, "
                                         "PAYA_INSM_ID, PAYA_Installment, PAYA_Delay_Fee, PAYA_Waived, PAYA_Delay_Day, "
                                         "PAYA_Fee_Due) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          SqliteStatement::Reuse::Kept);
    // The row's sums move by what this payment gives it; it is paid once nothing is left of it.
    SqliteStatement row(m_db,
                        QStringLiteral("UPDATE Installments SET INSM_Status = ?, INSM_Pay_Date = ?, "
                                       "INSM_Payed_Fee = ?, INSM_Delay_Day = ?, INSM_Delay_Fee = ?, INSM_Pay_Time = ?, "
                                       "INSM_Tracking_Code = ?, INSM_Pay_Mode = ?, INSM_Pay_Description = ? "
                                       "WHERE INSM_INVL_No = ? AND INSM_Row = ? AND INSM_CUST_Code = ? AND "
                                       "coalesce(INSM_Status, '') <> ?"),
                        SqliteStatement::Reuse::Kept);
    for (const AllocationLine &l : lines) {
        // The allocation line stores the cash split, the amount forgiven, and the days late and
        // fee due on which the split was made.
        alloc.bind({no, request.invoiceNo, l.row, l.id, l.toInstallment, l.toDelay, l.waived, l.daysLate, l.delayDue});
        alloc.next();
        alloc.reset();

        // The row's sums as read in this transaction, moved by what this payment gives it.
        const auto was = std::find_if(rows.cbegin(), rows.cend(), [&](const LedgerRow &r) { return r.row == l.row; });
        if (was == rows.cend())
            throw DbError(kChanged, QStringLiteral("installment row gone"));
        // The paid column holds both parts together, so the cash of this line is added on top of
        // both earlier parts. An amount forgiven is kept only in the allocation line.
        const qint64 paid = add(add(was->paidInstallment, was->paidDelay), l.total());
        const qint64 delayPaid = add(was->paidDelay, l.toDelay);
        const bool closed = l.leftAfter <= 0;
        // The amounts go in as text, as in the stored columns. The WHERE clause skips a row that
        // is already paid.
        row.bind({closed ? InstallmentPayment::paidStatus() : InstallmentPayment::unpaidStatus(), date,
                  QString::number(paid), QString::number(l.daysLate), QString::number(delayPaid),
                  timeText(request.payTime), request.trackingCode.trimmed(), request.payMode,
                  request.description.trimmed(), request.invoiceNo, l.row, codeValue(request.customerCode),
                  InstallmentPayment::paidStatus()});
        row.next();
        // No row changed means the row was paid or removed since it was read. This throws with the
        // stale message instead of recording cash against nothing.
        if (row.changes() < 1)
            throw DbError(kChanged, QStringLiteral("installment row not updated"));
        row.reset();
        // A paid row needs no more reminders.
        if (closed)
            ReminderQueue::withdraw(m_db, request.invoiceNo, l.row);
    }
    return no;
}

PaymentOutcome PaymentLedger::reverse(qint64 receiptNo, const QString &reason, const QString &user, int role,
                                      const QDate &date, const QTime &time)
{
    // PaymentReversal, a friend class, does the work with this ledger's database and rules.
    return PaymentReversal(*this).reverse(receiptNo, reason, user, role, date, time);
}

qint64 PaymentLedger::recordPrepaymentWithin(qint64 invoiceNo, const QString &customerCode, const QDate &payDate,
                                             const QTime &payTime, const QString &payMode, const QString &trackingCode,
                                             const QString &user)
{
    // Only an invoice whose first open row is row 0, the prepayment, gets a record here. Otherwise
    // 0 is returned and nothing is written.
    const std::optional<InvoiceAccount> acc = account(invoiceNo, customerCode, payDate);
    if (!acc || acc->rows.isEmpty() || acc->rows.first().row != 0)
        return 0;
    const LedgerRow &first = acc->rows.first();
    PaymentRequest r;
    r.invoiceNo = invoiceNo;
    r.customerCode = acc->customerCode;
    r.payDate = payDate;
    // A missing time becomes midnight, and an unknown pay mode becomes the first known one, so the
    // sale is never refused here.
    r.payTime = payTime.isValid() ? payTime : QTime(0, 0);
    r.payMode = InstallmentPayment::payModes().contains(payMode) ? payMode : InstallmentPayment::payModes().first();
    r.trackingCode = trackingCode;
    r.user = user;
    // The whole of what row 0 owes is paid, with no stamp check and no SMS, in the caller's
    // transaction.
    const QList<AllocationLine> lines = allocate({first}, first.left(), m_rules.feeLast);
    if (lines.isEmpty())
        return 0;
    const qint64 no = writeRecord(KindPrepayment, r, first.left(), 0, lines, acc->rows);
    audit(KindPrepayment, no, invoiceNo, first.left(), QString(), user, r.payDate, r.payTime);
    return no;
}

void PaymentLedger::queueReceiptSms(const InvoiceAccount &account, qint64 receiptNo, const PaymentRequest &request)
{
    // Nothing is queued without a receipt text or a number that looks like a mobile.
    if (m_rules.receiptSmsTemplate.trimmed().isEmpty() || !MobileNumber::looksLikeMobile(account.mobile))
        return;
    {
        SqliteStatement q(m_db, QStringLiteral("SELECT SET_USE_SMS FROM Settings ORDER BY rowid LIMIT 1"),
                          SqliteStatement::Reuse::Kept);
        // SMS must also be switched on in the first Settings row, whose SET_USE_SMS text must be
        // exactly "TRUE".
        if (!q.next() || q.text(0) != QLatin1String("TRUE"))
            return;
    }
    // Read inside the same transaction, so the record already exists and [REMAIN] is what is left
    // after this payment. It is 0 if the record is not found.
    const std::optional<PaymentRecord> rec = record(receiptNo);
    const SmsTemplates::Values values = {
        {QStringLiteral("[SEX]"), SmsTemplates::CustomerTitle(account.customerSex)},
        {QStringLiteral("[NAME]"), account.customerName},
        {QStringLiteral("[INVOICE]"), QString::number(account.invoiceNo)},
        {QStringLiteral("[RECEIPT]"), QString::number(receiptNo)},
        {QStringLiteral("[AMOUNT]"), QString::number(request.amount)},
        {QStringLiteral("[PAYDATE]"), JalaliDate::toText(request.payDate)},
        {QStringLiteral("[REMAIN]"), QString::number(rec ? rec->invoiceLeftAfter : 0)},
    };
    SmsQueueWriter(m_db).append(account.mobile, SmsTemplates::ApplySMSTemplate(m_rules.receiptSmsTemplate, values),
                                QDateTime::currentDateTime());
}

void PaymentLedger::settleEmptyRowsWithin(qint64 invoiceNo, const QString &customerCode, const QDate &date)
{
    // Rows whose fee is 0 are marked paid on `date`, with any status other than paid counting as
    // open. This lets an invoice with a prepayment of 0 close.
    SqliteStatement q(m_db,
                      QStringLiteral("UPDATE Installments SET INSM_Status = ?, INSM_Pay_Date = ? WHERE INSM_INVL_No = ? "
                                     "AND INSM_CUST_Code = ? AND coalesce(INSM_Status, '') <> ? AND INSM_Fee = 0"),
                      SqliteStatement::Reuse::Kept);
    q.bind({InstallmentPayment::paidStatus(), JalaliDate::toText(date), invoiceNo, codeValue(customerCode),
            InstallmentPayment::paidStatus()});
    q.next();
}

void PaymentLedger::audit(const QString &action, qint64 receiptNo, qint64 invoiceNo, qint64 amount,
                          const QString &reason, const QString &user, const QDate &date, const QTime &time)
{
    // The audit ID comes from the same next-number helper as receipts.
    const qint64 id = Sql::nextNumber(m_db, QStringLiteral("AuditLog"), QStringLiteral("AUD_ID"));
    SqliteStatement q(m_db,
                      QStringLiteral("INSERT INTO AuditLog (AUD_ID, AUD_Date, AUD_Time, AUD_User, AUD_Action, AUD_PAY_No, "
                                     "AUD_INVL_No, AUD_Amount, AUD_Reason) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      SqliteStatement::Reuse::Kept);
    // The moment of the record is the computer's: the pay date may be typed for an earlier day.
    const QDateTime now = QDateTime::currentDateTime();
    Q_UNUSED(date)
    Q_UNUSED(time)
    q.bind({id, JalaliDate::toText(now.date()), timeText(now.time()), user.trimmed(), action, receiptNo, invoiceNo, amount,
            reason.trimmed()});
    q.next();
}

namespace {
// Column indexes follow kRecordColumns. Missing reversal links read as 0.
PaymentRecord recordFrom(const SqliteStatement &q)
{
    PaymentRecord p;
    p.receiptNo = q.integer(0);
    p.kind = q.text(1);
    p.date = q.text(2);
    p.time = q.text(3);
    p.user = q.text(4);
    p.amount = q.integer(5);
    p.discount = q.integer(6);
    p.payMode = q.text(7);
    p.trackingCode = q.text(8);
    p.description = q.text(9);
    p.invoiceNo = q.integer(10);
    p.customerCode = CustomerStore::codeText(q.value(11));
    p.reverses = q.isNull(12) ? 0 : q.integer(12);
    p.reversedBy = q.isNull(13) ? 0 : q.integer(13);
    return p;
}
const QString kRecordColumns = QStringLiteral(
    "PAY_No, PAY_Kind, PAY_Date, PAY_Time, PAY_User, PAY_Amount, PAY_Discount, PAY_Pay_Mode, PAY_Tracking_Code, "
    "PAY_Description, PAY_INVL_No, PAY_CUST_Code, PAY_Reverses, PAY_Reversed_By");
} // namespace

// The lines of each record are not read; record() gives them.
QList<PaymentRecord> PaymentLedger::payments(qint64 invoiceNo) const
{
    QList<PaymentRecord> list;
    SqliteStatement q(m_db,
                      QStringLiteral("SELECT ") + kRecordColumns +
                          QStringLiteral(" FROM Payments WHERE PAY_INVL_No = ? ORDER BY PAY_No"),
                      SqliteStatement::Reuse::Kept);
    q.bind({invoiceNo});
    while (q.next())
        list << recordFrom(q);
    return list;
}

// The record is read first; a missing receipt returns nullopt before the lines are read.
std::optional<PaymentRecord> PaymentLedger::recordOf(qint64 receiptNo, bool withBalance) const
{
    std::optional<PaymentRecord> p;
    {
        SqliteStatement q(m_db, QStringLiteral("SELECT ") + kRecordColumns + QStringLiteral(" FROM Payments WHERE PAY_No = ?"),
                          SqliteStatement::Reuse::Kept);
        q.bind({receiptNo});
        if (!q.next())
            return std::nullopt;
        p = recordFrom(q);
    }
    {
        SqliteStatement q(m_db,
                          QStringLiteral("SELECT PAYA_INSM_ID, PAYA_INSM_Row, PAYA_Delay_Fee, PAYA_Installment, PAYA_Waived, "
                                         "PAYA_Delay_Day, PAYA_Fee_Due FROM PaymentAllocations WHERE PAYA_PAY_No = ? "
                                         "ORDER BY PAYA_INSM_Row"),
                          SqliteStatement::Reuse::Kept);
        q.bind({receiptNo});
        // The lines come in row order, holding what the receipt gave to each row.
        while (q.next()) {
            AllocationLine l;
            l.id = q.integer(0);
            l.row = int(q.integer(1));
            l.toDelay = q.integer(2);
            l.toInstallment = q.integer(3);
            l.waived = q.integer(4);
            l.daysLate = q.integer(5);
            l.delayDue = q.integer(6);
            p->lines << l;
        }
    }
    if (withBalance) {
        // The installments of the invoice less everything paid or forgiven of them up to this record.
        SqliteStatement fees(m_db,
                             QStringLiteral("SELECT INSM_Fee FROM Installments WHERE INSM_INVL_No = ? AND INSM_CUST_Code = ?"),
                             SqliteStatement::Reuse::Kept);
        fees.bind({p->invoiceNo, codeValue(p->customerCode)});
        // The sum of every installment fee on the invoice, through add() so overflow throws.
        qint64 owed = 0;
        while (fees.next())
            owed = add(owed, whole(fees.value(0)));
        SqliteStatement paid(m_db,
                             QStringLiteral("SELECT SUM(PAYA_Installment + PAYA_Waived) FROM PaymentAllocations "
                                            "WHERE PAYA_INVL_No = ? AND PAYA_PAY_No <= ?"),
                             SqliteStatement::Reuse::Kept);
        paid.bind({p->invoiceNo, receiptNo});
        // Cash to installments plus amounts forgiven, over every allocation of the invoice up to
        // this receipt number, comes off the total of the fees. Delay fees play no part in this
        // balance.
        p->invoiceLeftAfter = owed - (paid.next() ? paid.integer(0) : 0);
    }
    return p;
}
