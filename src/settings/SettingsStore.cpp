/*
 * Maps the single Settings row to SettingsRecord and back, together with the collecting and
 * reminder options saved with it. The kTexts table and kOtherColumns list drive both the SELECT in
 * load and the INSERT in save, so columns are read and bound by position: the texts first in
 * kTexts order, then the seven other columns in the fixed order the code reads and binds them. The
 * SMS password is sealed on the way in and opened on the way out. save replaces the row inside one
 * transaction, checked against the stamp() digest taken before the record was loaded.
 */
#include "SettingsStore.h"
#include "OptionStore.h"
#include "sales/CollectionRules.h"
#include "data/ChangedElsewhere.h"
#include "data/DbError.h"
#include "data/RowStamp.h"
#include "data/SecretBox.h"
#include "data/SecretKeyStore.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "data/SqlTransaction.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace {

// Pairs a column name with a pointer to the QString member that holds it, so one loop can read or
// bind every text column.
struct TextColumn {
    const char *name;
    QString SettingsRecord::*field;
};

// Text columns and the fields that hold them.
const TextColumn kTexts[] = {
    {"SET_Co_Name", &SettingsRecord::coName},
    {"CUST_Agency_Code", &SettingsRecord::agencyCode},
    {"CUST_Manag_Name", &SettingsRecord::managName},
    {"SET_Eco_Code", &SettingsRecord::ecoCode},
    {"SET_Co_No", &SettingsRecord::coNo},
    {"SET_State", &SettingsRecord::state},
    {"SET_City", &SettingsRecord::city},
    {"SET_Post", &SettingsRecord::post},
    {"SET_Address", &SettingsRecord::address},
    {"SET_Tel", &SettingsRecord::tel},
    {"SET_Fax", &SettingsRecord::fax},
    {"SET_Mobile", &SettingsRecord::mobile},
    {"SET_Telegram", &SettingsRecord::telegram},
    {"SET_Email", &SettingsRecord::email},
    {"SET_Web", &SettingsRecord::web},
    {"SET_Comment", &SettingsRecord::comment},
    {"SET_Rules", &SettingsRecord::rules},
    {"SET_PishPardakht", &SettingsRecord::prepaymentFormula},
    {"SET_Formula", &SettingsRecord::installmentFormula},
    {"SET_Cheque_Guarantee", &SettingsRecord::chequeFormula},
    {"SET_Delay", &SettingsRecord::delayFormula},
    {"SET_SMS_User", &SettingsRecord::smsUser},
    {"SET_SMS_Password", &SettingsRecord::smsPassword},
    {"SET_SMS_No", &SettingsRecord::smsNo},
    {"SET_Schedule_Text", &SettingsRecord::scheduleText},
    {"SET_HappyBirthday_Text", &SettingsRecord::happyBirthdayText},
    {"SET_Bank_Name", &SettingsRecord::bankName},
    {"SET_Bank_ACC_Name", &SettingsRecord::bankAccName},
    {"SET_Bank_ACC_No", &SettingsRecord::bankAccNo},
    {"SET_Bank_ACC_Card", &SettingsRecord::bankAccCard},
    {"SET_Bank_ACC_Shaba", &SettingsRecord::bankAccShaba},
    {"SET_File_Save_Path", &SettingsRecord::fileSavePath},
};

// The other columns this store writes, in the order they are bound after the texts.
const char *const kOtherColumns[] = {"SET_Logo",         "SET_Logo_FileName",     "SET_USE_SMS",
                                     "SET_Schedule_SMS", "SET_Schedule_Day",      "SET_HappyBirthday_SMS",
                                     "SET_HappyBirthday_Count"};

// A stored flag counts as set unless it is empty or "FALSE".
bool storedFlag(const QVariant &v)
{
    // The match is exact: "TRUE" or "1" counts as set, while an empty text and "FALSE" do not.
    const QString t = Sql::text(v);
    return !t.isEmpty() && t != QLatin1String("FALSE");
}

int storedWhole(const QVariant &v, int fallback)
{
    const QString t = Sql::text(v).trimmed();
    bool ok = false;
    // Parsed as a double and truncated, so "3" and "3.9" both give 3; blank or non-numeric text
    // gives the fallback.
    const double d = t.toDouble(&ok);
    return ok ? static_cast<int>(d) : fallback;
}

// The SMS password as kept in the column: sealed under this machine's key, empty when none was typed.
QString sealedPassword(const QString &typed)
{
    // No password typed: the column stays empty and no key is fetched.
    if (typed.isEmpty())
        return typed;
    const QByteArray key = SecretKeyStore::key(true);
    // An empty key and an empty sealed result both end in DbError, so this function never returns
    // a typed password unsealed.
    const QString sealed = key.isEmpty() ? QString() : SecretBox::seal(typed, key);
    if (sealed.isEmpty())
        throw DbError(SettingsStore::unsealedPasswordMessage(),
                      QStringLiteral("no key to seal the SMS password (key file %1)").arg(SecretKeyStore::keyFile()));
    return sealed;
}

// The SMS password of the stored column; *unreadable when this machine's key does not open it.
QString openedPassword(const QString &stored, bool *unreadable)
{
    *unreadable = false;
    if (!SecretBox::isSealed(stored))
        return stored; // an earlier version kept it in clear; the next save seals it
    const QByteArray key = SecretKeyStore::key(false);
    // open gives nothing when the key does not fit; the password then reads as empty and
    // *unreadable is set.
    if (const std::optional<QString> plain = SecretBox::open(stored, key))
        return *plain;
    *unreadable = true;
    return QString();
}

} // namespace

QString SettingsStore::unsealedPasswordMessage()
{
    return QStringLiteral("کلید رمزگذاری رمز عبور پیامک ساخته یا خوانده نشد و تنظیمات ذخیره نشد. "
                          "لطفاً دسترسی نوشتن پوشه Keys برنامه را بررسی نمایید.");
}

QString SettingsStore::unreadablePasswordHint()
{
    return QStringLiteral("رمز عبور ذخیره شده وب سرویس پیامک در این رایانه قابل خواندن نیست (برای نمونه پس از "
                          "بازگردانی پشتیبان از رایانه دیگر). لطفاً رمز عبور را دوباره وارد نموده و تنظیمات را ذخیره نمایید.");
}

QString SettingsStore::defaultScheduleText()
{
    // The lines are joined with '\n', so the default text spans several lines.
    return QStringList{QStringLiteral("جناب [SEX] [NAME]"),
                       QStringLiteral("باسلام؛"),
                       QStringLiteral("سررسید قسط [INSMNO]م شما"),
                       QStringLiteral("درتاریخ [INSMDATE] به مبلغ"),
                       QStringLiteral("[INSMFEE] می باشد."),
                       QStringLiteral("لطفاً نسبت به پرداخت آن اقدام نمایید."),
                       QStringLiteral("باتشکر")}
        .join(QLatin1Char('\n'));
}

QString SettingsStore::defaultHappyBirthdayText()
{
    return QStringLiteral("جناب [SEX] [NAME] زادروزتان خجسته باد.");
}

SettingsRecord SettingsStore::defaults()
{
    // Only the two template texts differ from a default-built record; every other field keeps its
    // initialiser from SettingsRecord.
    SettingsRecord r;
    r.scheduleText = defaultScheduleText();
    r.happyBirthdayText = defaultHappyBirthdayText();
    return r;
}

std::optional<SettingsRecord> SettingsStore::load() const
{
    QStringList columns;
    for (const TextColumn &c : kTexts)
        columns << QLatin1String(c.name);
    for (const char *c : kOtherColumns)
        columns << QLatin1String(c);
    // The column list is built the same way as in save, so q.value(i) lines up with kTexts first
    // and kOtherColumns after.
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT %1 FROM Settings LIMIT 1").arg(columns.join(QStringLiteral(", "))));
    if (!q.next())
        return std::nullopt;
    SettingsRecord r;
    int i = 0;
    // i walks the columns in select order; the seven reads after this loop must match
    // kOtherColumns one for one.
    for (const TextColumn &c : kTexts)
        r.*(c.field) = Sql::text(q.value(i++));
    r.logo = q.value(i++).toByteArray();
    r.logoFileName = Sql::text(q.value(i++));
    r.useSms = storedFlag(q.value(i++));
    r.scheduleSms = storedFlag(q.value(i++));
    r.scheduleDay = storedWhole(q.value(i++), 0);
    r.happyBirthdaySms = storedFlag(q.value(i++));
    r.happyBirthdayCount = storedWhole(q.value(i++), 1);
    // The loop read smsPassword raw from its column; here it is replaced by its opened form.
    r.smsPassword = openedPassword(r.smsPassword, &r.smsPasswordUnreadable);
    return r;
}

SettingsRecord SettingsStore::loadOrDefaults(bool *found) const
{
    const std::optional<SettingsRecord> stored = load();
    // found may be null when the caller does not need to know.
    if (found)
        *found = stored.has_value();
    if (!stored)
        return defaults();
    SettingsRecord r = *stored;
    // Texts are trimmed on load too, and a blank stored template gives the default instead of an
    // empty message.
    r.scheduleText = r.scheduleText.trimmed().isEmpty() ? defaultScheduleText() : r.scheduleText.trimmed();
    r.happyBirthdayText =
        r.happyBirthdayText.trimmed().isEmpty() ? defaultHappyBirthdayText() : r.happyBirthdayText.trimmed();
    // Example: a stored day of 12 becomes 7 and a year count of 0 becomes 1.
    r.scheduleDay = std::clamp(r.scheduleDay, 0, 7);
    r.happyBirthdayCount = std::clamp(r.happyBirthdayCount, 1, 100);
    // The collecting fields and reminder steps are not Settings columns. They come from their own
    // option readers, and only when a row exists; without one, defaults() leaves them at their
    // initialisers.
    const CollectionRules rules = CollectionRules::load(m_db);
    r.delayGraceDays = rules.graceDays;
    r.delayCapFormula = rules.capFormula;
    r.delayFeeLast = rules.feeLast;
    r.payoffDiscountFormula = rules.payoffDiscountFormula;
    r.receiptSmsText = rules.receiptSmsTemplate;
    r.reminderSteps = ReminderSteps::load(m_db);
    return r;
}

QString SettingsStore::stamp() const
{
    // Covers the whole Settings table and the six options that save writes, each query ordered so
    // its rows come back in the same sequence every time.
    return RowStamp(m_db)
        .add(QStringLiteral("SELECT * FROM Settings ORDER BY rowid"))
        .add(QStringLiteral("SELECT OPT_Name, OPT_Value FROM Options WHERE OPT_Name IN (?, ?, ?, ?, ?, ?) ORDER BY OPT_Name"),
             {CollectionRules::GraceDaysOption, CollectionRules::CapOption, CollectionRules::FeeLastOption,
              CollectionRules::PayoffDiscountOption, CollectionRules::ReceiptSmsOption, ReminderSteps::OptionName})
        .result();
}

void SettingsStore::save(const SettingsRecord &record, const QString &loadedStamp)
{
    QStringList columns;
    for (const TextColumn &c : kTexts)
        columns << QLatin1String(c.name);
    for (const char *c : kOtherColumns)
        columns << QLatin1String(c);
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");

    // Sealed before the transaction: fetching the key may wait for the keyring.
    const QString password = sealedPassword(record.smsPassword.trimmed());

    // The old row's bytes are overwritten, not just freed: a password an earlier version kept in
    // clear must not linger in the file. (A server was never given a password in clear.)
    const bool onFile = !SqlDialect::of(m_db).isServer();
    const QVariant secureDelete = onFile ? Sql::scalar(m_db, QStringLiteral("PRAGMA secure_delete")) : QVariant();
    if (onFile)
        Sql::run(m_db, QStringLiteral("PRAGMA secure_delete = ON"));
    // The guard runs on every exit, a throw included. Declared before the transaction, it is
    // destroyed after it, so the setting is restored only once the transaction has ended.
    const auto restoreSecureDelete = qScopeGuard([&] {
        if (onFile)
            QSqlQuery(m_db).exec(QStringLiteral("PRAGMA secure_delete = %1").arg(secureDelete.toInt()));
    });

    // The old row goes only together with the arrival of the new one.
    SqlTransaction transaction(m_db);
    // An empty loadedStamp skips the check; a mismatch throws before anything is deleted.
    if (!loadedStamp.isEmpty() && stamp() != loadedStamp)
        throw ChangedElsewhere();
    // Deleting every row and then inserting one keeps the table at exactly one row, whatever it
    // held before.
    Sql::run(m_db, QStringLiteral("DELETE FROM Settings"));
    QSqlQuery insert = Sql::prepare(m_db, QStringLiteral("INSERT INTO Settings (%1) VALUES (%2)")
                                              .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const TextColumn &c : kTexts)
        insert.addBindValue(c.field == &SettingsRecord::smsPassword ? password : (record.*(c.field)).trimmed());
    // A logo is stored only when it has both its bytes and a non-blank file name; otherwise both
    // columns get typed NULLs.
    const bool hasLogo = !record.logo.isEmpty() && !record.logoFileName.trimmed().isEmpty();
    insert.addBindValue(hasLogo ? QVariant(record.logo) : QVariant(QMetaType(QMetaType::QByteArray)));
    insert.addBindValue(hasLogo ? QVariant(record.logoFileName.trimmed()) : QVariant(QMetaType(QMetaType::QString)));
    insert.addBindValue(Sql::flag(record.useSms));
    insert.addBindValue(Sql::flag(record.scheduleSms));
    // The ranges are enforced again here, so a record that did not pass through loadOrDefaults
    // still stores values in range.
    insert.addBindValue(std::clamp(record.scheduleDay, 0, 7));
    insert.addBindValue(Sql::flag(record.happyBirthdaySms));
    insert.addBindValue(std::clamp(record.happyBirthdayCount, 1, 100));
    Sql::exec(insert);
    CollectionRules rules;
    // Grace days are held to 0 through 3650; for example, -5 is stored as 0.
    rules.graceDays = std::clamp(record.delayGraceDays, 0, 3650);
    rules.capFormula = record.delayCapFormula;
    rules.feeLast = record.delayFeeLast;
    rules.payoffDiscountFormula = record.payoffDiscountFormula;
    rules.receiptSmsTemplate = record.receiptSmsText.trimmed();
    rules.saveOptions(m_db);
    // Steps are sorted before encoding, so the stored text does not depend on the order they were
    // added in.
    OptionStore(m_db).setValue(ReminderSteps::OptionName, ReminderSteps::encode(ReminderSteps::sorted(record.reminderSteps)));
    // Commit comes last, after the row and every option are written, so all of them belong to one
    // transaction.
    transaction.commit();
}
