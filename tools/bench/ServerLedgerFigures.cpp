/*
 * Times three writes on the server: saving an invoice with its schedule and reminders, paying
 * three rows of it, and reversing that payment. Each is done by the program (ProgramSide) and by
 * hand-written libpq statements through RawServer, and the stored rows are then compared. The two
 * sides use separate invoice ranges: sale k is numbered kProgramFirst + k or kRawFirst + k.
 * ledgerDigest reads one invoice across six tables, and sameLedgers compares the program's k-th
 * invoice with raw's k-th. The steps build on each other: the payment pays invoices the save
 * stored, and the reversal undoes the recorded payments. measure therefore returns as soon as a
 * step throws. Every raw write goes through transaction, which takes the write lock before any
 * MAX-based number is read.
 */
#include "ServerLedgerFigures.h"
#include "BenchRun.h"
#include "ProgramSide.h"
#include "RawServer.h"
#include "SaveFigures.h"
#include "SeededDatabase.h"

#include "common/JalaliDate.h"
#include "data/SqlDialect.h"

#include <QDateTime>
#include <QLocale>
#include <stdexcept>

namespace ServerLedgerFigures {

using BenchRun::say;

namespace {

// Status texts written to and compared against insm_status for paid and unpaid rows.
const QByteArray kPaid = QStringLiteral("پرداخت شد").toUtf8();
const QByteArray kUnpaid = QStringLiteral("پرداخت نشده").toUtf8();
// Apart from the numbers figures 8 and 10 give their sales on the file, which the copy may hold.
constexpr qint64 kProgramFirst = 4'000'000'000;
// The two ranges are a billion apart. With turns + 1 sales per side, they cannot meet unless turns
// reaches that size.
constexpr qint64 kRawFirst = 5'000'000'000;

// A null variant becomes an empty byte array. Any other value is sent as its string form in UTF-8.
QByteArray text(const QVariant &v) { return v.isNull() ? QByteArray() : v.toString().toUtf8(); }
QByteArray number(qint64 v) { return QByteArray::number(v); }

// A sum or number as the server writes it, in whole rials.
qint64 whole(const QString &cell)
{
    // Same reading as the follow-up figures: "1500.00" fails the integer parse and truncates to
    // 1500, and an empty cell becomes 0.
    bool ok = false;
    const qint64 v = cell.toLongLong(&ok);
    return ok ? v : qint64(cell.toDouble());
}

// Builds one placeholder per column. Table "InvoiceList" with columns A and B gives "INSERT INTO
// invoicelist (a, b) VALUES ($1, $2)". Names are lowercased to match the server's folding of
// unquoted names. The same columns always give the same text.
QByteArray insertSql(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (int i = 1; i <= columns.size(); ++i)
        marks << QStringLiteral("$%1").arg(i);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table.toLower(), columns.join(QStringLiteral(", ")).toLower(),
                                                                 marks.join(QStringLiteral(", ")))
        .toUtf8();
}

// One write transaction as the program makes it on the server: BEGIN, then the shop's write lock
// (receipt, installment and message numbers are the next after the highest stored, so two desks
// must not take the same), the work, COMMIT; rolled back on a failure.
template<class Work>
auto transaction(RawServer &raw, Work work)
{
    // BEGIN is sent outside the try, so a failed BEGIN sends no ROLLBACK.
    raw.exec("BEGIN");
    try {
        // The key comes from SqlDialect, so raw and the program contend for the same lock. A
        // transaction-level advisory lock is released by COMMIT or ROLLBACK, so no unlock call is
        // needed.
        raw.rows("write_lock", "SELECT pg_advisory_xact_lock($1)", {number(SqlDialect::writeLockKey())});
        // The work's value becomes transaction's return type. This is why work must return a
        // value; insertSale's lambda returns 0 for that reason.
        auto result = work();
        raw.exec("COMMIT");
        return result;
    } catch (...) {
        // The original exception is rethrown after the rollback, so measure's catch reports it.
        raw.exec("ROLLBACK");
        throw;
    }
}

// The sale's header, lines, mark, schedule and reminders, one prepared INSERT per row.
void insertSale(RawServer &raw, const RawSide::Sale &sale)
{
    transaction(raw, [&] {
        QList<QByteArray> values;
        for (const QVariant &v : sale.header)
            values << text(v);
        // The header values are bound in the order of RawSide::headerColumns, so sale.header must
        // list them in that order.
        raw.rows("sale_header", insertSql(QStringLiteral("InvoiceList"), RawSide::headerColumns()), values);
        for (const QVariantList &item : sale.items) {
            values.clear();
            for (const QVariant &v : item)
                values << text(v);
            raw.rows("sale_item", insertSql(QStringLiteral("InvoiceData"), RawSide::itemColumns()), values);
        }
        raw.rows("sale_mark", "UPDATE invoicelist SET invl_installmented = 'TRUE' WHERE invl_no = $1 AND invl_cust_code = $2",
                 {number(sale.invoiceNo), number(sale.customerCode)});
        // The next id is read under the lock and then incremented per row. With a MAX of 900 and
        // 37 rows, the ids are 901 to 937.
        qint64 id = whole(raw.rows("sale_next_insm", "SELECT COALESCE(MAX(insm_id), 0) + 1 FROM installments", {}).value(0));
        // INSM_ID is put before the schedule columns, so each row's values begin with its id.
        const QByteArray schedule = insertSql(QStringLiteral("Installments"), QStringList{QStringLiteral("INSM_ID")} + RawSide::installmentColumns());
        for (const QVariantList &row : sale.installments) {
            values = {number(id++)};
            for (const QVariant &v : row)
                values << text(v);
            raw.rows("sale_insm", schedule, values);
        }
        id = whole(raw.rows("sale_next_sms", "SELECT COALESCE(MAX(sms_id), 0) + 1 FROM smslist", {}).value(0));
        const QByteArray sms = insertSql(QStringLiteral("SMSList"), QStringList{QStringLiteral("SMS_ID")} + RawSide::reminderColumns());
        // Each reminder linked to its row, to be sent at 09:00 of the due day (no other steps are set).
        qsizetype reminder = 0;
        // A second pass over the schedule. Rows whose first value is 0 get no reminder, and
        // sale.reminders is consumed in order, one entry per remaining row. Its count must equal
        // the number of non-zero rows, or at() runs past its end; 37 rows give 36 reminders.
        for (const QVariantList &row : sale.installments) {
            const qint64 installment = row.value(0).toLongLong();
            if (installment == 0)
                continue;
            const QVariantList &message = sale.reminders.at(reminder++);
            // Sent at 09:00 of the due day, written in the Gregorian calendar as the program writes it.
            const QString day = JalaliDate::fromText(row.value(8).toString()).toString(QStringLiteral("yyyy-MM-dd"));
            const QString moment = day + QStringLiteral(" 09:00");
            values = {number(id)};
            for (const QVariant &v : message)
                values << text(v);
            // Replaces the fourth bound value, the message's third column after the id, with the
            // moment including seconds: "<day> 09:00:00".
            values[3] = (moment + QStringLiteral(":00")).toUtf8();
            raw.rows("sale_sms", sms, values);
            // The link stores the moment without seconds, at step 0, keyed by invoice and
            // installment row.
            raw.rows("sale_link",
                     "INSERT INTO smsreminders (smsr_sms_id, smsr_invl_no, smsr_insm_row, smsr_step, smsr_moment) "
                     "VALUES ($1, $2, $3, 0, $4)",
                     {number(id), number(sale.invoiceNo), number(installment), moment.toUtf8()});
            // The id advances only after both inserts, so each message and its link share one id.
            ++id;
        }
        return 0;
    });
}

// The next audit id is read by MAX + 1. Both callers run inside transaction, so the write lock
// covers it. The date and time come from the computer clock, which is why ledgerDigest leaves them
// out.
void writeAudit(RawServer &raw, const char *action, qint64 receiptNo, qint64 invoiceNo, qint64 amount, const QString &user,
                const QString &reason)
{
    // The moment of the record is the computer's, as the program stores it.
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray id = raw.rows("ledger_next_audit", "SELECT COALESCE(MAX(aud_id), 0) + 1 FROM auditlog", {}).value(0).toUtf8();
    raw.rows("ledger_audit",
             "INSERT INTO auditlog (aud_id, aud_date, aud_time, aud_user, aud_action, aud_pay_no, aud_invl_no, aud_amount, "
             "aud_reason) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
             {id, JalaliDate::toText(now.date()).toUtf8(), now.time().toString(QStringLiteral("HH:mm:ss")).toUtf8(), user.toUtf8(),
              action, number(receiptNo), number(invoiceNo), number(amount), reason.toUtf8()});
}

// Used for both payments and reversals; it must run under the write lock for the number to stay
// unique.
qint64 nextReceipt(RawServer &raw)
{
    return whole(raw.rows("ledger_next_receipt", "SELECT COALESCE(MAX(pay_no), 0) + 1 FROM payments", {}).value(0));
}

// The invoice's `rows` earliest open rows paid whole (none of them late), as raw SQLite does it.
RawSide::LedgerPaid payRows(RawServer &raw, qint64 invoiceNo, qint64 customerCode, int rows, const RawSide::LedgerEntry &entry)
{
    return transaction(raw, [&] {
        // Open rows are those not marked paid, with a NULL status counted as open through
        // COALESCE. They are taken earliest by insm_row, at most `rows` of them.
        const QStringList open = raw.rows("ledger_open",
                                          "SELECT rowid, insm_id, insm_row, insm_fee, insm_payed_fee, insm_delay_fee FROM installments "
                                          "WHERE insm_invl_no = $1 AND COALESCE(insm_status, '') <> $2 ORDER BY insm_row LIMIT $3",
                                          {number(invoiceNo), kPaid, number(rows)});
        // Throwing here rolls the whole transaction back through transaction.
        if (open.size() < rows)
            throw std::runtime_error("raw payment: fewer open rows than asked for");
        struct Open {
            qint64 rowid, id, row, left, paid, delayPaid;
        };
        QList<Open> opened;
        RawSide::LedgerPaid out;
        out.invoiceNo = invoiceNo;
        for (const QString &line : open) {
            const QStringList c = line.split(QLatin1Char('|'));
            const qint64 fee = whole(c[3]), paid = whole(c[4]), delayPaid = whole(c[5]);
            // The amount paid so far includes delay fees, so only paid - delayPaid counts toward
            // the fee. For a fee of 1000 with 300 paid, 50 of it delay, the fee part is 250 and
            // 750 is left. The payment's amount is the sum of what is left on each row.
            opened.append({whole(c[0]), whole(c[1]), whole(c[2]), fee - (paid - delayPaid), paid, delayPaid});
            out.amount += opened.last().left;
        }
        out.receiptNo = nextReceipt(raw);
        raw.rows("ledger_payment",
                 "INSERT INTO payments (pay_no, pay_kind, pay_date, pay_time, pay_user, pay_amount, pay_discount, pay_pay_mode, "
                 "pay_tracking_code, pay_description, pay_invl_no, pay_cust_code) "
                 "VALUES ($1, 'PAYMENT', $2, $3, $4, $5, 0, $6, $7, '', $8, $9)",
                 {number(out.receiptNo), entry.date.toUtf8(), entry.time.toUtf8(), entry.user.toUtf8(), number(out.amount),
                  entry.payMode.toUtf8(), entry.trackingCode.toUtf8(), number(invoiceNo), number(customerCode)});
        for (const Open &o : opened) {
            // One allocation per row, for what was left on it. Delay fee, waived amount, delay
            // days and fee due are zero because these rows are not late.
            raw.rows("ledger_allocation",
                     "INSERT INTO paymentallocations (paya_pay_no, paya_invl_no, paya_insm_row, paya_insm_id, paya_installment, "
                     "paya_delay_fee, paya_waived, paya_delay_day, paya_fee_due) VALUES ($1, $2, $3, $4, $5, 0, 0, 0, 0)",
                     {number(out.receiptNo), number(invoiceNo), number(o.row), number(o.id), number(o.left)});
            // Stored as text, as the program writes the row's sums.
            raw.rows("ledger_paid_row",
                     "UPDATE installments SET insm_status = $1, insm_pay_date = $2, insm_payed_fee = $3, insm_delay_day = '0', "
                     "insm_delay_fee = $4, insm_pay_time = $5, insm_tracking_code = $6, insm_pay_mode = $7, "
                     "insm_pay_description = '' WHERE rowid = $8",
                     {kPaid, entry.date.toUtf8(), number(o.paid + o.left), number(o.delayPaid), entry.time.toUtf8(),
                      entry.trackingCode.toUtf8(), entry.payMode.toUtf8(), number(o.rowid)});
            // The rows are kept for the checks in measure; the rowids are what reversePayment
            // resets.
            out.rows << int(o.row);
            out.rowids << o.rowid;
        }
        // The paid rows' reminders not yet sent are taken back: their messages deleted, the links
        // left waiting, in one statement.
        QStringList paidRows;
        for (const Open &o : opened)
            paidRows << QString::number(o.row);
        // The CTE deletes the unsent messages linked to these rows, then sets only those links'
        // sms_id to 0. Rows 1, 2, 3 become the array literal "{1,2,3}". The smsr_sms_id > 0 filter
        // skips links already withdrawn.
        raw.rows("ledger_withdraw",
                 "WITH gone AS (DELETE FROM smslist WHERE sms_sended = 'FALSE' AND sms_id IN (SELECT smsr_sms_id FROM "
                 "smsreminders WHERE smsr_invl_no = $1 AND smsr_insm_row = ANY($2::numeric[]) AND smsr_sms_id > 0) "
                 "RETURNING sms_id) UPDATE smsreminders SET smsr_sms_id = 0 WHERE smsr_invl_no = $1 AND smsr_sms_id IN "
                 "(SELECT sms_id FROM gone)",
                 {number(invoiceNo), (QLatin1Char('{') + paidRows.join(QLatin1Char(',')) + QLatin1Char('}')).toUtf8()});
        // The audit row is written last, with the positive amount, before COMMIT.
        writeAudit(raw, "PAYMENT", out.receiptNo, invoiceNo, out.amount, entry.user, QString());
        return out;
    });
}

// That payment reversed: record and allocations copied negated, the original marked, its rows set
// back to the values the schedule wrote (no other payment stood on them), the audit row.
qint64 reversePayment(RawServer &raw, const RawSide::LedgerPaid &paid, const RawSide::LedgerEntry &entry)
{
    return transaction(raw, [&] {
        const qint64 no = nextReceipt(raw);
        // Copies the original payment with its amount and discount negated, its description set to
        // the reason, and pay_reverses pointing to the original receipt.
        raw.rows("ledger_reversal",
                 "INSERT INTO payments (pay_no, pay_kind, pay_date, pay_time, pay_user, pay_amount, pay_discount, pay_pay_mode, "
                 "pay_tracking_code, pay_description, pay_invl_no, pay_cust_code, pay_reverses) "
                 "SELECT $1, 'REVERSAL', $2, $3, $4, -pay_amount, -COALESCE(pay_discount, 0), pay_pay_mode, pay_tracking_code, $5, "
                 "pay_invl_no, pay_cust_code, pay_no FROM payments WHERE pay_no = $6",
                 {number(no), entry.date.toUtf8(), entry.time.toUtf8(), entry.user.toUtf8(), entry.reason.toUtf8(),
                  number(paid.receiptNo)});
        // Allocations are copied with their sums negated; delay days and fee due are kept as they
        // were.
        raw.rows("ledger_negated",
                 "INSERT INTO paymentallocations (paya_pay_no, paya_invl_no, paya_insm_row, paya_insm_id, paya_installment, "
                 "paya_delay_fee, paya_waived, paya_delay_day, paya_fee_due) SELECT $1, paya_invl_no, paya_insm_row, paya_insm_id, "
                 "-paya_installment, -paya_delay_fee, -paya_waived, paya_delay_day, paya_fee_due FROM paymentallocations "
                 "WHERE paya_pay_no = $2",
                 {number(no), number(paid.receiptNo)});
        // Only whether pay_reversed_by is NULL enters the digest, so the differing receipt numbers
        // on the two sides do not break the comparison.
        raw.rows("ledger_mark_reversed", "UPDATE payments SET pay_reversed_by = $1 WHERE pay_no = $2", {number(no), number(paid.receiptNo)});
        // Uses the rowids payRows recorded and sets each row back to unpaid with empty or zero
        // payment fields.
        for (const qint64 rowid : paid.rowids)
            raw.rows("ledger_unpaid_row",
                     "UPDATE installments SET insm_status = $1, insm_pay_date = '', insm_payed_fee = '0', insm_delay_day = '0', "
                     "insm_delay_fee = '0', insm_pay_time = '', insm_tracking_code = '', insm_pay_mode = '', "
                     "insm_pay_description = '' WHERE rowid = $2",
                     {kUnpaid, number(rowid)});
        // The audit amount is the negated payment amount, with the entry's reason.
        writeAudit(raw, "REVERSAL", no, paid.invoiceNo, -paid.amount, entry.user, entry.reason);
        return no;
    });
}

// What the invoice's schedule rows, payments, allocations and audit rows hold, numbers that
// differ between invoices left out; not measured.
QString ledgerDigest(RawServer &raw, qint64 invoiceNo)
{
    // Six parts joined by " || ", each part its rows joined by ';'. Ids that differ between the
    // two sides are not selected (insm_id, pay_no, aud_id, sms_id), and the message link appears
    // only as smsr_sms_id > 0.
    QStringList parts;
    const QByteArray key = number(invoiceNo);
    parts << raw.rows("digest_rows",
                      "SELECT insm_row, insm_date, insm_total_price, insm_num, insm_fee, insm_year, insm_month, insm_day, insm_tdate, "
                      "insm_status, insm_payed_fee, insm_delay_fee, insm_delay_day, insm_pay_date, insm_pay_time, "
                      "insm_tracking_code, insm_pay_mode, insm_pay_description, insm_cust_code FROM installments "
                      "WHERE insm_invl_no = $1 ORDER BY insm_row",
                      {key})
                 .join(QLatin1Char(';'));
    parts << raw.rows("digest_payments",
                      "SELECT pay_kind, pay_date, pay_time, pay_user, pay_amount, pay_discount, pay_pay_mode, pay_tracking_code, "
                      "pay_description, pay_reverses IS NOT NULL, pay_reversed_by IS NOT NULL FROM payments "
                      "WHERE pay_invl_no = $1 ORDER BY pay_no",
                      {key})
                 .join(QLatin1Char(';'));
    parts << raw.rows("digest_allocations",
                      "SELECT paya_insm_row, paya_installment, paya_delay_fee, paya_waived, paya_delay_day, paya_fee_due "
                      "FROM paymentallocations WHERE paya_invl_no = $1 ORDER BY paya_pay_no, paya_insm_row",
                      {key})
                 .join(QLatin1Char(';'));
    parts << raw.rows("digest_audit",
                      "SELECT aud_action, aud_user, aud_amount, aud_reason FROM auditlog WHERE aud_invl_no = $1 ORDER BY aud_id", {key})
                 .join(QLatin1Char(';'));
    parts << raw.rows("digest_links",
                      "SELECT smsr_insm_row, smsr_step, smsr_moment, smsr_sms_id > 0, s.sms_to, s.sms_date, s.sms_sended FROM smsreminders "
                      "LEFT JOIN smslist s ON s.sms_id = smsr_sms_id WHERE smsr_invl_no = $1 ORDER BY smsr_insm_row, smsr_step",
                      {key})
                 .join(QLatin1Char(';'));
    // The invoice's lines are folded into one cell, ordered by invd_row, as row:article:qty:fee
    // entries.
    parts << raw.rows("digest_invoice",
                      "SELECT invl_date, invl_total_price, invl_pay_fee, invl_insm_num, invl_insm_fee, invl_pay_day, invl_start_date, "
                      "invl_installmented, invl_cust_code, (SELECT string_agg(invd_row || ':' || invd_art_code || ':' || invd_qty || "
                      "':' || invd_fee, ',' ORDER BY invd_row) FROM invoicedata WHERE invd_invl_no = invl_no) FROM invoicelist "
                      "WHERE invl_no = $1",
                      {key})
                 .join(QLatin1Char(';'));
    return parts.join(QStringLiteral(" || "));
}

// Whether both sides' invoices hold the same rows; the first difference in *first.
bool sameLedgers(RawServer &raw, int turns, QString *first)
{
    // k runs from 0 to turns inclusive, covering all turns + 1 invoices per side.
    for (int k = 0; k <= turns; ++k) {
        const QString a = ledgerDigest(raw, kProgramFirst + k), b = ledgerDigest(raw, kRawFirst + k);
        if (a != b) {
            // The first table whose rows differ, from the first differing character.
            const QStringList pa = a.split(QStringLiteral(" || ")), pb = b.split(QStringLiteral(" || "));
            qsizetype part = 0;
            // Finds the first differing part. pb.value gives an empty string past its end, so a
            // shorter raw digest also stops the loop.
            while (part < pa.size() && pa.at(part) == pb.value(part))
                ++part;
            const QString x = pa.value(part), y = pb.value(part);
            qsizetype at = 0;
            while (at < x.size() && at < y.size() && x.at(at) == y.at(at))
                ++at;
            // The shown window starts up to 40 characters before the first difference and spans
            // 300 characters. A difference at character 100 is shown from 60.
            at = qMax<qsizetype>(0, at - 40);
            *first = QStringLiteral("invoice %1, part %2: program \"%3\", raw \"%4\"").arg(k).arg(part).arg(x.mid(at, 300), y.mid(at, 300));
            return false;
        }
    }
    return true;
}

// Counts every message in smslist; measure takes the difference across the save.
qint64 reminderCount(RawServer &raw) { return whole(raw.rows("reminders", "SELECT COUNT(*) FROM smslist", {}).value(0)); }

} // namespace

void measure(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, RawServer &raw, int reps,
             const ServerFigures::MeasurePair &measurePair)
{
    // Both sides get turns + 1 sales. The timed closures use index i + 1, and the checks read
    // every index from 0 to turns.
    const SaveFigures::Sales sales = SaveFigures::salesFor(sizes, reps);
    const int turns = sales.turns;
    const qint64 code = SeededDatabase::nationalCode(sales.customer);
    const QString codeText = QStringLiteral("%1").arg(code, 10, 10, QLatin1Char('0'));

    say(QStringLiteral("server: invoice save with schedule ..."));
    // Reminders are switched on so the program side queues messages as the raw side does.
    ProgramSide::switchRemindersOn();
    // The sales are made up before the clock runs: only the storing is measured.
    QList<SaveFigures::NewSale> programSide, rawSide;
    // Both sides' sales come from the same generator and customer and differ only in invoice
    // number, so their digests can match.
    for (int i = 0; i <= turns; ++i) {
        programSide << SaveFigures::newSale(gen, sales.customer, kProgramFirst + i);
        rawSide << SaveFigures::newSale(gen, sales.customer, kRawFirst + i);
    }
    const qint64 remindersBefore = reminderCount(raw);
    bool reminded = true;
    bool saved = false;
    try {
        auto [p, r] = measurePair(
            turns,
            [&](int i) {
                const SaveFigures::NewSale &s = programSide.at(i + 1);
                // The save is called before `&& reminded`, so it runs even after an earlier
                // refusal.
                reminded = ProgramSide::saveInvoiceWithSchedule(s.invoice, s.terms) && reminded;
            },
            [&](int i) { insertSale(raw, rawSide.at(i + 1).rows); });
        table.add({QStringLiteral("18. Server: invoice save with %1 installments and their reminders").arg(SaveFigures::SaleInstallments), p,
                   r, QStringLiteral("libpq, prepared once: lock, 2 + 2 + 37 + 36 + 36 INSERTs, 1 UPDATE, 2 MAX, 1 transaction"),
                   QStringLiteral("≤ 1.5x raw"), p.worst <= 1.5 * r});
        saved = true;
    } catch (const std::exception &e) {
        table.note(QStringLiteral("Check: the invoice save failed on the server (%1).").arg(QString::fromUtf8(e.what())));
    }
    if (!saved)
        return;
    const qint64 reminders = reminderCount(raw) - remindersBefore;
    // Two sides times SaleInstallments reminders per sale, times turns + 1 sales. With 36 and
    // turns 4 that is 36 * 2 * 5 = 360.
    const qint64 expectedReminders = qint64(SaveFigures::SaleInstallments) * 2 * (turns + 1);
    QString saleDifference;
    // The comparison runs after timing and covers every invoice on both sides.
    const bool salesSame = sameLedgers(raw, turns, &saleDifference);
    if (!salesSame || !reminded || reminders != expectedReminders)
        table.note(QStringLiteral("Check: the server's invoice saves differ (%1; %2 reminders queued of %3; the program's %4).")
                       .arg(salesSame ? QStringLiteral("same invoices and schedules") : saleDifference)
                       .arg(reminders)
                       .arg(expectedReminders)
                       .arg(reminded ? QStringLiteral("accepted every time") : QStringLiteral("NOT always queued")));
    else
        table.note(QStringLiteral("Server invoice save: on %1 sales per side both sides stored the same invoice, lines, 37 "
                                  "schedule rows and reminder links, and the %2 reminders the sales call for. Raw libpq takes the shop's write "
                                  "lock (pg_advisory_xact_lock: the schedule's and messages' numbers are the next after the "
                                  "highest, which two desks must not both take), reads both by MAX and inserts row by row with "
                                  "statements prepared once.")
                       .arg(turns + 1)
                       .arg(reminders));

    say(QStringLiteral("server: payment over 3 rows and its reversal ..."));
    constexpr int PaidRows = 3;
    const QString payDayText = QStringLiteral("1403/09/20");
    // The program is given the parsed day, while the raw side writes payDayText as it stands.
    const QDate payDay = JalaliDate::fromText(payDayText);
    // Row 0 paid on the day of the sale first on both sides' invoices (not measured): each measured
    // payment then covers installments 1 to 3 whole, none of them due yet.
    int setupFailures = 0;
    // Row 0 of every invoice on both sides is paid through the program, untimed. The earliest open
    // rows left are then 1 to 3. Any result other than {0} counts as a setup failure.
    for (int k = 0; k <= turns; ++k)
        for (const qint64 invoice : {kProgramFirst + k, kRawFirst + k})
            if (ProgramSide::payEarliestRow(invoice, codeText, JalaliDate::fromText(QStringLiteral("1403/09/10"))).rows != QList<int>{0})
                ++setupFailures;
    // The raw entry's pay mode is taken from the program, so both sides store the same value; the
    // reason is empty for a payment.
    const RawSide::LedgerEntry paying{payDayText, QStringLiteral("10:30:00"), QStringLiteral("bench"), ProgramSide::payMode(),
                                      QStringLiteral("482913"), QString()};
    // The reversal entry copies the payment entry, with a later time and a reason.
    RawSide::LedgerEntry reversing = paying;
    reversing.time = QStringLiteral("11:00:00");
    reversing.reason = QStringLiteral("ثبت اشتباه");
    // Sized turns + 1, so index i + 1 from the timed closures fits.
    QList<ProgramSide::LedgerOutcome> programPaid(turns + 1), programBack(turns + 1);
    QList<RawSide::LedgerPaid> rawPaid(turns + 1);
    QList<qint64> rawBack(turns + 1, 0);
    try {
        auto [p, r] = measurePair(
            turns, [&](int i) { programPaid[i + 1] = ProgramSide::payRows(kProgramFirst + i + 1, codeText, payDay, PaidRows); },
            [&](int i) { rawPaid[i + 1] = payRows(raw, kRawFirst + i + 1, code, PaidRows, paying); });
        table.add({QStringLiteral("18. Server: payment over 3 rows, account read, then paid"), p, r,
                   QStringLiteral("libpq, prepared once: lock, 1 SELECT, 2 MAX, 5 INSERTs, 3 UPDATEs, 1 DELETE…UPDATE of the reminders, 1 transaction"),
                   QStringLiteral("≤ 1.5x raw"), p.worst <= 1.5 * r});
    } catch (const std::exception &e) {
        table.note(QStringLiteral("Check: the payment failed on the server (%1).").arg(QString::fromUtf8(e.what())));
        // Returns here because the reversal needs the receipts recorded by these payments.
        return;
    }
    QString paidDifference;
    const bool paidSame = sameLedgers(raw, turns, &paidDifference);
    bool everyPaymentPaid = true;
    // Each invoice must have rows 1 to 3 paid on both sides, for the same amount.
    for (int k = 0; k <= turns; ++k)
        everyPaymentPaid = everyPaymentPaid && programPaid.at(k).rows == QList<int>{1, 2, 3} && rawPaid.at(k).rows == QList<int>{1, 2, 3} &&
                           programPaid.at(k).amount == rawPaid.at(k).amount;
    // Only the last program result's refusal is shown.
    if (setupFailures > 0 || !everyPaymentPaid || !paidSame)
        table.note(QStringLiteral("Check: the server's payments differ (%1 prepayments not paid first; rows 1 to 3 paid for the "
                                  "same amount on both sides every time: %2; %3; program refusal: %4).")
                       .arg(setupFailures)
                       .arg(everyPaymentPaid ? QStringLiteral("yes") : QStringLiteral("no"))
                       .arg(paidSame ? QStringLiteral("same stored rows") : paidDifference)
                       .arg(programPaid.last().refusal));
    else
        table.note(QStringLiteral("Server payment: on %1 invoices per side, rows 1 to 3 paid whole; both sides' rows, receipts, "
                                  "allocations and audit rows are the same. Raw libpq takes the write lock (the receipt and "
                                  "audit numbers are the next after the highest), reads the open rows by the invoice index and "
                                  "writes as raw SQLite does, statements prepared once.")
                       .arg(turns + 1));

    try {
        // Reverses the receipts recorded by the payment figure, on the same invoices.
        auto [pb, rb] = measurePair(
            turns, [&](int i) { programBack[i + 1] = ProgramSide::reversePayment(programPaid.at(i + 1).receiptNo, payDay); },
            [&](int i) { rawBack[i + 1] = reversePayment(raw, rawPaid.at(i + 1), reversing); });
        table.add({QStringLiteral("18. Server: reversal of that payment (the latest receipt)"), pb, rb,
                   QStringLiteral("libpq, prepared once: lock, 2 MAX, 2 INSERT…SELECT, 1 + 3 UPDATEs, 1 INSERT, 1 transaction"),
                   QStringLiteral("≤ 1.5x raw"), pb.worst <= 1.5 * rb});
    } catch (const std::exception &e) {
        table.note(QStringLiteral("Check: the reversal failed on the server (%1).").arg(QString::fromUtf8(e.what())));
        return;
    }
    QString backDifference;
    const bool backSame = sameLedgers(raw, turns, &backDifference);
    bool everyReversal = true;
    // Both sides must have stored a positive receipt number, and the program must report rows 1 to
    // 3 set back.
    for (int k = 0; k <= turns; ++k)
        everyReversal = everyReversal && programBack.at(k).receiptNo > 0 && rawBack.at(k) > 0 && programBack.at(k).rows == QList<int>{1, 2, 3};
    if (!everyReversal || !backSame)
        table.note(QStringLiteral("Check: the server's reversals differ (every reversal stored on both sides: %1; %2; program "
                                  "refusal: %3).")
                       .arg(everyReversal ? QStringLiteral("yes") : QStringLiteral("no"))
                       .arg(backSame ? QStringLiteral("same stored rows") : backDifference)
                       .arg(programBack.last().refusal));
    else
        table.note(QStringLiteral("Server reversal: each payment reversed as its invoice's latest receipt; both sides' rows, "
                                  "records, negated allocations and audit rows are the same."));
}

} // namespace ServerLedgerFigures
