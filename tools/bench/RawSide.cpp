/*
 * Runs the benchmark's workloads directly on SQLite through RawSqlite: customer inserts and list
 * screens, sales with their installment schedules, arrears listings, and a payment ledger with
 * reversal. Most statements are compiled once and kept in m_kept, keyed by their SQL text, so
 * kept() hands back the same statement reset for reuse. The ledger keeps its own set in
 * LedgerStatements, built on first use by ledger(). Writes run in explicit transactions that roll
 * back and rethrow on any exception. Two file helpers copy a file with an fsync and read a file
 * through to its end.
 */
#include "RawSide.h"
#include "common/JalaliDate.h"
#include "sales/CollectionRules.h"
#include "sales/FormulaError.h"
#include "sales/InstallmentPayment.h"

#include <QDateTime>

#include <QFile>
#include <sqlite3.h>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Chooses the binding from the QVariant's type. Int and LongLong bind as 64-bit integers, Double
// as a real, and an invalid QVariant as NULL. Any other type goes through toString, so a bool
// binds as the text "true".
void bindValue(RawSqlite::Statement &st, int pos, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: st.bind(pos, std::int64_t(v.toLongLong())); break;
    case QMetaType::Double: st.bind(pos, v.toDouble()); break;
    case QMetaType::UnknownType: st.bindNull(pos); break;
    default: st.bind(pos, v.toString()); break;
    }
}

// Steps the statement to its end and joins each row's cells from firstColumn on with '|'. It then
// resets the statement so a kept statement can run again. A firstColumn of 1 drops a leading
// column that is selected only to order or key the rows.
QStringList rowsOf(RawSqlite::Statement &st, int firstColumn = 0)
{
    QStringList texts;
    while (st.step()) {
        QStringList row;
        for (int c = firstColumn; c < st.columnCount(); ++c)
            row << st.text(c);
        texts << row.join(QLatin1Char('|'));
    }
    st.reset();
    return texts;
}
} // namespace

RawSide::RawSide(const QString &file) : m_db(file)
{
    // The program's durability: write-ahead log, a sync at every commit.
    m_db.exec("PRAGMA journal_mode = WAL");
    m_db.exec("PRAGMA synchronous = FULL");
}

// operator[] makes an empty slot the first time an SQL text is seen, and the statement is compiled
// then. The map owns it, so the returned reference stays valid across later calls. The reset
// clears any unfinished stepping left by the previous user.
RawSqlite::Statement &RawSide::kept(const QByteArray &sql)
{
    std::unique_ptr<RawSqlite::Statement> &st = m_kept[sql];
    if (!st)
        st = std::make_unique<RawSqlite::Statement>(m_db.handle(), sql.constData(), true);
    st->reset();
    return *st;
}

void RawSide::insertRows(const QStringList &columns, const QList<QVariantList> &rows)
{
    // One ? mark per column; each row then binds its values by position starting at 1.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // The whole batch is one transaction through a single kept statement.
    m_db.exec("BEGIN");
    try {
        RawSqlite::Statement &st = kept(QStringLiteral("INSERT INTO Customers (%1) VALUES (%2)")
                                            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                                            .toUtf8());
        for (const QVariantList &row : rows) {
            for (int i = 0; i < row.size(); ++i)
                bindValue(st, i + 1, row.at(i));
            st.run();
        }
    } catch (...) {
        m_db.exec("ROLLBACK");
        throw;
    }
    m_db.exec("COMMIT");
}

namespace {
// What each listed customer owes and how much of it is late, as the customers list shows them:
// his unpaid rows summed through the index on (customer, status). ?1 is the paid status, ?2 today.
const QString kBalances = QStringLiteral(
    ", (SELECT ifnull(SUM(max(0, s.INSM_Fee - (s.INSM_Payed_Fee - s.INSM_Delay_Fee))), 0) FROM Installments s "
    "WHERE s.INSM_CUST_Code = Customers.CUST_Code AND s.INSM_Status <> ?1), "
    "(SELECT ifnull(SUM(max(0, s.INSM_Fee - (s.INSM_Payed_Fee - s.INSM_Delay_Fee))), 0) FROM Installments s "
    "WHERE s.INSM_CUST_Code = Customers.CUST_Code AND s.INSM_Status <> ?1 AND s.INSM_TDate < ?2)");

// Each of ?1 and ?2 appears in both subqueries of kBalances, and binding the number once serves
// both places. Today's date is bound as Jalali text.
void bindBalances(RawSqlite::Statement &st)
{
    st.bind(1, InstallmentPayment::paidStatus()).bind(2, JalaliDate::toText(QDate::currentDate()));
}
} // namespace


QStringList RawSide::firstScreen(const QStringList &columns, int rows)
{
    // Numbering goes on after kBalances' ?1 and ?2, so the type is ?3 and the limit ?4. Sorting by
    // rowid after CUST_Code gives customers with equal codes a fixed order.
    RawSqlite::Statement &st = kept(QStringLiteral("SELECT %1%2 FROM Customers WHERE CUST_Type = ?3 "
                                                   "ORDER BY CUST_Code, rowid LIMIT ?4")
                                        .arg(columns.join(QStringLiteral(", ")), kBalances)
                                        .toUtf8());
    bindBalances(st);
    st.bind(3, "CUSTOMER").bind(4, std::int64_t(rows));
    return rowsOf(st);
}

// Finds the customer that a name points to, then reads the screen that starts at him. Answers his
// code, or an empty string when nothing matches or the screen is empty.
QString RawSide::screenAt(const QStringList &columns, const QString &name, int rows)
{
    bool isNumber = false;
    // Text that parses as an integer is looked up as a code; otherwise the code look-up compares
    // CUST_Code with the text itself.
    const qint64 code = name.toLongLong(&isNumber);
    // One look-up per column through its own index, the last in list order of each; joined by OR
    // SQLite would walk a whole index range.
    std::int64_t foundCode = 0, rowid = 0;
    bool found = false;
    static const char *const lookups[] = {
        "SELECT CUST_Code, rowid FROM Customers WHERE CUST_Type = ?1 AND CUST_Code = ?2 ORDER BY rowid DESC LIMIT 1",
        "SELECT CUST_Code, rowid FROM Customers WHERE CUST_Name = ?2 AND CUST_Type = ?1 "
        "ORDER BY CUST_Code DESC, rowid DESC LIMIT 1",
        "SELECT CUST_Code, rowid FROM Customers WHERE CUST_Family = ?2 AND CUST_Type = ?1 "
        "ORDER BY CUST_Code DESC, rowid DESC LIMIT 1"};
    for (const char *sql : lookups) {
        RawSqlite::Statement &find = kept(sql);
        find.bind(1, "CUSTOMER");
        // A pointer comparison is enough here, since sql walks the same array.
        if (isNumber && sql == lookups[0])
            find.bind(2, std::int64_t(code));
        else
            find.bind(2, name);
        // Keeps the highest (code, rowid) pair over the three look-ups. For example, a code match
        // (5, 40) and a name match (5, 41) give (5, 41), and a family match (3, 90) loses to both.
        if (find.step() && (!found || find.integer(0) > foundCode || (find.integer(0) == foundCode && find.integer(1) > rowid))) {
            foundCode = find.integer(0);
            rowid = find.integer(1);
            found = true;
        }
        find.reset();
    }
    if (!found)
        return QString();
    // Keyset start: the rows from (foundCode, rowid) on, in the same (code, rowid) order that
    // firstScreen uses. foundCode is bound twice, as ?4 and ?5, because the condition names it
    // twice.
    RawSqlite::Statement &screen = kept(QStringLiteral("SELECT CUST_Code, %1%2 FROM Customers WHERE CUST_Type = ?3 AND "
                                                       "(CUST_Code > ?4 OR (CUST_Code = ?5 AND rowid >= ?6)) "
                                                       "ORDER BY CUST_Code, rowid LIMIT ?7")
                                            .arg(columns.join(QStringLiteral(", ")), kBalances)
                                            .toUtf8());
    bindBalances(screen);
    screen.bind(3, "CUSTOMER").bind(4, foundCode).bind(5, foundCode).bind(6, rowid).bind(7, std::int64_t(rows));
    const QStringList texts = rowsOf(screen, 1);
    // The rows only have to be read; the answer is the code found, or empty when the screen came
    // back without rows.
    return texts.isEmpty() ? QString() : QString::number(foundCode);
}

int RawSide::fullText(const QStringList &columns, const QString &word)
{
    // Kept apart in m_search and compiled on the first call.
    if (!m_search)
        m_search = std::make_unique<RawSqlite::Statement>(
            m_db.handle(),
            "SELECT c.rowid, c.CUST_Code FROM CustomerSearch s CROSS JOIN Customers c ON c.rowid = s.rowid "
            "WHERE CustomerSearch MATCH ? AND c.CUST_Type = ?",
            true);
    // The MATCH text limits the phrase to the given columns with the FTS column-filter syntax. For
    // example, columns CUST_Name and CUST_Family with word w give {CUST_Name CUST_Family} : "w".
    // CROSS JOIN makes SQLite drive the loop from the search table, and only the number of
    // matching rows is returned.
    m_search->bind(1, QStringLiteral("{%1} : \"%2\"").arg(columns.join(QLatin1Char(' ')), word)).bind(2, "CUSTOMER");
    int n = 0;
    while (m_search->step())
        ++n;
    m_search->reset();
    return n;
}

const QStringList &RawSide::headerColumns()
{
    // Column lists shared by insertSale's statements. The QVariant values of a sale's rows must
    // come in this order, and each list is built once, on its first call.
    static const QStringList c = {QStringLiteral("INVL_No"),        QStringLiteral("INVL_Date"),         QStringLiteral("INVL_Total_Price"),
                                  QStringLiteral("INVL_Pay_Fee"),   QStringLiteral("INVL_INSM_Num"),     QStringLiteral("INVL_INSM_Fee"),
                                  QStringLiteral("INVL_Pay_Day"),   QStringLiteral("INVL_Start_Date"),   QStringLiteral("INVL_Cheque_Print"),
                                  QStringLiteral("INVL_Installmented"), QStringLiteral("INVL_CUST_Code")};
    return c;
}

const QStringList &RawSide::itemColumns()
{
    static const QStringList c = {QStringLiteral("INVD_Row"), QStringLiteral("INVD_ART_Code"), QStringLiteral("INVD_QTY"),
                                  QStringLiteral("INVD_Fee"), QStringLiteral("INVD_INVL_No")};
    return c;
}

const QStringList &RawSide::installmentColumns()
{
    static const QStringList c = {
        QStringLiteral("INSM_Row"),        QStringLiteral("INSM_Date"),          QStringLiteral("INSM_Total_Price"),
        QStringLiteral("INSM_Num"),        QStringLiteral("INSM_Fee"),           QStringLiteral("INSM_Year"),
        QStringLiteral("INSM_Month"),      QStringLiteral("INSM_Day"),           QStringLiteral("INSM_TDate"),
        QStringLiteral("INSM_Status"),     QStringLiteral("INSM_Pay_Date"),      QStringLiteral("INSM_Payed_Fee"),
        QStringLiteral("INSM_Delay_Day"),  QStringLiteral("INSM_Delay_Fee"),     QStringLiteral("INSM_Pay_Time"),
        QStringLiteral("INSM_Tracking_Code"), QStringLiteral("INSM_Pay_Mode"),   QStringLiteral("INSM_Pay_Description"),
        QStringLiteral("INSM_INVL_No"),    QStringLiteral("INSM_SMS_Sended"),    QStringLiteral("INSM_CUST_Code")};
    return c;
}

const QStringList &RawSide::reminderColumns()
{
    static const QStringList c = {QStringLiteral("SMS_To"), QStringLiteral("SMS_Message"), QStringLiteral("SMS_Date"),
                                  QStringLiteral("SMS_Sended")};
    return c;
}

namespace {
// For example, table T with columns a and b gives INSERT INTO T (a, b) VALUES (?, ?).
QByteArray insertSql(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
        .toUtf8();
}

// A positive firstId takes position 1 and rises by one per row, so the row's values start at
// position 2; three rows from id 7 get 7, 8 and 9. A firstId of 0 binds the values from position
// 1.
void insertAll(RawSqlite::Statement &st, const QList<QVariantList> &rows, std::int64_t firstId = 0)
{
    for (const QVariantList &row : rows) {
        int pos = 1;
        if (firstId > 0)
            st.bind(pos++, firstId++);
        for (const QVariant &v : row)
            bindValue(st, pos++, v);
        st.run();
    }
}

std::int64_t nextId(RawSqlite::Statement &st)
{
    // COALESCE makes an empty table give 1 as well; the fallback covers a step that yields no row.
    const std::int64_t id = st.step() ? st.integer(0) : 1;
    st.reset();
    return id;
}
} // namespace

// Writes a sale's invoice header, items, installment flag, schedule and reminders in one
// transaction.
void RawSide::insertSale(const Sale &sale, bool twoCommits)
{
    m_db.exec("BEGIN");
    try {
        RawSqlite::Statement &header = kept(insertSql(QStringLiteral("InvoiceList"), headerColumns()));
        insertAll(header, {sale.header});
        RawSqlite::Statement &items = kept(insertSql(QStringLiteral("InvoiceData"), itemColumns()));
        insertAll(items, sale.items);
        // twoCommits commits the header and items first, so a later failure rolls back only the
        // flag, schedule and reminders, and the invoice stays.
        if (twoCommits) {
            m_db.exec("COMMIT");
            m_db.exec("BEGIN");
        }
        RawSqlite::Statement &mark = kept("UPDATE InvoiceList SET INVL_Installmented = 'TRUE' WHERE INVL_No = ? AND INVL_CUST_Code = ?");
        mark.bind(1, std::int64_t(sale.invoiceNo)).bind(2, std::int64_t(sale.customerCode)).run();
        RawSqlite::Statement &schedule = kept(insertSql(QStringLiteral("Installments"), QStringList{QStringLiteral("INSM_ID")} + installmentColumns()));
        // The next id is read inside the transaction just before the batch, and insertAll numbers
        // the installments from it in row order.
        insertAll(schedule, sale.installments, nextId(kept("SELECT COALESCE(MAX(INSM_ID), 0) + 1 FROM Installments")));
        RawSqlite::Statement &sms = kept(insertSql(QStringLiteral("SMSList"), QStringList{QStringLiteral("SMS_ID")} + reminderColumns()));
        insertAll(sms, sale.reminders, nextId(kept("SELECT COALESCE(MAX(SMS_ID), 0) + 1 FROM SMSList")));
    } catch (...) {
        m_db.exec("ROLLBACK");
        throw;
    }
    m_db.exec("COMMIT");
}

QStringList RawSide::invoiceFirstScreen(int rows)
{
    // The ifnull calls keep a missing first or last name from making the whole name NULL. EXISTS
    // keeps only invoices whose customer is stored with the type bound at ?1.
    RawSqlite::Statement &st = kept(
        "SELECT i.INVL_No, i.INVL_Date, i.INVL_CUST_Code, "
        "(SELECT ifnull(c.CUST_Name, '') || ' ' || ifnull(c.CUST_Family, '') FROM Customers c "
        "WHERE c.CUST_Type = 'CUSTOMER' AND c.CUST_Code = i.INVL_CUST_Code LIMIT 1), "
        "i.INVL_Total_Price, i.INVL_Pay_Fee, i.INVL_Remaining, i.INVL_INSM_Num, i.INVL_INSM_Fee, i.INVL_Pay_Day "
        "FROM InvoiceList i WHERE EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = ? "
        "AND c.CUST_Code = i.INVL_CUST_Code) ORDER BY i.INVL_No, i.rowid LIMIT ?");
    st.bind(1, "CUSTOMER").bind(2, std::int64_t(rows));
    return rowsOf(st);
}

QStringList RawSide::stockOnHandFirstScreen(int rows)
{
    // The inner join drops stock rows whose article is missing; quantities are summed per article
    // code.
    RawSqlite::Statement &st = kept(
        "SELECT s.STOK_ART_Code, a.ART_Name, SUM(s.STOK_QTY), a.ART_Scale FROM Stocks s "
        "INNER JOIN Articles a ON s.STOK_ART_Code = a.ART_Code "
        "GROUP BY s.STOK_ART_Code ORDER BY s.STOK_ART_Code LIMIT ?");
    st.bind(1, std::int64_t(rows));
    return rowsOf(st);
}

QStringList RawSide::pickerStockFirstScreen(int rows)
{
    // Groups stock by article and serial; IS makes NULL serials meet, so they form one group that
    // still finds its comment. HAVING drops groups with a zero or negative sum and groups without
    // an article. The subqueries take the first article row by rowid and the first comment by
    // STOK_ID.
    RawSqlite::Statement &st = kept(
        "SELECT s.STOK_ART_Code, (SELECT a.ART_Name FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code "
        "ORDER BY a.rowid LIMIT 1), s.STOK_Serial, "
        "(SELECT t.STOK_Comment FROM Stocks t WHERE t.STOK_ART_Code = s.STOK_ART_Code "
        "AND t.STOK_Serial IS s.STOK_Serial ORDER BY t.STOK_ID, t.rowid LIMIT 1), SUM(s.STOK_QTY), "
        "(SELECT a.ART_Scale FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code ORDER BY a.rowid LIMIT 1) "
        "FROM Stocks s GROUP BY s.STOK_ART_Code, s.STOK_Serial HAVING SUM(s.STOK_QTY) > 0 "
        "AND EXISTS (SELECT 1 FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code) "
        "ORDER BY s.STOK_ART_Code, s.STOK_Serial LIMIT ?");
    st.bind(1, std::int64_t(rows));
    return rowsOf(st);
}

QStringList RawSide::arrearsFirstScreen(const QString &today, int rows)
{
    // The shop's delay rules as stored: the formula of the settings row, the grace days and cap.
    CollectionRules rules;
    {
        // Only the first settings row by rowid is read; when there is none, the formula keeps the
        // default of CollectionRules.
        RawSqlite::Statement &st = kept("SELECT SET_Delay FROM Settings ORDER BY rowid LIMIT 1");
        if (st.step())
            rules.delayFormula = st.text(0).trimmed();
        st.reset();
        // Both options come from one query; an option that is missing leaves its default.
        RawSqlite::Statement &opt = kept("SELECT OPT_Name, OPT_Value FROM Options WHERE OPT_Name IN (?, ?)");
        opt.bind(1, CollectionRules::GraceDaysOption).bind(2, CollectionRules::CapOption);
        while (opt.step()) {
            // Clamped to the range 0 to 3650; a non-numeric value reads as 0.
            if (opt.text(0) == CollectionRules::GraceDaysOption)
                rules.graceDays = qBound(0, opt.text(1).toInt(), 3650);
            else
                rules.capFormula = opt.text(1).trimmed();
        }
    }
    // The same day as today, parsed once for daysLate.
    const QDate asOf = JalaliDate::fromText(today);
    // The due date is only checked on the rows read in INSM_ID order (the unary plus), as the
    // list does: through its index SQLite would sort every row due before the first is given.
    RawSqlite::Statement &st = kept(
        "SELECT s.INSM_INVL_No, s.INSM_TDate, s.INSM_CUST_Code, "
        "(SELECT ifnull(c.CUST_Name, '') || ' ' || ifnull(c.CUST_Family, '') FROM Customers c "
        "WHERE c.CUST_Type = 'CUSTOMER' AND c.CUST_Code = s.INSM_CUST_Code LIMIT 1), "
        "s.INSM_Row, s.INSM_Date, s.INSM_Total_Price, s.INSM_Num, s.INSM_Fee, s.INSM_Status, "
        "s.INSM_Payed_Fee, s.INSM_Delay_Fee, s.INSM_Delay_Day "
        "FROM Installments s WHERE s.INSM_Status = ? AND EXISTS (SELECT 1 FROM Customers c "
        "WHERE c.CUST_Type = ? AND c.CUST_Code = s.INSM_CUST_Code) AND +s.INSM_TDate <= ? "
        "ORDER BY s.INSM_ID LIMIT ?");
    // The status bound here is the same text as kUnpaid.
    st.bind(1, QStringLiteral("پرداخت نشده")).bind(2, "CUSTOMER").bind(3, today).bind(4, std::int64_t(rows));
    QStringList keys;
    while (st.step()) {
        QStringList row;
        for (int c = 2; c < 10; ++c)
            row << st.text(c);
        // Days late and the fee still owed, as of the list's end day: the delay stops growing once
        // the installment itself is paid.
        const qint64 fee = qMax<qint64>(0, st.integer(8));
        const qint64 delayPaid = qMax<qint64>(0, st.integer(11));
        // The paid sum includes delay fees, so only the part that went to the installment is taken
        // off. For example, fee 1000 with 700 paid, 100 of it delay, leaves 1000 - (700 - 100) =
        // 400.
        const qint64 left = fee - (st.integer(10) - delayPaid);
        // Once nothing is left, the stored delay days stand; otherwise days are counted from the
        // due date to asOf.
        const qint64 days = left <= 0 ? qMax<qint64>(0, st.integer(12)) : CollectionRules::daysLate(st.text(1), asOf);
        qint64 owed = 0;
        // A formula that cannot be evaluated leaves owed at 0 instead of stopping the list.
        try {
            owed = qMax<qint64>(0, rules.delayFee(days, fee) - delayPaid);
        } catch (const FormulaError &) {
        }
        // Each key is the invoice, due date, days late and fee owed, joined by '|'.
        keys << st.text(0) + QLatin1Char('|') + st.text(1) + QLatin1Char('|') + QString::number(days) + QLatin1Char('|') +
                    QString::number(owed);
    }
    return keys;
}

qint64 RawSide::arrearsTotal(const QString &today)
{
    // Summed per customer from the covering arrears index, whether the customer is stored asked
    // once per customer: the least SQLite needs for it.
    RawSqlite::Statement &st = kept(
        "SELECT SUM(t.fee) FROM (SELECT s.INSM_CUST_Code AS code, SUM(s.INSM_Fee) AS fee FROM Installments s "
        "WHERE s.INSM_Status = ? AND s.INSM_TDate <= ? GROUP BY s.INSM_CUST_Code) t "
        "WHERE EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = ? AND c.CUST_Code = t.code)");
    st.bind(1, QStringLiteral("پرداخت نشده")).bind(2, today).bind(3, "CUSTOMER");
    const qint64 total = st.step() ? st.integer(0) : 0;
    st.reset();
    return total;
}

int RawSide::arrearsMonthRows(int year, int month, qint64 *total)
{
    // Reads every unpaid installment of the given year and month together with its customer's
    // phones, turning each cell into text. INSM_Fee, at column 10, is summed into *total when
    // total is not null.
    RawSqlite::Statement &st = kept(
        "SELECT s.INSM_CUST_Code, c.CUST_Name, c.CUST_Family, c.CUST_Tel1, c.CUST_Mobile1, c.CUST_Tel2, "
        "c.CUST_Mobile2, c.CUST_Tel3, c.CUST_Mobile3, s.INSM_TDate, s.INSM_Fee, s.INSM_Row, s.INSM_Num, "
        "s.INSM_Total_Price, s.INSM_Date, s.INSM_INVL_No FROM Installments s JOIN Customers c "
        "ON c.CUST_Type = ? AND c.CUST_Code = s.INSM_CUST_Code WHERE s.INSM_Status = ? "
        "AND s.INSM_Year = ? AND s.INSM_Month = ? ORDER BY s.INSM_ID");
    st.bind(1, "CUSTOMER").bind(2, QStringLiteral("پرداخت نشده")).bind(3, std::int64_t(year)).bind(4, std::int64_t(month));
    int rows = 0;
    qint64 sum = 0;
    QStringList cells;
    while (st.step()) {
        cells.clear();
        for (int c = 0; c < st.columnCount(); ++c)
            cells << st.text(c);
        sum += st.integer(10);
        ++rows;
    }
    if (total)
        *total = sum;
    return rows;
}

QList<std::pair<QString, qint64>> RawSide::unpaidRowsPerMonth()
{
    // Compiled on each call rather than kept.
    RawSqlite::Statement st(m_db.handle(),
                            "SELECT INSM_Year, INSM_Month, COUNT(*) FROM Installments WHERE INSM_Status = ? "
                            "GROUP BY INSM_Year, INSM_Month ORDER BY INSM_Year, INSM_Month");
    st.bind(1, QStringLiteral("پرداخت نشده"));
    QList<std::pair<QString, qint64>> months;
    while (st.step())
        months.append({QStringLiteral("%1/%2").arg(st.integer(0)).arg(st.integer(1), 2, 10, QLatin1Char('0')), st.integer(2)});
    return months;
}

// Status texts written to INSM_Status; openRows skips rows that carry kPaid.
static const QString kPaid = QStringLiteral("پرداخت شد");
static const QString kUnpaid = QStringLiteral("پرداخت نشده");

// Compiles every ledger statement once against the connection; the members are built in the order
// declared below. openRows reads a NULL status as '', so such rows count as open. reversal copies
// the original payment with its amount and discount negated and its number in PAY_Reverses; a
// receipt number that matches no payment inserts nothing.
struct RawSide::LedgerStatements {
    explicit LedgerStatements(sqlite3 *h)
        : begin(h, "BEGIN IMMEDIATE", true), commit(h, "COMMIT", true), rollback(h, "ROLLBACK", true),
          openRows(h,
                   "SELECT rowid, INSM_ID, INSM_Row, INSM_Fee, INSM_Payed_Fee, INSM_Delay_Fee FROM Installments "
                   "WHERE INSM_INVL_No = ? AND ifnull(INSM_Status, '') <> ? ORDER BY INSM_Row LIMIT ?",
                   true),
          nextReceipt(h, "SELECT ifnull(MAX(PAY_No), 0) + 1 FROM Payments", true),
          payment(h,
                  "INSERT INTO Payments (PAY_No, PAY_Kind, PAY_Date, PAY_Time, PAY_User, PAY_Amount, PAY_Discount, "
                  "PAY_Pay_Mode, PAY_Tracking_Code, PAY_Description, PAY_INVL_No, PAY_CUST_Code) "
                  "VALUES (?, 'PAYMENT', ?, ?, ?, ?, 0, ?, ?, '', ?, ?)",
                  true),
          allocation(h,
                     "INSERT INTO PaymentAllocations (PAYA_PAY_No, PAYA_INVL_No, PAYA_INSM_Row, PAYA_INSM_ID, "
                     "PAYA_Installment, PAYA_Delay_Fee, PAYA_Waived, PAYA_Delay_Day, PAYA_Fee_Due) "
                     "VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0)",
                     true),
          paidRow(h,
                  "UPDATE Installments SET INSM_Status = ?, INSM_Pay_Date = ?, INSM_Payed_Fee = ?, INSM_Delay_Day = '0', "
                  "INSM_Delay_Fee = ?, INSM_Pay_Time = ?, INSM_Tracking_Code = ?, INSM_Pay_Mode = ?, "
                  "INSM_Pay_Description = '' WHERE rowid = ?",
                  true),
          nextAudit(h, "SELECT ifnull(MAX(AUD_ID), 0) + 1 FROM AuditLog", true),
          audit(h,
                "INSERT INTO AuditLog (AUD_ID, AUD_Date, AUD_Time, AUD_User, AUD_Action, AUD_PAY_No, AUD_INVL_No, "
                "AUD_Amount, AUD_Reason) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                true),
          reversal(h,
                   "INSERT INTO Payments (PAY_No, PAY_Kind, PAY_Date, PAY_Time, PAY_User, PAY_Amount, PAY_Discount, "
                   "PAY_Pay_Mode, PAY_Tracking_Code, PAY_Description, PAY_INVL_No, PAY_CUST_Code, PAY_Reverses) "
                   "SELECT ?, 'REVERSAL', ?, ?, ?, -PAY_Amount, -ifnull(PAY_Discount, 0), PAY_Pay_Mode, "
                   "PAY_Tracking_Code, ?, PAY_INVL_No, PAY_CUST_Code, PAY_No FROM Payments WHERE PAY_No = ?",
                   true),
          negated(h,
                  "INSERT INTO PaymentAllocations (PAYA_PAY_No, PAYA_INVL_No, PAYA_INSM_Row, PAYA_INSM_ID, "
                  "PAYA_Installment, PAYA_Delay_Fee, PAYA_Waived, PAYA_Delay_Day, PAYA_Fee_Due) "
                  "SELECT ?, PAYA_INVL_No, PAYA_INSM_Row, PAYA_INSM_ID, -PAYA_Installment, -PAYA_Delay_Fee, "
                  "-PAYA_Waived, PAYA_Delay_Day, PAYA_Fee_Due FROM PaymentAllocations WHERE PAYA_PAY_No = ?",
                  true),
          markReversed(h, "UPDATE Payments SET PAY_Reversed_By = ? WHERE PAY_No = ?", true),
          unpaidRow(h,
                    "UPDATE Installments SET INSM_Status = ?, INSM_Pay_Date = '', INSM_Payed_Fee = '0', "
                    "INSM_Delay_Day = '0', INSM_Delay_Fee = '0', INSM_Pay_Time = '', INSM_Tracking_Code = '', "
                    "INSM_Pay_Mode = '', INSM_Pay_Description = '' WHERE rowid = ?",
                    true)
    {
    }
    RawSqlite::Statement begin, commit, rollback, openRows, nextReceipt, payment, allocation, paidRow, nextAudit, audit,
        reversal, negated, markReversed, unpaidRow;

    // Runs `work` between BEGIN IMMEDIATE and COMMIT; rolls back on a failure.
    template<class Work>
    auto transaction(Work work)
    {
        // BEGIN IMMEDIATE takes the write lock at the start, so no other writer can take the MAX+1
        // numbers read inside before the commit.
        begin.run();
        try {
            auto result = work();
            commit.run();
            return result;
        } catch (...) {
            rollback.run();
            throw;
        }
    }
    std::int64_t next(RawSqlite::Statement &max)
    {
        // The step result is not checked: a MAX query without GROUP BY yields one row, and ifnull
        // turns an empty table into 1.
        max.step();
        const std::int64_t n = max.integer(0);
        max.reset();
        return n;
    }
    void writeAudit(const char *action, qint64 receiptNo, qint64 invoiceNo, qint64 amount, const QString &user,
                    const QString &reason)
    {
        // The moment of the record is the computer's, as the program stores it.
        const QDateTime now = QDateTime::currentDateTime();
        // The audit id is taken inside the same transaction as the record it numbers.
        audit.bind(1, next(nextAudit))
            .bind(2, JalaliDate::toText(now.date()))
            .bind(3, now.time().toString(QStringLiteral("HH:mm:ss")))
            .bind(4, user)
            .bind(5, action)
            .bind(6, std::int64_t(receiptNo))
            .bind(7, std::int64_t(invoiceNo))
            .bind(8, std::int64_t(amount))
            .bind(9, reason)
            .run();
    }
};

RawSide::~RawSide() = default;

RawSide::LedgerStatements &RawSide::ledger()
{
    // Built on first use, after the connection is open.
    if (!m_ledger)
        m_ledger = std::make_unique<LedgerStatements>(m_db.handle());
    return *m_ledger;
}

// In one transaction, pays the first `rows` open installments of the invoice in full. Writes one
// payment for their summed balance, one allocation per installment, marks each installment paid,
// then adds an audit record.
RawSide::LedgerPaid RawSide::payRows(qint64 invoiceNo, qint64 customerCode, int rows, const LedgerEntry &entry)
{
    LedgerStatements &l = ledger();
    return l.transaction([&] {
        struct Open {
            std::int64_t rowid, id, row, left, paid, delayPaid;
        };
        QList<Open> open;
        l.openRows.bind(1, std::int64_t(invoiceNo)).bind(2, kPaid).bind(3, std::int64_t(rows));
        while (l.openRows.step()) {
            const std::int64_t fee = l.openRows.integer(3), paid = l.openRows.integer(4), delayPaid = l.openRows.integer(5);
            // left is what the installment still owes without delay fees, counted the same way as
            // in arrearsFirstScreen.
            open.append({l.openRows.integer(0), l.openRows.integer(1), l.openRows.integer(2), fee - (paid - delayPaid), paid,
                         delayPaid});
        }
        l.openRows.reset();
        // Throws before anything is written, and the transaction rolls back.
        if (open.size() < rows)
            throw std::runtime_error("raw payment: fewer open rows than asked for");
        LedgerPaid out;
        out.invoiceNo = invoiceNo;
        for (const Open &o : open)
            out.amount += o.left;
        out.receiptNo = l.next(l.nextReceipt);
        l.payment.bind(1, std::int64_t(out.receiptNo))
            .bind(2, entry.date)
            .bind(3, entry.time)
            .bind(4, entry.user)
            .bind(5, std::int64_t(out.amount))
            .bind(6, entry.payMode)
            .bind(7, entry.trackingCode)
            .bind(8, std::int64_t(invoiceNo))
            .bind(9, std::int64_t(customerCode))
            .run();
        for (const Open &o : open) {
            l.allocation.bind(1, std::int64_t(out.receiptNo))
                .bind(2, std::int64_t(invoiceNo))
                .bind(3, o.row)
                .bind(4, o.id)
                .bind(5, o.left)
                .run();
            // Stored as text, as the program writes the row's sums.
            l.paidRow.bind(1, kPaid)
                .bind(2, entry.date)
                .bind(3, QString::number(o.paid + o.left))
                .bind(4, QString::number(o.delayPaid))
                .bind(5, entry.time)
                .bind(6, entry.trackingCode)
                .bind(7, entry.payMode)
                .bind(8, o.rowid)
                .run();
            // rows and rowids are kept so that reversePayment restores exactly these installments.
            out.rows << int(o.row);
            out.rowids << o.rowid;
        }
        l.writeAudit("PAYMENT", out.receiptNo, invoiceNo, out.amount, entry.user, QString());
        return out;
    });
}

// Takes a new receipt number and inserts the negated payment and allocations. It links the
// original to the new number, returns the installments to unpaid, and audits a negative amount.
qint64 RawSide::reversePayment(const LedgerPaid &paid, const LedgerEntry &entry)
{
    LedgerStatements &l = ledger();
    return l.transaction([&] {
        const qint64 no = l.next(l.nextReceipt);
        l.reversal.bind(1, std::int64_t(no))
            .bind(2, entry.date)
            .bind(3, entry.time)
            .bind(4, entry.user)
            .bind(5, entry.reason)
            .bind(6, std::int64_t(paid.receiptNo))
            .run();
        // Installment, delay and waived amounts are negated; delay days and fee due keep their
        // sign.
        l.negated.bind(1, std::int64_t(no)).bind(2, std::int64_t(paid.receiptNo)).run();
        l.markReversed.bind(1, std::int64_t(no)).bind(2, std::int64_t(paid.receiptNo)).run();
        // No other payment stands on these rows (they were open before it): they go back to the
        // values the schedule wrote.
        for (const qint64 rowid : paid.rowids)
            l.unpaidRow.bind(1, kUnpaid).bind(2, std::int64_t(rowid)).run();
        l.writeAudit("REVERSAL", no, paid.invoiceNo, -paid.amount, entry.user, entry.reason);
        return no;
    });
}

// Builds one text from four tables, each read in a fixed order, so equal ledgers give equal text.
// The IS NOT NULL columns leave the receipt numbers out, so only whether a link exists counts.
QString RawSide::ledgerDigest(qint64 invoiceNo)
{
    QStringList parts;
    auto collect = [&](const char *sql) {
        // Compiled on each call rather than kept.
        RawSqlite::Statement st(m_db.handle(), sql);
        st.bind(1, std::int64_t(invoiceNo));
        parts << rowsOf(st).join(QLatin1Char(';'));
    };
    collect("SELECT INSM_Row, INSM_Status, INSM_Fee, INSM_Payed_Fee, INSM_Delay_Fee, INSM_Delay_Day, INSM_Pay_Date, "
            "INSM_Pay_Time, INSM_Tracking_Code, INSM_Pay_Mode, INSM_Pay_Description FROM Installments "
            "WHERE INSM_INVL_No = ? ORDER BY INSM_Row");
    collect("SELECT PAY_Kind, PAY_Date, PAY_Time, PAY_User, PAY_Amount, PAY_Discount, PAY_Pay_Mode, PAY_Tracking_Code, "
            "PAY_Description, PAY_Reverses IS NOT NULL, PAY_Reversed_By IS NOT NULL FROM Payments "
            "WHERE PAY_INVL_No = ? ORDER BY PAY_No");
    collect("SELECT PAYA_INSM_Row, PAYA_Installment, PAYA_Delay_Fee, PAYA_Waived, PAYA_Delay_Day, PAYA_Fee_Due "
            "FROM PaymentAllocations WHERE PAYA_INVL_No = ? ORDER BY PAYA_PAY_No, PAYA_INSM_Row");
    collect("SELECT AUD_Action, AUD_User, AUD_Amount, AUD_Reason FROM AuditLog WHERE AUD_INVL_No = ? ORDER BY AUD_ID");
    return parts.join(QStringLiteral(" || "));
}

// Copies over any existing target, then opens the copy and fsyncs it so its data reaches storage
// before returning. Either failure throws, and the descriptor is closed on each path.
void RawSide::copyWithSync(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        throw std::runtime_error("copy: " + ec.message());
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("fsync failed");
    }
    ::close(fd);
}

// Reads the whole file in chunks of 1 << 20 bytes and returns the byte count; a read that returns
// -1 ends the loop as end of file does.
qint64 RawSide::readOnce(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.toStdString());
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (qint64 n; (n = f.read(chunk.data(), chunk.size())) > 0;)
        total += n;
    return total;
}
