/*
 * Runs the save and payment figures: a customer with two guarantors, a sale with its schedule and
 * reminders, and a payment over three rows with its reversal. Each is timed through the program's
 * own code beside RawSide's direct statements on the same file. The data come from
 * SeededDatabase's person generator, so both sides store equal contents under different keys.
 * After timing, counts or ledger digests read back from the file become the table's notes.
 * paymentAndReversal pays the invoices that invoiceSave stored, so it has to run after it.
 */
#include "SaveFigures.h"
#include "BenchRun.h"
#include "ProgramSide.h"
#include "RawSide.h"
#include "SeededDatabase.h"

#include "common/JalaliDate.h"
#include "data/TDM.h"
#include "settings/SettingsStore.h"
#include "sms/SmsTemplates.h"

#include <QLocale>
#include <QSqlQuery>

namespace SaveFigures {

using BenchRun::measurePair;
using BenchRun::median;
using BenchRun::say;
using BenchRun::timeMs;

namespace {

// Fills each PersonData field whose column name is in personColumns from the value at that
// column's position; fields of any other column keep their defaults.
PersonData personData(const QVariantList &values)
{
    PersonData p;
    const QStringList &names = SeededDatabase::personColumns();
    for (const PersonData::Column &c : PersonData::columns()) {
        const qsizetype i = names.indexOf(QLatin1String(c.name));
        if (i >= 0)
            p.*c.field = values.at(i).toString();
    }
    return p;
}

// A new customer with two guarantors: the program's form of it and the raw rows of the same data.
struct NewCustomer {
    CustomerData data;
    QList<QVariantList> rows;
};

// Person numbers n, n + 1 and n + 2 make the customer and its two guarantors, so callers step n by
// 3 to keep people from repeating.
NewCustomer newCustomer(const SeededDatabase &gen, quint64 n)
{
    NewCustomer c;
    const qint64 code = SeededDatabase::nationalCode(n);
    QVariantList v = gen.person(n, code);
    c.data.Customer = personData(v);
    // The three trailing values follow customerInsertColumns: type CUSTOMER, a NULL sponsor and an
    // empty send flag for the customer, and type SPONSOR with the customer's code and a NULL flag
    // for each guarantor.
    v << QStringLiteral("CUSTOMER") << QVariant() << QString();
    c.rows << v;
    for (quint64 g = 1; g <= 2; ++g) {
        QVariantList gv = gen.person(n + g, SeededDatabase::nationalCode(n + g));
        c.data.Guarantors << personData(gv);
        gv << QStringLiteral("SPONSOR") << code << QVariant();
        c.rows << gv;
    }
    return c;
}

QStringList customerInsertColumns()
{
    return SeededDatabase::personColumns() + QStringList{QStringLiteral("CUST_Type"), QStringLiteral("CUST_CUST_Sponser_Code"),
                                                         QStringLiteral("CUST_BDSMS_Send")};
}

// The sale's date, also its schedule's start and the day the schedule is worked out on.
const QString SaleDate = QStringLiteral("1403/09/10");

} // namespace

NewSale newSale(const SeededDatabase &gen, quint64 customer, qint64 number)
{
    const qint64 code = SeededDatabase::nationalCode(customer);
    // A person is made from its number alone, so this gives the data the seeded file holds for
    // that customer, and the schedule's name and mobile and the reminder's sex value match it.
    const QVariantList person = gen.person(customer, code);
    const QStringList &names = SeededDatabase::personColumns();
    auto field = [&](const char *name) { return person.at(names.indexOf(QLatin1String(name))).toString(); };

    NewSale s;
    InvoiceRecord &inv = s.invoice;
    inv.number = number;
    inv.date = SaleDate;
    // The code as text, zero-padded to ten digits: 123455 gives 0000123455.
    inv.customerCode = QStringLiteral("%1").arg(code, 10, 10, QLatin1Char('0'));
    // The lines add up to the total: 1 × 80,000,000 + 2 × 20,000,000 = 120,000,000, and the
    // prepayment is 30% of it.
    inv.items = {InvoiceItem{1, QStringLiteral("1"), 1, 80'000'000}, InvoiceItem{2, QStringLiteral("2"), 2, 20'000'000}};
    inv.total = 120'000'000;
    inv.prepayment = 36'000'000;
    inv.installmentCount = SaleInstallments;
    inv.installmentFee = 2'800'000;
    inv.payDay = 10;
    inv.startDate = SaleDate;

    InstallmentSchedule::Terms &t = s.terms;
    t.invoiceNo = QString::number(number);
    t.customerCode = inv.customerCode;
    t.customerName = field("CUST_Name").trimmed() + QLatin1Char(' ') + field("CUST_Family").trimmed();
    t.mobile = field("CUST_Mobile1").trimmed();
    t.total = inv.total;
    t.prepayment = inv.prepayment;
    t.installmentCount = inv.installmentCount;
    t.installmentFee = inv.installmentFee;
    t.payDay = inv.payDay;
    t.startDate = inv.startDate;
    t.today = SaleDate;

    RawSide::Sale &r = s.rows;
    r.invoiceNo = number;
    r.customerCode = code;
    const QString isFalse = QStringLiteral("FALSE"), zero = QStringLiteral("0"), empty;
    // Eleven values in the order fillFull uses for InvoiceList, with both flags FALSE: insertSale
    // marks the invoice installmented.
    r.header = {number, inv.date, inv.total, inv.prepayment, qint64(inv.installmentCount), inv.installmentFee,
                qint64(inv.payDay), inv.startDate, isFalse, isFalse, code};
    for (const InvoiceItem &item : inv.items)
        r.items << QVariantList{qint64(item.row), item.articleCode.toLongLong(), qint64(item.quantity), item.unitPrice, number};
    const QString text = SettingsStore::defaultScheduleText();
    for (const InstallmentSchedule::Row &row : InstallmentSchedule::rows(t)) {
        // The order of fillFull's Installments insert without INSM_ID: the sale's date, total and
        // count, then the row's amount and due fields, the unpaid status with empty pay fields and
        // zero amounts, then the invoice, a TRUE flag and the customer.
        r.installments << QVariantList{qint64(row.row), t.today, t.total, qint64(t.installmentCount), row.fee, qint64(row.year),
                                       qint64(row.month), qint64(row.day), row.dueDate, QStringLiteral("پرداخت نشده"), empty, zero,
                                       zero, zero, empty, empty, empty, empty, number, QStringLiteral("TRUE"), code};
        // Row 0 gets no reminder, so a schedule of rows 0 to N queues N reminders.
        if (row.row == 0)
            continue;
        SmsTemplates::Reminder rem{field("CUST_Sex"), inv.customerCode, t.customerName, t.invoiceNo, row.row,
                                   t.installmentCount, row.dueDate, t.installmentFee};
        // The mobile, the default schedule text filled with this row's values, a send time of
        // 09:00:00 on the due date and a FALSE sent flag.
        r.reminders << QVariantList{t.mobile, SmsTemplates::ApplySMSTemplate(text, SmsTemplates::reminderValues(rem)),
                                    row.dueDate + QStringLiteral(" 09:00:00"), isFalse};
    }
    return s;
}

namespace {

// Runs one query with positional values on the program's connection and answers the first column
// of its first row, or -1 when the query fails or gives no row.
qint64 scalarOf(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(TDM::instance().db());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

Sales salesFor(const BenchSizes &sizes, int reps)
{
    Sales s;
    // A customer a third of the way into the stored ones, so every sale goes to a customer that
    // exists.
    s.customer = quint64(sizes.customers / 3);
    // Each save and payment ends in a sync of the log, whose time varies much more on a shared
    // disk than the work around it: these cheap figures take more turns. A payment needs an unpaid
    // row of one schedule per turn.
    s.turns = qMin(SaleInstallments - 1, qMax(reps, 15));
    return s;
}

void customerSave(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, RawSide &raw, int reps)
{
    const QString sizeText = QLocale::c().toString(sizes.customers);
    say(QStringLiteral("customer save ..."));
    // The program and raw customers start at different person numbers, with a step of 3 that skips
    // each customer's two guarantors; nationalCode is one-to-one below 10^9, so their codes never
    // collide.
    auto [p, r] = measurePair(
        reps, [&](int i) { ProgramSide::saveCustomer(newCustomer(gen, 500'000'000ULL + 3 * quint64(i + 1)).data); },
        [&](int i) { raw.insertRows(customerInsertColumns(), newCustomer(gen, 600'000'000ULL + 3 * quint64(i + 1)).rows); });
    // The figure passes when the program's worst run is within three times the raw figure.
    table.add({QStringLiteral("1. Customer save with 2 guarantors (%1 customers)").arg(sizeText), p, r,
               QStringLiteral("3 INSERTs, 1 transaction"), QStringLiteral("≤ 3x raw"), p.worst <= 3 * r});
}

void invoiceSave(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, const Sales &sales, RawSide &raw)
{
    say(QStringLiteral("invoice save with schedule ..."));
    // ANDed after each save, so it ends true only if every program save was accepted; the call
    // comes first, so a false never skips a later save.
    bool reminded = true;
    // The sales are made up before the clock runs: only the storing is measured.
    QList<NewSale> programSide, rawSide, rawSplit;
    // turns + 1 sales per list, read by the runs at i + 1. The split sales are numbered 1000 past
    // the raw ones, and turns is at most 35, so the two raw lists never share an invoice number.
    for (int i = 0; i <= sales.turns; ++i) {
        programSide << newSale(gen, sales.customer, sales.programFirst + i);
        rawSide << newSale(gen, sales.customer, sales.rawFirst + i);
        rawSplit << newSale(gen, sales.customer, sales.rawFirst + 1000 + i);
    }
    // Counted before and after, so the note reports only the reminders these saves queued.
    const qint64 remindersBefore = scalarOf(QStringLiteral("SELECT COUNT(*) FROM SMSList"), {});
    auto [p, r] = measurePair(
        sales.turns,
        [&](int i) {
            const NewSale &s = programSide.at(i + 1);
            reminded = ProgramSide::saveInvoiceWithSchedule(s.invoice, s.terms) && reminded;
        },
        [&](int i) { raw.insertSale(rawSide.at(i + 1).rows); });
    table.add({QStringLiteral("8. Invoice save with %1 installments and their reminders (%2 invoices)")
                   .arg(SaleInstallments)
                   .arg(QLocale::c().toString(sizes.invoices)),
               p, r, QStringLiteral("2 + 2 + 37 + 36 INSERTs, 1 UPDATE, 1 transaction"), QStringLiteral("≤ 1.5x raw"), p.worst <= 1.5 * r});
    // For comparison: the invoice and its schedule committed apart, as the editor once saved them.
    QList<double> split;
    // Timed one at a time outside measurePair, turns runs in all; their median goes in the note.
    for (int i = 0; i < sales.turns; ++i)
        split << timeMs([&] { raw.insertSale(rawSplit.at(i).rows, true); });
    // Schedule rows of the last invoice on each side, number first + turns.
    const qint64 schedule = scalarOf(QStringLiteral("SELECT COUNT(*) FROM Installments WHERE INSM_INVL_No = ?"), {sales.programFirst + sales.turns});
    const qint64 rawSchedule = scalarOf(QStringLiteral("SELECT COUNT(*) FROM Installments WHERE INSM_INVL_No = ?"), {sales.rawFirst + sales.turns});
    const qint64 reminders = scalarOf(QStringLiteral("SELECT COUNT(*) FROM SMSList"), {}) - remindersBefore;
    // Each sale queues SaleInstallments reminders; the program and raw runs store turns + 1 sales
    // each and the split runs store turns, so 15 turns expect 36 × (32 + 15) = 1,692.
    const qint64 expectedReminders = qint64(SaleInstallments) * (2 * (sales.turns + 1) + sales.turns);
    table.note(QStringLiteral("Invoice save: each side stored %1 and %2 schedule rows for its last invoice; %3 reminders were "
                              "queued of the %4 the sales call for (the program's reminders %5); raw SQLite in two "
                              "transactions (the invoice, then its schedule) takes %6.")
                   .arg(schedule)
                   .arg(rawSchedule)
                   .arg(reminders)
                   .arg(expectedReminders)
                   .arg(reminded ? QStringLiteral("accepted every time") : QStringLiteral("NOT always queued"))
                   .arg(BenchTable::ms(median(split))));
}

void paymentAndReversal(BenchTable &table, const BenchSizes &sizes, const Sales &sales, RawSide &raw)
{
    say(QStringLiteral("payment over 3 rows and its reversal ..."));
    constexpr int PaidRows = 3;
    // The sales' customer code, and the same code as zero-padded ten-digit text, the form
    // ProgramSide takes.
    const qint64 code = SeededDatabase::nationalCode(sales.customer);
    const QString codeText = QStringLiteral("%1").arg(code, 10, 10, QLatin1Char('0'));
    const QString payDayText = QStringLiteral("1403/09/20");
    const QDate payDay = JalaliDate::fromText(payDayText);
    // The prepayment (row 0) is paid on the day of the sale first, through the program on
    // both sides' invoices (not measured): each measured payment then covers installments
    // 1 to 3, none of them due yet, so exactly three installments.
    int setupFailures = 0;
    // Row 0 of every invoice on both sides, turns + 1 each, is paid through the program on the
    // sale's day; a call that paid anything but row 0 alone is counted as a setup failure.
    for (int k = 0; k <= sales.turns; ++k)
        for (const qint64 invoice : {sales.programFirst + k, sales.rawFirst + k})
            if (ProgramSide::payEarliestRow(invoice, codeText, JalaliDate::fromText(SaleDate)).rows != QList<int>{0})
                ++setupFailures;
    // What the program stores with ProgramSide's payment and reversal.
    const RawSide::LedgerEntry paying{payDayText, QStringLiteral("10:30:00"), QStringLiteral("bench"), ProgramSide::payMode(),
                                      QStringLiteral("482913"), QString()};
    RawSide::LedgerEntry reversing = paying;
    reversing.time = QStringLiteral("11:00:00");
    reversing.reason = QStringLiteral("ثبت اشتباه");

    // Indexed by the invoice's offset from its side's first number: the runs fill i + 1, and the
    // checks read every index from 0 to turns.
    QList<ProgramSide::LedgerOutcome> programPaid(sales.turns + 1), programBack(sales.turns + 1);
    QList<RawSide::LedgerPaid> rawPaid(sales.turns + 1);
    QList<qint64> rawBack(sales.turns + 1, 0);
    auto [p, r] = measurePair(
        sales.turns, [&](int i) { programPaid[i + 1] = ProgramSide::payRows(sales.programFirst + i + 1, codeText, payDay, PaidRows); },
        [&](int i) { rawPaid[i + 1] = raw.payRows(sales.rawFirst + i + 1, code, PaidRows, paying); });
    table.add({QStringLiteral("10. Payment over 3 rows: account read, then paid (%1 installment rows)")
                   .arg(QLocale::c().toString(sizes.installments)),
               p, r, QStringLiteral("1 SELECT, 2 MAX, 5 INSERTs, 3 UPDATEs, 1 transaction, kept statements"),
               QStringLiteral("≤ 1.5x raw"), p.worst <= 1.5 * r});
    // Whether both sides' invoices hold the same rows, receipts, allocations and audit rows.
    auto sameLedgers = [&](QString *first) {
        // Compares the digests of program invoice k and raw invoice k for each k. It stops at the
        // first difference and keeps up to 600 characters of each side in *first.
        for (int k = 0; k <= sales.turns; ++k) {
            const QString a = raw.ledgerDigest(sales.programFirst + k), b = raw.ledgerDigest(sales.rawFirst + k);
            if (a != b) {
                *first = QStringLiteral("invoice %1: program \"%2\", raw \"%3\"").arg(k).arg(a.left(600), b.left(600));
                return false;
            }
        }
        return true;
    };
    QString paidDifference, backDifference;
    // Checked after the payments and again after the reversals, since each step changes what both
    // sides store.
    const bool paidSame = sameLedgers(&paidDifference);
    bool everyPaymentPaid = true;
    // Each payment must have paid rows 1, 2 and 3 on both sides, for the same amount.
    for (int k = 0; k <= sales.turns; ++k)
        everyPaymentPaid = everyPaymentPaid && programPaid.at(k).rows == QList<int>{1, 2, 3} &&
                           rawPaid.at(k).rows == QList<int>{1, 2, 3} && programPaid.at(k).amount == rawPaid.at(k).amount;

    auto [pb, rb] = measurePair(
        sales.turns, [&](int i) { programBack[i + 1] = ProgramSide::reversePayment(programPaid.at(i + 1).receiptNo, payDay); },
        [&](int i) { rawBack[i + 1] = raw.reversePayment(rawPaid.at(i + 1), reversing); });
    table.add({QStringLiteral("10. Reversal of that payment (the latest receipt)"), pb, rb,
               QStringLiteral("1 MAX, 2 INSERT…SELECT, 1 + 3 UPDATEs, 1 MAX + 1 INSERT, 1 transaction, kept statements"),
               QStringLiteral("≤ 1.5x raw"), pb.worst <= 1.5 * rb});
    const bool backSame = sameLedgers(&backDifference);
    bool everyReversal = true;
    // A reversal counts when both sides answer a positive receipt number and the program set rows
    // 1 to 3 back.
    for (int k = 0; k <= sales.turns; ++k)
        everyReversal = everyReversal && programBack.at(k).receiptNo > 0 && rawBack.at(k) > 0 &&
                        programBack.at(k).rows == QList<int>{1, 2, 3};

    // A failed setup, payment or comparison puts the check's findings in the note in place of the
    // description, with the refusal the program gave on the last invoice.
    if (setupFailures > 0 || !everyPaymentPaid || !paidSame)
        table.note(QStringLiteral("Check: the payments over 3 rows differ (%1 prepayments not paid first; every payment paid "
                                  "rows 1 to 3 for the same amount on both sides: %2; %3; program refusal: %4).")
                       .arg(setupFailures)
                       .arg(everyPaymentPaid ? QStringLiteral("yes") : QStringLiteral("no"))
                       .arg(paidSame ? QStringLiteral("same stored rows") : paidDifference)
                       .arg(programPaid.last().refusal));
    else
        table.note(QStringLiteral("Payment over 3 rows: on %1 new schedules per side (one per turn, row 0 paid at the sale "
                                  "first), each payment of %2 rials on %3 paid rows 1 to 3 whole (no delay fee: none was "
                                  "due yet); both sides' installment rows, receipts, allocations and audit rows are the "
                                  "same. Raw SQLite reads the open rows by the invoice index, the next receipt number and "
                                  "audit id by MAX, inserts the receipt, 3 allocations and the audit row and updates the 3 "
                                  "rows, with statements prepared once; the program's extra is the dialog's account read "
                                  "first (every row, delay fees by the formula, customer, stamp), the rules read by "
                                  "each of the dialog's two ledgers, the stamp read again inside the transaction "
                                  "(every row's stamped fields and the latest receipt), and the reminders of the paid "
                                  "rows taken back.")
                       .arg(sales.turns + 1)
                       .arg(QLocale::c().toString(programPaid.last().amount))
                       .arg(payDayText));
    if (!everyReversal || !backSame)
        table.note(QStringLiteral("Check: the reversals differ (every reversal stored on both sides: %1; %2; program refusal: %3).")
                       .arg(everyReversal ? QStringLiteral("yes") : QStringLiteral("no"))
                       .arg(backSame ? QStringLiteral("same stored rows") : backDifference)
                       .arg(programBack.last().refusal));
    else
        table.note(QStringLiteral("Reversal: each of those payments reversed as the latest receipt of its invoice; on both "
                                  "sides rows 1 to 3 are unpaid again as the schedule wrote them, the reversal record and "
                                  "its 3 negated allocations stored, the original marked, one audit row each. Raw SQLite "
                                  "copies the record and allocations negated by INSERT…SELECT and sets the 3 rows back to "
                                  "the values it knows they had (no other payment stood on them); the program reads the "
                                  "record with its lines and the invoice's balance after it, checks it is the latest, and "
                                  "recomputes each row from the allocations still standing."));
}

} // namespace SaveFigures
