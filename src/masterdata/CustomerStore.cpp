/*
 * Reads, checks, saves and deletes one customer together with every row that depends on it. The
 * Customers table holds the customer's own row (kind CUSTOMER, keyed by CUST_Code) and its
 * guarantor, acquaintance and guarantor-acquaintance rows, which point back through
 * CUST_CUST_Sponser_Code; Files holds the document references. load reads every group and the
 * stamp taken over them. save runs problem(), compares stamps inside one transaction, then deletes
 * and rewrites each group, keeping the search index in step and sending a desk notice before the
 * commit. Codes are stored as numbers and shown padded to ten digits by codeText.
 */
#include "CustomerStore.h"
#include "CustomerSearchIndex.h"
#include "common/MoneyBounds.h"
#include "common/NationalCode.h"
#include "data/ChangedElsewhere.h"
#include "data/DbError.h"
#include "data/RowStamp.h"
#include "data/Sql.h"
#include "data/DeskNotice.h"
#include "data/SqlTransaction.h"

#include <QRegularExpression>
#include <algorithm>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const QString kCustomer = QStringLiteral("CUSTOMER");
const QString kSponsor = QStringLiteral("SPONSOR");
const QString kReagent = QStringLiteral("REAGENT");
const QString kSponsorReagent = QStringLiteral("SPONSORREAGENT");
// Marks a customer's document rows in Files through FILE_Use_Path. It holds the same text as
// kCustomer but applies to the Files table.
const QString kFileOwner = QStringLiteral("CUSTOMER");

// The names in PersonData::columns() order, joined by commas. insertPerson binds its values in
// this same order.
QString personColumns()
{
    QStringList names;
    for (const PersonData::Column &c : PersonData::columns())
        names << QLatin1String(c.name);
    return names.join(QStringLiteral(", "));
}

// A code as the number column holds it. Callers have checked isWholeNumber before.
QVariant codeValue(const QString &code) { return code.trimmed().toLongLong(); }

// A salary as the number column holds it: whole rials. Callers have checked isSalary before.
QVariant salaryValue(const QString &text)
{
    // An empty salary is stored as NULL, not zero; " 1200000 " is bound as the integer 1200000.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    return t.toLongLong();
}

// Fills every member by column name, then replaces Code with its padded form, so a stored 123
// comes back as "0000000123".
PersonData personFrom(const QSqlQuery &q)
{
    PersonData p;
    const QSqlRecord r = q.record();
    for (const PersonData::Column &c : PersonData::columns())
        p.*c.field = Sql::text(r.value(QLatin1String(c.name)));
    p.Code = CustomerStore::codeText(r.value(QStringLiteral("CUST_Code")));
    return p;
}

// Acquaintance rows reuse the person columns: CUST_Code holds the owner, CUST_Father the relation,
// and Tel1 and Mobile1 the phones. insertAcquaintance writes the same mapping.
AcquaintanceData acquaintanceFrom(const QSqlQuery &q)
{
    AcquaintanceData a;
    a.Owner = Sql::text(q, QStringLiteral("CUST_Code"));
    a.Name = Sql::text(q, QStringLiteral("CUST_Name"));
    a.Family = Sql::text(q, QStringLiteral("CUST_Family"));
    a.Relation = Sql::text(q, QStringLiteral("CUST_Father"));
    a.Tel = Sql::text(q, QStringLiteral("CUST_Tel1"));
    a.Mobile = Sql::text(q, QStringLiteral("CUST_Mobile1"));
    return a;
}

// The placeholder count is the person columns plus three: type, sponsor code and birthday flag,
// bound in that order after the person values. The code is bound as a number, the salary as a
// number or NULL, and every other field as trimmed text.
void insertPerson(const QSqlDatabase &db, const PersonData &p, const QString &type, const QVariant &sponsorCode,
                  const QVariant &birthdayFlag)
{
    QStringList marks;
    for (int i = 0; i < PersonData::columns().size() + 3; ++i)
        marks << QStringLiteral("?");
    QSqlQuery q = Sql::prepare(db, QStringLiteral("INSERT INTO Customers (%1, CUST_Type, CUST_CUST_Sponser_Code, "
                                                  "CUST_BDSMS_Send) VALUES (%2)")
                                       .arg(personColumns(), marks.join(QStringLiteral(", "))));
    for (const PersonData::Column &c : PersonData::columns()) {
        const QString value = (p.*c.field).trimmed();
        if (c.field == &PersonData::Code)
            q.addBindValue(codeValue(value));
        else if (c.field == &PersonData::WorkSalary)
            q.addBindValue(salaryValue(value));
        else
            q.addBindValue(value);
    }
    q.addBindValue(type);
    q.addBindValue(sponsorCode);
    q.addBindValue(birthdayFlag);
    Sql::exec(q);
}

// Owner goes through codeValue. problem() has already required it to be a whole number, and save
// skips rows whose owner is empty.
void insertAcquaintance(const QSqlDatabase &db, const AcquaintanceData &a, const QString &type, const QVariant &customer)
{
    Sql::run(db,
             QStringLiteral("INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Father, CUST_Tel1, "
                            "CUST_Mobile1, CUST_Type, CUST_CUST_Sponser_Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {codeValue(a.Owner), a.Name.trimmed(), a.Family.trimmed(), a.Relation.trimmed(), a.Tel.trimmed(),
              a.Mobile.trimmed(), type, customer});
}

// Carries the user-facing message, plus a second text that prefixes it to say the customer data
// was refused.
DbError refused(const QString &message) { return DbError(message, QStringLiteral("customer data refused: ") + message); }
} // namespace

CustomerStore::CustomerStore(const QSqlDatabase &db) : m_db(db) {}

// Accepts 1 to 15 ASCII digits after trimming, so " 0012 " passes while "" and "12a" fail. Fifteen
// digits always fit in a qint64, so toLongLong on a passing text cannot overflow.
bool CustomerStore::isWholeNumber(const QString &text)
{
    // Checked by hand: every code a list shows passes here.
    const QStringView t = QStringView(text).trimmed();
    return !t.isEmpty() && t.size() <= 15 && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A national code must be 8 to 10 digits and also pass IsValidNationalCode.
bool CustomerStore::isNationalCode(const QString &text)
{
    const QString t = text.trimmed();
    return isWholeNumber(t) && t.size() >= 8 && t.size() <= 10 && IsValidNationalCode(t);
}

QString CustomerStore::salaryMessage()
{
    return QStringLiteral("درآمد ماهیانه باید مبلغی به ریال و بدون اعشار باشد (فقط ارقام). "
                          "لطفاً آن را اصلاح نمایید.");
}

// An empty salary is allowed and is stored as NULL. Any other salary must be 1 to 15 digits, so
// "1,000" or "1.5" is refused.
bool CustomerStore::isSalary(const QString &text)
{
    // Amounts are whole rials: a fraction would not come back as it was typed.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,15}$"));
    const QString t = text.trimmed();
    return t.isEmpty() || number.match(t).hasMatch();
}

// Compares two codes as numbers, so "0012" equals "12". If either text is not a whole number, the
// trimmed texts are compared instead.
bool CustomerStore::sameCode(const QString &a, const QString &b)
{
    if (!isWholeNumber(a) || !isWholeNumber(b))
        return a.trimmed() == b.trimmed();
    return a.trimmed().toLongLong() == b.trimmed().toLongLong();
}

// The number column loses leading zeros, so a whole number shorter than ten digits is padded back:
// stored 12345 becomes "0000012345". Longer or non-numeric values are returned as read.
QString CustomerStore::codeText(const QVariant &stored)
{
    const QString t = Sql::text(stored);
    if (isWholeNumber(t) && t.size() < 10)
        return t.rightJustified(10, QLatin1Char('0'));
    return t;
}

// Returns the first problem's message, or an empty string when there is none. The customer's code
// and salary are checked first, then the length limits for every person, acquaintance and document
// name, then each guarantor's code and salary, the acquaintance row numbers, the
// guarantor-acquaintance owners and the document ids.
QString CustomerStore::problem(const CustomerData &data)
{
    const QString code = data.Customer.Code.trimmed();
    if (code.isEmpty())
        return QStringLiteral("درج کدملی مشتری الزامی می باشد. لطفاً آن را درج نمایید.");
    if (!isWholeNumber(code))
        return QStringLiteral("کدملی درج شده اشتباه می باشد. لطفاً اصلاح نمایید.");
    if (!isSalary(data.Customer.WorkSalary))
        return salaryMessage();
    // Bounded texts keep every list, print and message of a person short.
    const auto tooLong = [](const PersonData &p) -> QString {
        // Addresses get the longer kMaxTextLength limit and every other field gets kMaxNameLength.
        // The first field over its limit decides the message.
        for (const PersonData::Column &c : PersonData::columns()) {
            const bool address = c.field == &PersonData::HomeAddress || c.field == &PersonData::WorkAddress;
            const int limit = address ? MoneyBounds::kMaxTextLength : MoneyBounds::kMaxNameLength;
            if ((p.*c.field).trimmed().size() > limit)
                return MoneyBounds::textLengthMessage(address ? QStringLiteral("نشانی") : QStringLiteral("هر یک از مشخصات"),
                                                      limit);
        }
        return QString();
    };
    if (const QString m = tooLong(data.Customer); !m.isEmpty())
        return m;
    for (const PersonData &g : data.Guarantors)
        if (const QString m = tooLong(g); !m.isEmpty())
            return m;
    for (const QList<AcquaintanceData> *list : {&data.Acquaintances, &data.GuarantorAcquaintances})
        for (const AcquaintanceData &a : *list)
            for (const QString *t : {&a.Name, &a.Family, &a.Relation, &a.Tel, &a.Mobile})
                if (t->trimmed().size() > MoneyBounds::kMaxNameLength)
                    return MoneyBounds::textLengthMessage(QStringLiteral("مشخصات آشنایان"), MoneyBounds::kMaxNameLength);
    for (const DocumentData &d : data.Documents)
        if (d.FileName.trimmed().size() > MoneyBounds::kMaxTextLength)
            return MoneyBounds::textLengthMessage(QStringLiteral("نام مدرک"), MoneyBounds::kMaxTextLength);
    // Guarantors with an empty code are skipped here, just as save skips them.
    for (const PersonData &g : data.Guarantors) {
        if (g.Code.trimmed().isEmpty())
            continue;
        if (!isWholeNumber(g.Code))
            return QStringLiteral("کدملی ضامن «%1» اشتباه می باشد. لطفاً اصلاح نمایید.").arg(g.Code.trimmed());
        if (!isSalary(g.WorkSalary))
            return QStringLiteral("درآمد ماهیانه ضامن «%1» باید مبلغی به ریال و بدون اعشار باشد (فقط ارقام). لطفاً آن را اصلاح نمایید.")
                .arg(g.Code.trimmed());
    }
    for (const AcquaintanceData &a : data.Acquaintances)
        if (!a.Owner.trimmed().isEmpty() && !isWholeNumber(a.Owner))
            return QStringLiteral("ردیف آشنایان باید عدد باشد. لطفاً اصلاح نمایید.");
    for (const AcquaintanceData &a : data.GuarantorAcquaintances)
        if (!a.Owner.trimmed().isEmpty() && !isWholeNumber(a.Owner))
            return QStringLiteral("کدملی ضامن «%1» اشتباه می باشد. لطفاً اصلاح نمایید.").arg(a.Owner.trimmed());
    for (const DocumentData &d : data.Documents)
        if (!d.Id.trimmed().isEmpty() && !isWholeNumber(d.Id))
            return QStringLiteral("ردیف مدارک باید عدد باشد. لطفاً اصلاح نمایید.");
    return QString();
}

bool CustomerStore::customerExists(const QString &code) const
{
    // A non-numeric code answers false without querying.
    if (!isWholeNumber(code))
        return false;
    return Sql::scalar(m_db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM Customers WHERE CUST_Code = ? AND CUST_Type = ?)"),
                       {codeValue(code), kCustomer})
        .toBool();
}

// Returns data with Found false for a non-numeric code or a missing row. If several customer rows
// exist, the lowest rowid is read.
CustomerData CustomerStore::load(const QString &code) const
{
    CustomerData data;
    if (!isWholeNumber(code))
        return data;
    const QVariant key = codeValue(code);
    // Taken before the rows are read: a change in between then refuses the save (and the editor
    // reloads) rather than slipping under a stamp that already counts it.
    const QString loadedStamp = stamp(code);
    // %1 picks the column to match: CUST_Code for the customer's own row, the sponsor column for
    // its dependents.
    const QString select = QStringLiteral("SELECT * FROM Customers WHERE %1 = ? AND CUST_Type = ? ORDER BY rowid");

    QSqlQuery q = Sql::run(m_db, select.arg(QStringLiteral("CUST_Code")), {key, kCustomer});
    if (q.next()) {
        data.Found = true;
        data.Customer = personFrom(q);
        data.BirthdaySmsSent = Sql::text(q, QStringLiteral("CUST_BDSMS_Send"));
    }

    q = Sql::run(m_db, select.arg(QStringLiteral("CUST_CUST_Sponser_Code")), {key, kSponsor});
    while (q.next())
        data.Guarantors << personFrom(q);

    q = Sql::run(m_db, select.arg(QStringLiteral("CUST_CUST_Sponser_Code")), {key, kReagent});
    while (q.next()) {
        AcquaintanceData a = acquaintanceFrom(q);
        // Shown numbered without gaps, whatever numbers were stored.
        a.Owner = QString::number(data.Acquaintances.size() + 1);
        data.Acquaintances << a;
    }

    q = Sql::run(m_db, select.arg(QStringLiteral("CUST_CUST_Sponser_Code")), {key, kSponsorReagent});
    while (q.next()) {
        AcquaintanceData a = acquaintanceFrom(q);
        // A guarantor's acquaintance is owned by the guarantor's national code, stored in
        // CUST_Code and shown padded.
        a.Owner = codeText(q.record().value(QStringLiteral("CUST_Code")));
        data.GuarantorAcquaintances << a;
    }

    q = Sql::run(m_db,
                 QStringLiteral("SELECT FILE_ID, FILE_Type, FILE_Name, FILE_Path FROM Files WHERE FILE_CUST_Code = ? "
                                "AND FILE_Use_Path = ? ORDER BY FILE_ID, rowid"),
                 {key, kFileOwner});
    while (q.next())
        data.Documents << DocumentData{Sql::text(q.value(0)), Sql::text(q.value(1)), Sql::text(q.value(2)),
                                       Sql::text(q.value(3))};
    // A stamp is kept only for a customer that was found. A new customer's stamp therefore stays
    // empty, and save skips the conflict check.
    if (data.Found)
        data.Stamp = loadedStamp;
    return data;
}

// Combines three reads in a fixed order: the customer's row, its dependents of all three kinds,
// and its documents. A change to any of these rows gives a different stamp.
QString CustomerStore::stamp(const QString &code) const
{
    const QVariant key = codeValue(code);
    return RowStamp(m_db)
        .add(QStringLiteral("SELECT * FROM Customers WHERE CUST_Code = ? AND CUST_Type = ? ORDER BY rowid"), {key, kCustomer},
             {QStringLiteral("CUST_BDSMS_Send")})
        .add(QStringLiteral("SELECT * FROM Customers WHERE CUST_CUST_Sponser_Code = ? AND CUST_Type IN (?, ?, ?) "
                            "ORDER BY rowid"),
             {key, kSponsor, kReagent, kSponsorReagent})
        .add(QStringLiteral("SELECT * FROM Files WHERE FILE_CUST_Code = ? AND FILE_Use_Path = ? ORDER BY rowid"),
             {key, kFileOwner})
        .result();
}

// Throws the refused DbError when problem() reports one, and ChangedElsewhere when the stored
// stamp differs. On success it returns the stamp of the rows just written, for the caller's next
// save. afterCustomerRow runs inside the transaction, after the customer row and its index entry
// are written and before the dependents.
QString CustomerStore::save(const CustomerData &data, const std::function<void()> &afterCustomerRow)
{
    const QString message = problem(data);
    if (!message.isEmpty())
        throw refused(message);
    const QVariant key = codeValue(data.Customer.Code);

    SqlTransaction tx(m_db);
    // Checking inside the transaction means the comparison and the rewrite see the same rows.
    if (!data.Stamp.isEmpty() && stamp(data.Customer.Code) != data.Stamp)
        throw ChangedElsewhere();

    // The greeting flag survives the rewrite of the row: "TRUE" stays "TRUE"; a new customer starts empty.
    QVariant flag = QStringLiteral("");
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT CUST_BDSMS_Send FROM Customers WHERE CUST_Code = ? AND CUST_Type = ? "
                                          "ORDER BY rowid"),
                           {key, kCustomer});
    if (q.next()) {
        const QString stored = Sql::text(q.value(0));
        // Reads an empty or "FALSE" stored flag as false and anything else as true, then writes it
        // back through Sql::flag.
        flag = (stored.isEmpty() || stored == QLatin1String("FALSE")) ? Sql::flag(false) : Sql::flag(true);
    }
    // Ends the read on Customers before rows of that table are deleted and inserted.
    q.finish();

    // forget finds the index rows through the customer's current rowids, so it must run before the
    // delete. add must run after the insert, which gives the row a new rowid.
    CustomerSearchIndex::forget(m_db, key);
    Sql::run(m_db, QStringLiteral("DELETE FROM Customers WHERE CUST_Code = ? AND CUST_Type = ?"), {key, kCustomer});
    insertPerson(m_db, data.Customer, kCustomer, QVariant(), flag);
    CustomerSearchIndex::add(m_db, key);
    if (afterCustomerRow)
        afterCustomerRow();

    // Each dependent group is deleted by kind and rewritten from data. Rows with an empty code,
    // owner or id are not written, so clearing that field in the editor removes the row.
    const QString deleteDependents =
        QStringLiteral("DELETE FROM Customers WHERE CUST_CUST_Sponser_Code = ? AND CUST_Type = ?");
    Sql::run(m_db, deleteDependents, {key, kSponsor});
    for (const PersonData &g : data.Guarantors)
        if (!g.Code.trimmed().isEmpty())
            insertPerson(m_db, g, kSponsor, key, QVariant());

    Sql::run(m_db, deleteDependents, {key, kReagent});
    for (const AcquaintanceData &a : data.Acquaintances)
        if (!a.Owner.trimmed().isEmpty())
            insertAcquaintance(m_db, a, kReagent, key);

    // Documents are stored as references, with FILE_ID taken as a number from the trimmed Id.
    Sql::run(m_db, QStringLiteral("DELETE FROM Files WHERE FILE_CUST_Code = ? AND FILE_Use_Path = ?"), {key, kFileOwner});
    for (const DocumentData &d : data.Documents)
        if (!d.Id.trimmed().isEmpty())
            Sql::run(m_db,
                     QStringLiteral("INSERT INTO Files (FILE_ID, FILE_Type, FILE_Name, FILE_Path, FILE_Use_Path, "
                                    "FILE_CUST_Code) VALUES (?, ?, ?, ?, ?, ?)"),
                     {d.Id.trimmed().toLongLong(), d.Type.trimmed(), d.FileName.trimmed(), d.Path.trimmed(),
                      kFileOwner, key});

    Sql::run(m_db, deleteDependents, {key, kSponsorReagent});
    for (const AcquaintanceData &a : data.GuarantorAcquaintances)
        if (!a.Owner.trimmed().isEmpty())
            insertAcquaintance(m_db, a, kSponsorReagent, key);

    // Taken before the commit, inside the same transaction, so the stamp counts exactly what this
    // save wrote.
    const QString stored = stamp(data.Customer.Code);
    // Sent inside the transaction, so the notice is committed together with the data.
    DeskNotice::send(m_db, DeskNotice::Kind::Customers);
    tx.commit();
    return stored;
}

// Does nothing for a non-numeric code. Otherwise it drops the index entry first, while the rowids
// still exist, then the customer row, all three dependent kinds and the documents, and sends a
// notice before committing.
void CustomerStore::removeCustomer(const QString &code)
{
    if (!isWholeNumber(code))
        return;
    const QVariant key = codeValue(code);
    SqlTransaction tx(m_db);
    CustomerSearchIndex::forget(m_db, key);
    Sql::run(m_db, QStringLiteral("DELETE FROM Customers WHERE CUST_Code = ? AND CUST_Type = ?"), {key, kCustomer});
    Sql::run(m_db,
             QStringLiteral("DELETE FROM Customers WHERE CUST_CUST_Sponser_Code = ? AND CUST_Type IN (?, ?, ?)"),
             {key, kSponsor, kReagent, kSponsorReagent});
    Sql::run(m_db, QStringLiteral("DELETE FROM Files WHERE FILE_CUST_Code = ? AND FILE_Use_Path = ?"), {key, kFileOwner});
    DeskNotice::send(m_db, DeskNotice::Kind::Customers);
    tx.commit();
}
