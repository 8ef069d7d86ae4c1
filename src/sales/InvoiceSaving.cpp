/*
 * Runs the editor's save in a set order: the checks that need no database and the checks against
 * stored rows come first, so a save that would be refused asks nothing. Then comes the schedule
 * question and, when it is wanted and its terms pass InstallmentSchedule::problem, the reminders
 * question. Only then does InvoiceStore::save open its transaction. The schedule, its reminders
 * and the PaymentLedger entries are written by a callback that InvoiceStore::save runs inside that
 * same transaction, with the number the invoice is finally stored under.
 */
#include "InvoiceSaving.h"
#include "InvoiceStore.h"
#include "PaymentLedger.h"
#include "common/JalaliDate.h"
#include "sms/ReminderQueue.h"

// Copies the editor's values into schedule terms, trimming the customer code, name and mobile. The
// customer's sex is left empty here; save() fills it from the stored customer.
InstallmentSchedule::Terms InvoiceSaving::terms(const InvoiceRecord &invoice, const Shown &shown)
{
    InstallmentSchedule::Terms t;
    t.invoiceNo = QString::number(invoice.number);
    t.customerCode = invoice.customerCode.trimmed();
    t.customerName = shown.customerName.trimmed();
    t.mobile = shown.mobile.trimmed();
    t.total = invoice.total;
    t.prepayment = invoice.prepayment;
    t.installmentCount = invoice.installmentCount;
    t.installmentFee = invoice.installmentFee;
    t.payDay = invoice.payDay;
    t.startDate = invoice.startDate;
    t.today = shown.today;
    return t;
}

InvoiceSaving::Result InvoiceSaving::save(const InvoiceRecord &invoice, std::optional<qint64> openedNumber,
                                          const Shown &shown, const Questions &questions, InvoiceNumbering numbering)
{
    auto refusedWith = [](const InvoiceSaveResult &r) {
        const bool changed = r.outcome == InvoiceSaveOutcome::ChangedElsewhere;
        return Result{changed ? Outcome::ChangedElsewhere : Outcome::Refused, r.message, false, 0, QString()};
    };
    InvoiceStore store(m_db);
    // No question is asked for a save that would be refused.
    if (InvoiceSaveResult r = InvoiceStore::check(invoice); !r.saved())
        return refusedWith(r);
    if (InvoiceSaveResult r = store.checkStored(invoice, openedNumber, numbering); !r.saved())
        return refusedWith(r);

    // An unset schedule callback counts as "no" and is never called.
    const bool scheduleWanted = questions.schedule && questions.schedule();
    InstallmentSchedule::Terms scheduleTerms;
    QString termsProblem;
    if (scheduleWanted) {
        scheduleTerms = terms(invoice, shown);
        termsProblem = InstallmentSchedule::problem(scheduleTerms);
    }
    // The schedule is declined, or it is wanted but its terms are rejected: the invoice is stored
    // without a callback. A rejected-terms case still stores the invoice and returns TermsRefused
    // with the problem text.
    if (!scheduleWanted || !termsProblem.isEmpty()) {
        const InvoiceSaveResult r = store.save(invoice, openedNumber, {}, numbering);
        if (!r.saved())
            return refusedWith(r);
        if (!termsProblem.isEmpty())
            return {Outcome::TermsRefused, termsProblem, false, r.number, r.stamp};
        return {Outcome::Saved, QString(), false, r.number, r.stamp};
    }

    if (const std::optional<InvoiceCustomer> c = store.customer(invoice.customerCode))
        scheduleTerms.customerSex = c->sex;
    // Both questions are answered before the transaction opens: no write lock waits for the user.
    const std::unique_ptr<ReminderQueue> reminders = InstallmentSchedule::reminders(m_db, scheduleTerms, questions.reminders);
    InstallmentSchedule schedule(m_db);
    const auto writeSchedule = [&](qint64 number) {
        // A proposed number another desk took meanwhile has moved on; the schedule and its
        // reminders carry the number stored.
        scheduleTerms.invoiceNo = QString::number(number);
        // The reminders were built before the final number was known, so they are renumbered to
        // name the invoice as stored.
        reminders->renumber(scheduleTerms.invoiceNo);
        schedule.write(scheduleTerms, *reminders);
        PaymentLedger ledger(m_db);
        // An empty Shown::today means the current date.
        const QDate today = scheduleTerms.today.isEmpty() ? QDate::currentDate() : JalaliDate::fromText(scheduleTerms.today);
        // The prepayment received at the sale is the schedule's first payment, with its receipt.
        if (const std::optional<PrepaymentReceipt> &paid = invoice.prepaymentAtSale) {
            const QDate payDate = JalaliDate::fromText(paid->payDate);
            // A receipt date that does not parse falls back to the editor's day.
            ledger.recordPrepaymentWithin(number, invoice.customerCode, payDate.isValid() ? payDate : today,
                                          QTime::fromString(paid->payTime, QStringLiteral("HH:mm:ss")), paid->payMode,
                                          paid->trackingCode, shown.user);
        }
        // If the editor's day did not parse either, the current date is used.
        ledger.settleEmptyRowsWithin(number, invoice.customerCode, today.isValid() ? today : QDate::currentDate());
    };
    const InvoiceSaveResult r = store.save(invoice, openedNumber, writeSchedule, numbering);
    if (!r.saved())
        return refusedWith(r);
    // reminders->accepted() reports whether the user agreed to queue reminders.
    return {Outcome::Scheduled, QString(), reminders->accepted(), r.number, r.stamp};
}
