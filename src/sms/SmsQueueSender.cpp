/*
 * Runs one send of the SMS queue as a chain of asynchronous calls. start() reads the settings,
 * takes a run lock beside the database file, recovers dead runs' rows and claims the queue.
 * sendNext() walks m_rows from m_next, skips bad numbers and issues one ScheduleSoap request.
 * rowAnswered() records the row's fate, then continues with sendNext() or stops through stopAt().
 * endRun() returns what the run still holds and drops the lock; finish() clears m_running and
 * emits finished(). All steps share m_rows, m_next and m_lock, and one request is outstanding at a
 * time.
 */
#include "SmsQueueSender.h"
#include "ReminderQueue.h"
#include "MobileNumber.h"
#include "ScheduleSoap.h"
#include "SendSoap.h"
#include "SmsTemplates.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>

SmsQueueSender::SmsQueueSender(const QSqlDatabase &db, QObject *parent) : QObject(parent), m_db(db) {}

SmsQueueSender::~SmsQueueSender() { abort(); }

namespace {
// Run locks live in the database file's folder, so runs on the same database file look in the same
// place.
QString lockFolder(const QSqlDatabase &db) { return QFileInfo(db.databaseName()).absolutePath(); }
} // namespace

QString SmsQueueSender::unsureMessage(const QList<Row> &rows)
{
    QString list;
    // At most five rows are listed, each message cut to 40 characters, and a sixth or later row
    // adds one ellipsis line. For example, 7 rows give five lines plus "• ..." and the count 7.
    for (int i = 0; i < rows.size() && i < 5; ++i)
        list += QStringLiteral("\n• %1: %2").arg(rows[i].to.trimmed(), rows[i].message.trimmed().left(40));
    if (rows.size() > 5)
        list += QStringLiteral("\n• ...");
    return QStringLiteral("وضعیت نامعلوم: %1 پیامک هنگام قطع شدن ارسال قبلی در حال ارسال بود و معلوم نیست به سامانه "
                          "پیامکی رسیده است یا نه.%2\nاگر گیرنده پیامک را دریافت نکرده، «ارسال مجدد» را بزنید؛ در غیر "
                          "این صورت «ارسال شده است» را بزنید.")
        .arg(rows.size())
        .arg(list);
}

QList<SmsQueueSender::Row> SmsQueueSender::recoverAbandonedRuns(const QSqlDatabase &db)
{
    SmsQueueStore store(db);
    const QString folder = lockFolder(db);
    // A code's rows are taken back only when SmsRunLock reports that run over, so a run whose lock
    // is still live keeps its rows.
    for (const QString &code : store.runsHoldingRows())
        if (SmsRunLock::isOver(folder, code))
            store.endRun(code);
    SmsRunLock::removeLeftovers(folder);
    // The returned list holds every UNSURE row, including those left by earlier recoveries, not
    // only those made now.
    return store.unsureRows();
}

QString SmsQueueSender::switchedOffMessage()
{
    return QStringLiteral("استفاده از وب سرویس پیامک در تنظیمات غیرفعال است؛ پیامکی ارسال نشد و پیامک ها در صف باقی ماندند.");
}

QString SmsQueueSender::passwordUnreadableMessage()
{
    return QStringLiteral("رمز عبور وب سرویس پیامک روی این رایانه خوانده نشد؛ لطفاً آن را در تنظیمات دوباره وارد نمایید. "
                          "پیامک ها در صف باقی ماندند.");
}

QString SmsQueueSender::skippedMessage(int count)
{
    return QStringLiteral("%1 پیامک به دلیل نادرست بودن شماره موبایل گیرنده ارسال نشد و در صف باقی ماند؛ "
                          "سایر پیامک ها ارسال شدند.")
        .arg(count);
}

void SmsQueueSender::start()
{
    // m_running blocks a second start until finish() or abort() clears it.
    if (m_running)
        return;
    m_running = true;
    m_rows.clear();
    m_next = 0;
    m_skipped = 0;
    if (!m_configSet)
        m_config = SmsPanelConfig::current();
    try {
        const std::optional<SettingsRecord> settings = SettingsStore(m_db).load();
        if (!settings) {
            // Without a settings row, only the rows already marked sent are deleted; nothing is
            // claimed or sent.
            SmsQueueStore(m_db).deleteSent();
            finish(QString());
            return;
        }
        if (!settings->useSms) {
            finish(switchedOffMessage());
            return;
        }
        if (!m_config.hasAddress()) {
            finish(SmsPanelConfig::missingAddressMessage());
            return;
        }
        // Reminders whose day has come join the queue first.
        ReminderQueue::releaseDue(m_db, QDateTime::currentDateTime());
        m_user = settings->smsUser;
        m_password = settings->smsPassword;
        m_sender = settings->smsNo;
        // This check comes before the lock is taken, so an unreadable password leaves the queue
        // untouched.
        if (settings->smsPasswordUnreadable) {
            finish(passwordUnreadableMessage());
            return;
        }
        // The lock is taken before any row is claimed: a claim always has a live lock behind it.
        m_lock = std::make_unique<SmsRunLock>(lockFolder(m_db));
        // A failed acquire is reported as an unwritable folder. The lock is dropped so that endRun
        // has nothing to return.
        if (!m_lock->acquire()) {
            m_lock.reset();
            finish(QStringLiteral("پوشه پایگاه داده قابل نوشتن نیست؛ پیامکی ارسال نشد و پیامک ها در صف باقی ماندند."));
            return;
        }
        // Dead runs' rows go back to the queue before the claim, so this run claims them too.
        // UNSURE rows are not claimed and wait for the user.
        recoverAbandonedRuns(m_db);
        m_rows = SmsQueueStore(m_db).claim(m_lock->code());
    } catch (const DbError &e) {
        // A database error after the lock was taken returns any claimed rows; before the lock,
        // endRun does nothing.
        endRun();
        finish(e.userMessage());
        return;
    }
    // An empty claim still goes through sendNext, which ends the run and deletes sent rows at
    // once.
    emit progress(0, m_rows.size());
    sendNext();
}

void SmsQueueSender::sendNext()
{
    SmsQueueStore store(m_db);
    try {
        while (m_next < m_rows.size()) {
            const Row &row = m_rows.at(m_next);
            // A number that can never be delivered must not hold the rest of the queue back.
            if (!MobileNumber::looksLikeMobile(row.to)) {
                // The row goes back to FALSE, so the next run claims it again; the count feeds
                // skippedMessage.
                store.release(row.rowid);
                ++m_skipped;
                ++m_next;
                emit progress(m_next, m_rows.size());
                continue;
            }
            const QDateTime moment = SmsTemplates::ParseSendMoment(row.moment.trimmed());
            if (!moment.isValid()) {
                // An unreadable moment stops the whole run at this row; stopAt returns this row
                // and the later rows to the queue.
                stopAt(QStringLiteral("زمان ارسال این پیامک («%1») خوانده نشد.").arg(row.moment.trimmed()));
                return;
            }
            // Committed before the request leaves: from here on a death of the program leaves the row unsure.
            if (!store.markHandingOver(row.rowid, m_lock->code())) {
                // False means the row no longer carries this run's claim mark, so it is passed
                // over without a request.
                ++m_next;
                emit progress(m_next, m_rows.size());
                continue;
            }
            // One client serves each row and rowAnswered deletes it. The return leaves the loop
            // until the answer arrives.
            m_client = new ScheduleSoap(m_config, this);
            connect(m_client, &ScheduleSoap::finished, this, &SmsQueueSender::rowAnswered);
            m_client->AddSchedule(m_user, m_password, row.to.trimmed(), m_sender, row.message.trimmed(), false, moment,
                                  QStringLiteral("Once"));
            return;
        }
        // With every row handled, the run's remaining marks are cleared, then every TRUE row is
        // deleted, including those of earlier runs.
        endRun();
        store.deleteSent();
    } catch (const DbError &e) {
        endRun();
        finish(e.userMessage());
        return;
    }
    // After a full run, skipped rows are the only thing reported; otherwise the message is empty.
    finish(m_skipped > 0 ? skippedMessage(m_skipped) : QString());
}

void SmsQueueSender::rowAnswered(const SoapOutcome &outcome)
{
    if (m_client) {
        m_client->deleteLater();
        m_client = nullptr;
    }
    // m_next still points at the row just answered. The row is copied for the store calls and
    // stopAt that follow.
    const Row row = m_rows.at(m_next);
    SmsQueueStore store(m_db);
    // What the panel did with the row: taken, surely not taken, or unknown.
    enum { Taken, NotTaken, Unknown } fate = Taken;
    QString why;
    if (!outcome.ok()) {
        why = outcome.message();
        // An answer that says no (a fault, an error page) or a request that never left: not taken.
        const bool refused = outcome.status == SoapOutcome::Fault || outcome.status == SoapOutcome::HttpError;
        // A fault or HTTP error is a refusal. Any other failure counts as not taken only when the
        // request never left; otherwise the fate is unknown.
        fate = refused || !outcome.requestSent ? NotTaken : Unknown;
    } else {
        // The panel answers the new schedule's number; zero or less is its refusal (0: wrong user
        // name or password, -1: its own failure). Such a row was not taken.
        bool isNumber = false;
        const qlonglong answer = outcome.result.trimmed().toLongLong(&isNumber);
        // An answer that is not a number counts as unknown, not refused.
        if (!isNumber) {
            why = SoapOutcome::failed(SoapOutcome::Unreadable).message();
            fate = Unknown;
        } else if (answer <= 0) {
            // Only 0 and -1 are looked up in SendResultText. For example, -5 skips the lookup and
            // gives the generic text with code 5 negated, as does a code whose text is empty.
            const QString known =
                answer >= -1 ? SendSoap::SendResultText(QString::number(answer)).value_or(QString()) : QString();
            why = known.isEmpty() ? QStringLiteral("سامانه پیامکی پیامک را نپذیرفت (کد %1).").arg(answer)
                                  : QStringLiteral("سامانه پیامکی پیامک را نپذیرفت: %1").arg(known);
            fate = NotTaken;
        }
    }
    try {
        // A taken row becomes TRUE and stays until deleteSent, a refused row goes back to FALSE,
        // and an unknown row becomes UNSURE, which no claim picks up.
        switch (fate) {
        case Taken: store.markSent(row.rowid); break;
        case NotTaken: store.release(row.rowid); break;
        case Unknown: store.markUnsure(row.rowid); break;
        }
    } catch (const DbError &e) {
        // If recording the fate fails, the row still holds its P mark, and stopAt's endRun turns
        // it into UNSURE.
        stopAt(e.userMessage());
        return;
    }
    if (fate == Unknown) {
        stopAt(why + QStringLiteral("\nمعلوم نیست این پیامک به سامانه رسیده است یا نه؛ در ارسال بعدی با عنوان "
                                    "«وضعیت نامعلوم» نشان داده می شود تا درباره آن تصمیم بگیرید."));
        return;
    }
    if (fate == NotTaken) {
        // A refusal also stops the run, and endRun returns the later rows to the queue.
        stopAt(why);
        return;
    }
    ++m_next;
    emit progress(m_next, m_rows.size());
    sendNext();
}

void SmsQueueSender::stopAt(const QString &reason)
{
    // endRun comes first, so the remaining claims are returned before the user is told.
    endRun();
    QString why = reason;
    // A fault text may echo the request; the password never reaches the screen.
    if (m_password.size() >= 4)
        why.replace(m_password, QStringLiteral("****"));
    // m_next is the stopped row, so the text counts from 1: stopping at index 2 of 10 reads 3 of
    // 10.
    const Row &row = m_rows.at(m_next);
    finish(QStringLiteral("ارسال پیامک %1 از %2 (گیرنده %3) انجام نشد.\n%4\n"
                          "پیامک های ارسال نشده در صف باقی ماندند و در نوبت بعد ارسال می شوند.")
               .arg(m_next + 1)
               .arg(m_rows.size())
               .arg(row.to.trimmed(), why));
}

void SmsQueueSender::finish(const QString &message)
{
    m_running = false;
    emit finished(message);
}

void SmsQueueSender::endRun()
{
    // Once m_lock is reset, later calls from stopAt, sendNext, abort or the destructor return here
    // and change nothing.
    if (!m_lock)
        return;
    try {
        SmsQueueStore(m_db).endRun(m_lock->code());
    } catch (const DbError &) {
        // The lock goes anyway: the next run takes the rows back as those of a run that is over.
    }
    m_lock.reset();
}

void SmsQueueSender::abort()
{
    // The row in flight keeps its P mark, and endRun below makes it UNSURE.
    if (m_client) {
        m_client->abort();
        m_client->deleteLater();
        m_client = nullptr;
    }
    endRun();
    m_running = false;
}
