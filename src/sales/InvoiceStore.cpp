/*
 * Reads, checks, writes and deletes invoices across InvoiceList, InvoiceData, Cheques and the
 * Files rows marked for invoices. A save calls check() first, then opens a transaction and calls
 * checkStored() again inside it. It then picks the final number, deletes the rows under that
 * number (and under the old one when renumbered), inserts the new rows, runs the caller's
 * callback, takes a fresh stamp, notifies the other desks and commits. The stamp is a digest of
 * all four tables. load() hands it to the editor, and checkStored() compares it so that an edit
 * made elsewhere in the meantime is refused. remove() runs checkDelete() inside its own
 * transaction.
 */
#include "InvoiceStore.h"
#include "common/JalaliDate.h"
#include "common/MoneyBounds.h"
#include "data/ChangedElsewhere.h"
#include "data/RowStamp.h"
#include "data/Sql.h"
#include "data/DeskNotice.h"
#include "data/SqlTransaction.h"
#include "data/SqliteStatement.h"
#include "masterdata/CustomerStore.h"
#include "shell/UserRights.h"

#include <QSqlQuery>
#include <cmath>

namespace {
// Files rows that belong to invoices are told apart by FILE_Use_Path holding this value, and they
// carry the invoice number in FILE_CUST_Code.
const QString kInvoiceFiles = QStringLiteral("INVOICE");
const QString kChequeFileType = QStringLiteral("چک");
const QString kCustomer = QStringLiteral("CUSTOMER");

// A customer code as stored: the number (the column drops leading zeros).
QVariant codeValue(const QString &code)
{
    // Example: " 0012" trims to "0012", parses to 12 and is bound as the integer 12. "12a" does
    // not parse and is bound as the text "12a".
    const QString t = code.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(t);
}

// A stored amount or count as whole units; older rows may hold a fraction or a number as text.
qint64 whole(const QVariant &v)
{
    // Null or missing values read as 0.
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Integers, and text such as "12", return directly. A double, or text such as "2.5", takes the
    // rounding path below: 2.5 becomes 3 through llround.
    if (ok && v.typeId() != QMetaType::Double)
        return n;
    const double d = v.toDouble(&ok);
    // Non-numeric text, NaN, infinities and magnitudes that would not fit in 64 bits all read as 0
    // rather than failing the load.
    if (!ok || !std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return 0;
    return std::llround(d);
}

// Pairs an outcome with its Persian message. The number only affects NumberTaken.
InvoiceSaveResult refused(InvoiceSaveOutcome outcome, qint64 number = 0)
{
    return {outcome, InvoiceStore::message(outcome, number)};
}
} // namespace

qint64 InvoiceStore::proposeNumber() const
{
    return Sql::nextNumber(m_db, QStringLiteral("InvoiceList"), QStringLiteral("INVL_No"));
}

// Whether the statement finds a row; kept compiled: every save runs these checks twice.
static bool found(const QSqlDatabase &db, const char *statement, const QVariantList &values)
{
    // Reuse::Kept keeps the compiled statement on the connection, so the repeated checks do not
    // recompile it.
    SqliteStatement st(db, QLatin1String(statement), SqliteStatement::Reuse::Kept);
    st.bind(values);
    return st.next();
}

bool InvoiceStore::exists(qint64 number) const
{
    return found(m_db, "SELECT 1 FROM InvoiceList WHERE INVL_No = ? LIMIT 1", {number});
}

bool InvoiceStore::isInstallmented(qint64 number) const
{
    return installmentedInTransaction(number);
}

bool InvoiceStore::installmentedInTransaction(qint64 number) const
{
    // An invoice counts as scheduled when its flag is set or when any Installments row carries its
    // number. Either one alone is enough.
    return found(m_db, "SELECT 1 FROM InvoiceList WHERE INVL_No = ? AND INVL_Installmented = ? LIMIT 1",
                 {number, Sql::flag(true)}) ||
           found(m_db, "SELECT 1 FROM Installments WHERE INSM_INVL_No = ? LIMIT 1", {number});
}

QString InvoiceStore::stamp(qint64 number) const
{
    // Every query selects all columns and orders by rowid, so the same stored rows always give the
    // same digest, and any changed column changes it.
    return RowStamp(m_db)
        .add(QStringLiteral("SELECT * FROM InvoiceList WHERE INVL_No = ? ORDER BY rowid"), {number})
        .add(QStringLiteral("SELECT * FROM InvoiceData WHERE INVD_INVL_No = ? ORDER BY rowid"), {number})
        .add(QStringLiteral("SELECT * FROM Cheques WHERE CHEQ_INVL_No = ? ORDER BY rowid"), {number})
        .add(QStringLiteral("SELECT * FROM Files WHERE FILE_CUST_Code = ? AND FILE_Use_Path = ? ORDER BY rowid"),
             {number, kInvoiceFiles})
        .result();
}

std::optional<InvoiceRecord> InvoiceStore::load(qint64 number) const
{
    // Taken before the rows are read: a change in between refuses the save rather than slipping
    // under a stamp that already counts it.
    const QString loadedStamp = stamp(number);
    // The header is read first. If several headers share a number, the one with the lowest rowid
    // is taken.
    QSqlQuery h = Sql::run(m_db,
                           QStringLiteral("SELECT INVL_No, INVL_Date, INVL_Total_Price, INVL_Pay_Fee, INVL_Remaining, "
                                          "INVL_INSM_Num, INVL_INSM_Fee, INVL_Pay_Day, INVL_Start_Date, INVL_Cheque_Print, "
                                          "INVL_Installmented, INVL_CUST_Code FROM InvoiceList WHERE INVL_No = ? "
                                          "ORDER BY rowid LIMIT 1"),
                           {number});
    if (!h.next())
        return std::nullopt;
    InvoiceRecord r;
    r.stamp = loadedStamp;
    r.number = whole(h.value(0));
    r.date = Sql::text(h.value(1)).trimmed();
    r.total = whole(h.value(2));
    r.prepayment = whole(h.value(3));
    r.remaining = whole(h.value(4));
    r.installmentCount = int(whole(h.value(5)));
    r.installmentFee = whole(h.value(6));
    r.payDay = int(whole(h.value(7)));
    r.startDate = Sql::text(h.value(8)).trimmed();
    r.printCheques = Sql::isTrue(h.value(9));
    r.installmented = Sql::isTrue(h.value(10));
    // codeText restores the customer code's text form from the stored value.
    r.customerCode = CustomerStore::codeText(h.value(11));

    QSqlQuery items = Sql::run(m_db,
                               QStringLiteral("SELECT INVD_Row, INVD_ART_Code, INVD_QTY, INVD_Fee FROM InvoiceData "
                                              "WHERE INVD_INVL_No = ? ORDER BY INVD_Row, rowid"),
                               {number});
    while (items.next())
        r.items.append({int(whole(items.value(0))), Sql::text(items.value(1)).trimmed(), items.value(2).toDouble(),
                        whole(items.value(3))});

    QSqlQuery cheques = Sql::run(m_db,
                                 QStringLiteral("SELECT CHEQ_Row, CHEQ_Bank, CHEQ_Branch, CHEQ_ACC_No, CHEQ_No, CHEQ_Fee "
                                                "FROM Cheques WHERE CHEQ_INVL_No = ? ORDER BY CHEQ_Row, rowid"),
                                 {number});
    while (cheques.next())
        r.cheques.append({int(whole(cheques.value(0))), Sql::text(cheques.value(1)), Sql::text(cheques.value(2)),
                          Sql::text(cheques.value(3)), Sql::text(cheques.value(4)), whole(cheques.value(5))});

    QSqlQuery files = Sql::run(m_db,
                               QStringLiteral("SELECT FILE_ID, FILE_Name, FILE_Path FROM Files "
                                              "WHERE FILE_CUST_Code = ? AND FILE_Use_Path = ? ORDER BY FILE_ID, rowid"),
                               {number, kInvoiceFiles});
    while (files.next())
        r.files.append({int(whole(files.value(0))), Sql::text(files.value(1)), Sql::text(files.value(2))});

    // Schedule row 0 is the prepayment row. It must match both the invoice number and the
    // invoice's customer code.
    QSqlQuery paid = Sql::run(m_db,
                              QStringLiteral("SELECT INSM_Pay_Date, INSM_Pay_Time, INSM_Tracking_Code, INSM_Pay_Mode "
                                             "FROM Installments WHERE INSM_INVL_No = ? AND INSM_CUST_Code = ? "
                                             "AND INSM_Row = 0 ORDER BY rowid LIMIT 1"),
                              {number, codeValue(r.customerCode)});
    if (paid.next()) {
        PrepaymentReceipt receipt{Sql::text(paid.value(0)).trimmed(), Sql::text(paid.value(1)).trimmed(),
                                  Sql::text(paid.value(2)), Sql::text(paid.value(3))};
        // A receipt counts only when both its date and its time are filled. A row 0 that has not
        // been paid leaves prepaymentReceipt empty.
        if (!receipt.payDate.isEmpty() && !receipt.payTime.isEmpty())
            r.prepaymentReceipt = receipt;
    }
    return r;
}

std::optional<InvoiceCustomer> InvoiceStore::customer(const QString &code) const
{
    // A code that is not a whole number returns nullopt without a query, since codeValue would
    // bind it as text.
    if (!CustomerStore::isWholeNumber(code.trimmed()))
        return std::nullopt;
    SqliteStatement q(m_db,
                      QStringLiteral("SELECT CUST_Code, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Sex "
                                     "FROM Customers WHERE CUST_Type = ? AND CUST_Code = ? ORDER BY rowid LIMIT 1"),
                      SqliteStatement::Reuse::Kept);
    q.bind({kCustomer, codeValue(code)});
    if (!q.next())
        return std::nullopt;
    return InvoiceCustomer{CustomerStore::codeText(q.value(0)),
                           q.text(1).trimmed() + QLatin1Char(' ') + q.text(2).trimmed(), q.text(3).trimmed(),
                           q.text(4).trimmed(), q.text(5)};
}

InvoiceSaveResult InvoiceStore::check(const InvoiceRecord &invoice)
{
    // The checks run in this order and the first failure decides. Example: an empty customer code
    // with a negative total gets MissingCustomer.
    if (invoice.customerCode.trimmed().isEmpty())
        return refused(InvoiceSaveOutcome::MissingCustomer);
    if (!CustomerStore::isWholeNumber(invoice.customerCode.trimmed()))
        return refused(InvoiceSaveOutcome::UnknownCustomer);
    if (invoice.number <= 0)
        return refused(InvoiceSaveOutcome::InvalidNumber);
    if (!JalaliDate::isValidText(invoice.date.trimmed()) || !JalaliDate::isValidText(invoice.startDate.trimmed()))
        return refused(InvoiceSaveOutcome::InvalidDate);
    if (invoice.total < 0 || invoice.prepayment < 0 || invoice.installmentFee < 0 || invoice.installmentCount < 0 ||
        invoice.payDay < 0)
        return refused(InvoiceSaveOutcome::InvalidAmount);
    if (!MoneyBounds::isInstallmentCount(invoice.installmentCount))
        return refused(InvoiceSaveOutcome::TooManyInstallments);
    // Each header amount must also pass MoneyBounds::isAmount, after the negatives were already
    // refused above.
    for (qint64 amount : {invoice.total, invoice.prepayment, invoice.installmentFee})
        if (!MoneyBounds::isAmount(amount))
            return refused(InvoiceSaveOutcome::AmountTooLarge);
    MoneyBounds::Sum items;
    for (const InvoiceItem &item : invoice.items) {
        const std::optional<qint64> line = item.lineTotal();
        // A line total that overflows 64 bits, or has a non-finite quantity, is refused as
        // InvalidAmount, not AmountTooLarge.
        if (!line)
            return refused(InvoiceSaveOutcome::InvalidAmount);
        // The unit price is bounded on its own. Example: quantity 0.5 with a unit price just over
        // kMaxAmount gives a line under the bound, yet it is still refused.
        if (item.unitPrice > MoneyBounds::kMaxAmount || *line > MoneyBounds::kMaxAmount)
            return refused(InvoiceSaveOutcome::AmountTooLarge);
        items += *line;
    }
    // The items' sum is refused when the Sum has no value or is above kMaxAmount.
    if (!items.value() || *items.value() > MoneyBounds::kMaxAmount)
        return refused(InvoiceSaveOutcome::AmountTooLarge);
    // Only an upper bound applies to cheques here. Cheques at or below 0 pass and are then left
    // out by save().
    for (const InvoiceCheque &cheque : invoice.cheques)
        if (cheque.amount > MoneyBounds::kMaxAmount)
            return refused(InvoiceSaveOutcome::AmountTooLarge);
    return {};
}

InvoiceSaveResult InvoiceStore::checkStored(const InvoiceRecord &invoice, std::optional<qint64> openedNumber,
                                            InvoiceNumbering numbering) const
{
    const qint64 number = invoice.number;
    // Renumbered means an edit whose typed number differs from the number that was loaded.
    const bool renumbered = openedNumber && *openedNumber != number;
    if (!customer(invoice.customerCode))
        return refused(InvoiceSaveOutcome::UnknownCustomer);
    // A proposed number that is taken moves on to a free one: nothing stored under it matters.
    // Outside the saving transaction another desk may take it between two reads, so the schedule
    // seen is forgiven when the invoice is there too.
    const bool proposed = !openedNumber && numbering == InvoiceNumbering::Proposed;
    // Example: a new invoice typed as 105 while 105 is stored gets NumberTaken, and so does an
    // edit moving 105 to 107 while 107 is stored. An edit that keeps 105 skips this check, and a
    // proposed number is allowed through because save() moves it on.
    if ((!openedNumber || renumbered) && !proposed && exists(number))
        return refused(InvoiceSaveOutcome::NumberTaken, number);
    // When renumbered, the old number is checked too, because its rows would be deleted.
    if (installmentedInTransaction(number) || (renumbered && installmentedInTransaction(*openedNumber))) {
        // The proposed number is already taken, so save() stores under the next free number. A
        // schedule under the taken number belongs to the other invoice.
        if (proposed && exists(number))
            return {};
        return refused(InvoiceSaveOutcome::Installmented, number);
    }
    // An empty stamp skips the comparison.
    if (openedNumber && !invoice.stamp.isEmpty() && stamp(*openedNumber) != invoice.stamp)
        return refused(InvoiceSaveOutcome::ChangedElsewhere);
    return {};
}

InvoiceSaveResult InvoiceStore::save(const InvoiceRecord &invoice, std::optional<qint64> openedNumber,
                                     const std::function<void(qint64 number)> &alsoWrite, InvoiceNumbering numbering)
{
    // The checks that need no database run before the transaction, so a refusal here never takes
    // the write lock.
    InvoiceSaveResult problem = check(invoice);
    if (!problem.saved())
        return problem;

    // The checks run inside the transaction, which holds the write lock from its start, so that
    // what they saw is what the writes replace: a second desk saving the same new number waits,
    // then finds the first one's invoice and is refused, or, for a proposed number, takes the next.
    SqlTransaction transaction(m_db);
    problem = checkStored(invoice, openedNumber, numbering);
    if (!problem.saved())
        return problem;
    qint64 number = invoice.number;
    // The next free number is chosen under the lock, so two desks saving the same proposed number
    // get different numbers.
    if (!openedNumber && numbering == InvoiceNumbering::Proposed && exists(number))
        number = proposeNumber();

    // For an edit this replaces its own rows. For a new invoice under a free number it deletes
    // nothing.
    removeRows(number, true);
    if (openedNumber && *openedNumber != number)
        removeRows(*openedNumber, true);

    // A null text is stored as NULL, as a bound QSqlQuery value would be.
    auto text = [](const QString &s) { return s.isNull() ? QVariant() : QVariant(s); };
    // Kept compiled per connection: the editor saves again and again in one session.
    auto write = [this](const char *statement, const QVariantList &values) {
        SqliteStatement st(m_db, QLatin1String(statement), SqliteStatement::Reuse::Kept);
        st.bind(values);
        st.next();
    };
    // INVL_Installmented is always written as false. A remaining amount of 0 is stored as NULL,
    // and the customer code is stored as a number when it parses.
    write("INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_Total_Price, INVL_Pay_Fee, INVL_Remaining, "
          "INVL_INSM_Num, INVL_INSM_Fee, INVL_Pay_Day, INVL_Start_Date, INVL_Cheque_Print, "
          "INVL_Installmented, INVL_CUST_Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {number, text(invoice.date.trimmed()), invoice.total, invoice.prepayment,
           invoice.remaining != 0 ? QVariant(invoice.remaining) : QVariant(), invoice.installmentCount,
           invoice.installmentFee, invoice.payDay, text(invoice.startDate.trimmed()), Sql::flag(invoice.printCheques),
           Sql::flag(false), codeValue(invoice.customerCode)});

    for (const InvoiceItem &item : invoice.items) {
        // check() has already refused every item whose line total is nullopt. Lines at or below 0
        // are dropped, for example quantity 0 or price 0.
        if (*item.lineTotal() <= 0)
            continue;
        const QString article = item.articleCode.trimmed();
        write("INSERT INTO InvoiceData (INVD_Row, INVD_ART_Code, INVD_QTY, INVD_Fee, INVD_INVL_No) VALUES (?, ?, ?, ?, ?)",
              {item.row, CustomerStore::isWholeNumber(article) ? QVariant(article.toLongLong()) : text(article),
               item.quantity == std::floor(item.quantity) ? QVariant(qint64(item.quantity)) : QVariant(item.quantity),
               item.unitPrice, number});
    }
    for (const InvoiceCheque &cheque : invoice.cheques) {
        if (cheque.amount <= 0)
            continue;
        write("INSERT INTO Cheques (CHEQ_Row, CHEQ_Bank, CHEQ_Branch, CHEQ_ACC_No, CHEQ_No, CHEQ_Fee, CHEQ_INVL_No) "
              "VALUES (?, ?, ?, ?, ?, ?, ?)",
              {cheque.row, text(cheque.bank.trimmed()), text(cheque.branch.trimmed()), text(cheque.accountNo.trimmed()),
               text(cheque.chequeNo.trimmed()), cheque.amount, number});
    }
    for (const InvoiceFile &file : invoice.files) {
        // Files with an id at or below 0 are not stored.
        if (file.id <= 0)
            continue;
        write("INSERT INTO Files (FILE_ID, FILE_Type, FILE_Name, FILE_Path, FILE_Use_Path, FILE_CUST_Code) "
              "VALUES (?, ?, ?, ?, ?, ?)",
              {file.id, kChequeFileType, text(file.name.trimmed()), text(file.path.trimmed()), kInvoiceFiles, number});
    }
    // The callback runs before commit, so anything it throws rolls the invoice back too.
    if (alsoWrite)
        alsoWrite(number);
    InvoiceSaveResult saved;
    saved.number = number;
    // The stamp is taken inside the transaction after the writes, so it describes exactly the rows
    // this save left. The editor can send it with its next save.
    saved.stamp = stamp(number);
    DeskNotice::send(m_db, DeskNotice::Kind::Invoices);
    transaction.commit();
    return saved;
}

// With withChequesAndFiles false, only the header and the item lines go. remove() uses this,
// leaving cheques and files for the next save under that number to replace.
void InvoiceStore::removeRows(qint64 number, bool withChequesAndFiles)
{
    auto run = [this](const char *statement, const QVariantList &values) {
        SqliteStatement st(m_db, QLatin1String(statement), SqliteStatement::Reuse::Kept);
        st.bind(values);
        st.next();
    };
    run("DELETE FROM InvoiceList WHERE INVL_No = ?", {number});
    run("DELETE FROM InvoiceData WHERE INVD_INVL_No = ?", {number});
    if (!withChequesAndFiles)
        return;
    run("DELETE FROM Cheques WHERE CHEQ_INVL_No = ?", {number});
    run("DELETE FROM Files WHERE FILE_CUST_Code = ? AND FILE_Use_Path = ?", {number, kInvoiceFiles});
}

InvoiceDeleteOutcome InvoiceStore::checkDelete(qint64 number, int role) const
{
    // The role check comes first, so a user without the right gets NotAdministrator even for a
    // missing invoice.
    if (!UserRights::allows(role, UserRight::DeleteRecord))
        return InvoiceDeleteOutcome::NotAdministrator;
    if (!exists(number))
        return InvoiceDeleteOutcome::NotFound;
    if (installmentedInTransaction(number))
        return InvoiceDeleteOutcome::Installmented;
    return InvoiceDeleteOutcome::Deleted;
}

InvoiceDeleteOutcome InvoiceStore::remove(qint64 number, int role)
{
    // checkDelete runs again inside the transaction, so a schedule or a delete by another desk
    // since the last check still refuses this one.
    SqlTransaction transaction(m_db);
    const InvoiceDeleteOutcome outcome = checkDelete(number, role);
    if (outcome != InvoiceDeleteOutcome::Deleted)
        return outcome;
    removeRows(number, false);
    DeskNotice::send(m_db, DeskNotice::Kind::Invoices);
    transaction.commit();
    return InvoiceDeleteOutcome::Deleted;
}

QString InvoiceStore::message(InvoiceDeleteOutcome outcome)
{
    switch (outcome) {
    case InvoiceDeleteOutcome::Deleted:
        return QString();
    case InvoiceDeleteOutcome::NotAdministrator:
        return QStringLiteral("حذف هر یک از اطلاعات فقط برای مدیران سیستم قابل دسترسی می باشد.");
    case InvoiceDeleteOutcome::Installmented:
        return QStringLiteral("فاکتور مورد نظر تقسیط شده می باشد. لذا قابل ویرایش یا حذف نمی باشد.");
    case InvoiceDeleteOutcome::NotFound:
        return QStringLiteral("فاکتور مورد نظر یافت نشد. ممکن است پیش از این حذف شده باشد.");
    }
    return QString();
}

// The number is used only in the NumberTaken text.
QString InvoiceStore::message(InvoiceSaveOutcome outcome, qint64 number)
{
    switch (outcome) {
    case InvoiceSaveOutcome::Saved:
        return QString();
    case InvoiceSaveOutcome::MissingCustomer:
        return QStringLiteral("درج کدمشتری الزامی می باشد. لطفاً آن را درج نمایید.");
    case InvoiceSaveOutcome::UnknownCustomer:
        return QStringLiteral("مشتری با این کد ثبت نشده است. لطفاً مشتری را از فهرست مشتریان انتخاب نمایید.");
    case InvoiceSaveOutcome::InvalidNumber:
        return QStringLiteral("شماره فاکتور باید عددی بزرگتر از صفر باشد.");
    case InvoiceSaveOutcome::InvalidDate:
        return QStringLiteral("تاریخ فاکتور یا تاریخ شروع اقساط معتبر نمی باشد.");
    case InvoiceSaveOutcome::InvalidAmount:
        return QStringLiteral("مبالغ و تعداد اقساط نمی توانند منفی یا بیش از حد بزرگ باشند.");
    case InvoiceSaveOutcome::AmountTooLarge:
        return MoneyBounds::amountMessage(QStringLiteral("هیچ یک از مبالغ فاکتور (فی، جمع ردیف، جمع کل، پیش پرداخت، قسط و چک)"));
    case InvoiceSaveOutcome::TooManyInstallments:
        return MoneyBounds::installmentCountMessage();
    case InvoiceSaveOutcome::NumberTaken:
        return QStringLiteral("شماره فاکتور %1 متعلق به فاکتور دیگری است. لطفاً شماره دیگری درج نمایید.").arg(number);
    case InvoiceSaveOutcome::Installmented:
        return QStringLiteral("این فاکتور تقسیط شده است. لذا قابل ویرایش، حذف یا تقسیط مجدد نمی باشد.");
    case InvoiceSaveOutcome::ChangedElsewhere:
        return ChangedElsewhere::message();
    }
    return QString();
}

QString InvoiceStore::deleteQuestion()
{
    return QStringLiteral("در صورت حذف این فاکتور، کلیه اطلاعات آن از بین خواهد رفت. آیا مطمئن به حذف فاکتور هستید؟");
}
