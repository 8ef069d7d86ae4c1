#include "InvoiceSaving.h"
#include "InvoiceStore.h"
#include "PaymentLedger.h"
#include "common/JalaliDate.h"
#include "sms/ReminderQueue.h"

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
                                          const Shown &shown, const Questions &questions)
{
    auto refusedWith = [](const InvoiceSaveResult &r) { return Result{Outcome::Refused, r.message, false}; };
    InvoiceStore store(m_db);
    // No question is asked for a save that would be refused.
    if (InvoiceSaveResult r = InvoiceStore::check(invoice); !r.saved())
        return refusedWith(r);
    if (InvoiceSaveResult r = store.checkStored(invoice, openedNumber); !r.saved())
        return refusedWith(r);

    const bool scheduleWanted = questions.schedule && questions.schedule();
    InstallmentSchedule::Terms scheduleTerms;
    QString termsProblem;
    if (scheduleWanted) {
        scheduleTerms = terms(invoice, shown);
        termsProblem = InstallmentSchedule::problem(scheduleTerms);
    }
    if (!scheduleWanted || !termsProblem.isEmpty()) {
        if (InvoiceSaveResult r = store.save(invoice, openedNumber); !r.saved())
            return refusedWith(r);
        if (!termsProblem.isEmpty())
            return {Outcome::TermsRefused, termsProblem, false};
        return {Outcome::Saved, QString(), false};
    }

    if (const std::optional<InvoiceCustomer> c = store.customer(invoice.customerCode))
        scheduleTerms.customerSex = c->sex;
    // Both questions are answered before the transaction opens: no write lock waits for the user.
    const std::unique_ptr<ReminderQueue> reminders = InstallmentSchedule::reminders(m_db, scheduleTerms, questions.reminders);
    InstallmentSchedule schedule(m_db);
    const auto writeSchedule = [&] {
        schedule.write(scheduleTerms, *reminders);
        PaymentLedger ledger(m_db);
        const QDate today = scheduleTerms.today.isEmpty() ? QDate::currentDate() : JalaliDate::fromText(scheduleTerms.today);
        // The prepayment received at the sale is the schedule's first payment, with its receipt.
        if (const std::optional<PrepaymentReceipt> &paid = invoice.prepaymentAtSale) {
            const QDate payDate = JalaliDate::fromText(paid->payDate);
            ledger.recordPrepaymentWithin(invoice.number, invoice.customerCode, payDate.isValid() ? payDate : today,
                                          QTime::fromString(paid->payTime, QStringLiteral("HH:mm:ss")), paid->payMode,
                                          paid->trackingCode, shown.user);
        }
        ledger.settleEmptyRowsWithin(invoice.number, invoice.customerCode, today.isValid() ? today : QDate::currentDate());
    };
    if (InvoiceSaveResult r = store.save(invoice, openedNumber, writeSchedule); !r.saved())
        return refusedWith(r);
    return {Outcome::Scheduled, QString(), reminders->accepted()};
}
