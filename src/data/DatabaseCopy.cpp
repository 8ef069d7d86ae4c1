/*
 * Copies every schema table and every search table from one open connection to another. The source
 * is held in one read transaction and the target in one write transaction. Rows are read in
 * row-key order and written in blocks of multi-row INSERTs by BlockWriter. compare then counts
 * each table's rows and sums each money column on both sides, and the target commits only when
 * every figure agrees. The helpers report failures by throwing DbError, which copy catches; its
 * end lambda rolls back whatever is still open and sets the message.
 */
#include "DatabaseCopy.h"
#include "AppConstants.h"
#include "DatabaseSchema.h"
#include "DbError.h"
#include "SqlDialect.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cmath>

namespace {

// A table as the copy sees it: its name and columns, and which of them hold numbers.
struct CopiedTable {
    QString name;
    QStringList columns;
    // One flag per column, true when the schema gives it the type "NUMBER"; forTarget uses it to
    // choose how a value is written.
    QList<bool> numeric;
    // True for search tables, which skip the sequence reset after their rows are copied.
    bool searchIndex = false;
};

// Schema tables come first, then search tables; this order is also the order of copying and of the
// row figures.
QList<CopiedTable> copiedTables()
{
    QList<CopiedTable> out;
    for (const DatabaseSchema::Table &t : DatabaseSchema::tables()) {
        CopiedTable c{t.name, {}, {}, false};
        for (const DatabaseSchema::Column &col : t.columns) {
            c.columns << col.name;
            c.numeric << (col.type == QLatin1String("NUMBER"));
        }
        out << c;
    }
    for (const DatabaseSchema::SearchTable &t : DatabaseSchema::searchTables())
        out << CopiedTable{t.name, t.columns, QList<bool>(t.columns.size(), false), true};
    return out;
}

// The money the two sides must agree on, in whole rials.
struct MoneyColumn {
    const char *table;
    const char *column;
    // A Persian label, stored as UTF-8, used in figure lines and in the overflow message.
    const char *name;
};
// compare sums each entry on both sides; one table may appear more than once.
const MoneyColumn kMoney[] = {
    {"InvoiceList", "INVL_Total_Price", "جمع مبلغ فاکتورها"},
    {"Installments", "INSM_Fee", "جمع مبلغ اقساط"},
    {"Installments", "INSM_Payed_Fee", "جمع مبلغ پرداخت شده اقساط"},
    {"Payments", "PAY_Amount", "جمع مبلغ دریافت ها"},
    {"PaymentAllocations", "PAYA_Installment", "جمع سهم اقساط از دریافت ها"},
    {"PaymentAllocations", "PAYA_Delay_Fee", "جمع دیرکرد دریافت شده"},
};

// The detail joins the driver's error with the failing SQL in brackets; copy catches the DbError
// and turns it into Outcome::Failed.
[[noreturn]] void fail(const QSqlQuery &q, const QString &what)
{
    throw DbError(what, q.lastError().text() + QStringLiteral(" [") + q.lastQuery() + QLatin1Char(']'));
}

// Forward-only because each result is read once; throwing on failure spares every caller its own
// check.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QString &what)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(q, what);
    return q;
}

// The name is put straight into the SQL; it is only ever called with names from copiedTables.
qint64 rowCount(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q = run(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table),
                      QStringLiteral("جدول %1 خوانده نشد.").arg(table));
    q.next();
    return q.value(0).toLongLong();
}

// A stored amount as a whole number of rials: integers as they are, texts of digits, and
// fractions that happen to be whole. Anything else answers false.
bool wholeRials(const QVariant &value, qint64 *n)
{
    // NULL counts as zero, so a NULL on one side and a 0 on the other agree.
    if (value.isNull()) {
        *n = 0;
        return true;
    }
    QString text = value.toString().trimmed();
    // Commas are dropped, so "1,250,000" reads as 1250000.
    text.remove(QLatin1Char(','));
    if (text.isEmpty()) {
        *n = 0;
        return true;
    }
    bool ok = false;
    *n = text.toLongLong(&ok);
    if (ok)
        return true;
    // "48250000.0" fails the integer parse but gives a whole double and is accepted; "12.5" is not
    // whole and answers false. The 9e15 bound stays below 2^53, where doubles are still exact
    // integers.
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e15)
        return false;
    *n = qint64(d);
    return true;
}

// Both outputs are reset first. Values that are not whole rials raise *odd instead of being added.
void sumColumn(const QSqlDatabase &db, const MoneyColumn &m, qint64 *sum, qint64 *odd)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Exact decimal texts from the server's NUMERIC, never a rounded double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(m.column), QLatin1String(m.table))))
        fail(q, QStringLiteral("جدول %1 خوانده نشد.").arg(QLatin1String(m.table)));
    *sum = 0;
    *odd = 0;
    while (q.next()) {
        qint64 n = 0;
        if (!wholeRials(q.value(0), &n)) {
            ++*odd;
            continue;
        }
        // Throws rather than wrap, so that an overflowed sum can never match by chance.
        if (__builtin_add_overflow(*sum, n, sum))
            throw DbError(QStringLiteral("جمع %1 از اندازه مجاز بیشتر شد.").arg(QString::fromUtf8(m.name)),
                          QStringLiteral("overflow"));
    }
}

// A value read from one engine as the other's column takes it: a number column gets a number or
// nothing (an empty text stored by an older version is no number), a text column text.
QVariant forTarget(const QVariant &value, bool numeric)
{
    // NULL stays NULL in both kinds of column.
    if (value.isNull())
        return value;
    const int type = value.metaType().id();
    if (numeric) {
        // Text in a number column is trimmed: " 250 " becomes "250", and an empty or blank text
        // becomes NULL. Values that are not text are returned unchanged.
        if (type == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            return t.isEmpty() ? QVariant() : QVariant(t);
        }
        return value;
    }
    // Blobs stay byte arrays; anything else becomes text, so an integer 42 in a text column is
    // written as "42".
    if (type == QMetaType::QByteArray)
        return value;
    return value.toString();
}

// Writes the rows of one table in blocks of one INSERT each.
class BlockWriter
{
public:
    // The width counts the row key plus the columns. With 9 columns the width is 10, giving 800
    // rows and 8000 bound values per block.
    BlockWriter(const QSqlDatabase &db, const CopiedTable &table) : m_db(db), m_table(table)
    {
        const int width = int(table.columns.size()) + 1;
        // Well within both engines' limits on bound values in one statement.
        m_rowsPerBlock = qMax(1, 8000 / width);
    }
    int rowsPerBlock() const { return m_rowsPerBlock; }

    void write(const QList<QVariantList> &rows)
    {
        if (rows.isEmpty())
            return;
        const int width = int(m_table.columns.size()) + 1;
        // Full blocks reuse m_full, and the last, shorter block uses m_partial. Each statement is
        // prepared again only when the row count it was prepared for changes.
        QSqlQuery &q = rows.size() == m_rowsPerBlock ? m_full : m_partial;
        if (rows.size() != m_preparedFor[&q == &m_full ? 0 : 1]) {
            // With width 3 this gives "(?, ?, ?)"; it is repeated once per row.
            const QString one = QLatin1Char('(') + QStringLiteral("?, ").repeated(width - 1) + QStringLiteral("?)");
            QStringList values;
            for (int i = 0; i < rows.size(); ++i)
                values << one;
            q = QSqlQuery(m_db);
            if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES %4")
                               .arg(m_table.name, SqlDialect::rowKey(), m_table.columns.join(QStringLiteral(", ")),
                                    values.join(QStringLiteral(", ")))))
                fail(q, QStringLiteral("نوشتن در جدول %1 آماده نشد.").arg(m_table.name));
            m_preparedFor[&q == &m_full ? 0 : 1] = int(rows.size());
        }
        // Values are bound by position in row order; each row begins with its key, matching the
        // column list in the INSERT.
        int at = 0;
        for (const QVariantList &row : rows)
            for (const QVariant &v : row)
                q.bindValue(at++, v);
        if (!q.exec())
            fail(q, QStringLiteral("ردیف های جدول %1 نوشته نشد.").arg(m_table.name));
    }

private:
    QSqlDatabase m_db;
    // A reference: the CopiedTable must outlive the writer. In copy it is an element of the tables
    // list, which stays alive for the whole loop.
    const CopiedTable &m_table;
    int m_rowsPerBlock = 1;
    QSqlQuery m_full, m_partial;
    // Index 0 is for m_full and 1 for m_partial; 0 means not yet prepared, since write never
    // prepares for an empty block.
    int m_preparedFor[2] = {0, 0};
};

} // namespace

QString DatabaseCopy::notEmptyMessage()
{
    return QStringLiteral("پایگاه داده مقصد خالی نیست: جدول ها یا اطلاعاتی از قبل در آن هست. برای انتقال، یک پایگاه "
                          "داده خالی روی سرور بسازید.");
}

// In copy this line is followed by the lines of differences().
QString DatabaseCopy::differedMessage()
{
    return QStringLiteral("اطلاعات رونوشت با اطلاعات اصلی یکی نبود، پس رونوشت نگه داشته نشد و مقصد دست نخورده ماند:");
}

// True only when every row figure and every money figure matches, odd counts included.
bool DatabaseCopy::Comparison::equal() const
{
    for (const QList<Figure> *list : {&rows, &money})
        for (const Figure &f : *list)
            if (!f.equal())
                return false;
    return true;
}

namespace {
// 48,250,000,000: long amounts read at a glance.
QString grouped(qint64 n)
{
    // The C locale with its number options cleared writes group separators, so 48250000000 becomes
    // "48,250,000,000".
    QLocale c = QLocale::c();
    c.setNumberOptions({});
    return c.toString(n);
}

QString figureLine(const DatabaseCopy::Figure &f, bool rows)
{
    QString line = rows ? QStringLiteral("%1: %2 ردیف در مبدأ، %3 ردیف در مقصد")
                        : QStringLiteral("%1: %2 ریال در مبدأ، %3 ریال در مقصد");
    line = line.arg(f.name, grouped(f.source), grouped(f.target));
    // Odd counts are added only when either side has any.
    if (f.sourceOdd || f.targetOdd)
        line += QStringLiteral(" (مقدار غیر عددی: %1 در مبدأ، %2 در مقصد)").arg(f.sourceOdd).arg(f.targetOdd);
    return line;
}
} // namespace

// Only unequal figures are listed, rows before money; the result is empty when everything agrees.
QString DatabaseCopy::Comparison::differences() const
{
    QStringList lines;
    for (const Figure &f : rows)
        if (!f.equal())
            lines << figureLine(f, true);
    for (const Figure &f : money)
        if (!f.equal())
            lines << figureLine(f, false);
    return lines.join(QLatin1Char('\n'));
}

// Shows the target's figures only; after a Done copy they equal the source's.
QString DatabaseCopy::Comparison::report() const
{
    QStringList counts;
    for (const Figure &f : rows)
        counts << QStringLiteral("%1 %2").arg(f.name, grouped(f.target));
    QStringList lines{QStringLiteral("ردیف های جدول ها: ") + counts.join(QStringLiteral("، "))};
    for (const Figure &f : money)
        lines << QStringLiteral("%1: %2 ریال").arg(f.name, grouped(f.target));
    return lines.join(QLatin1Char('\n'));
}

// Each figure reads the source, then the target. Inside copy both transactions are open, so the
// target side sees the rows not yet committed. Row figures carry zero odd counts.
DatabaseCopy::Comparison DatabaseCopy::compare(const QSqlDatabase &source, const QSqlDatabase &target)
{
    Comparison c;
    for (const CopiedTable &t : copiedTables())
        c.rows << Figure{t.name, rowCount(source, t.name), rowCount(target, t.name), 0, 0};
    for (const MoneyColumn &m : kMoney) {
        Figure f;
        f.name = QString::fromUtf8(m.name);
        sumColumn(source, m, &f.source, &f.sourceOdd);
        sumColumn(target, m, &f.target, &f.targetOdd);
        c.money << f;
    }
    return c;
}

DatabaseCopy::Outcome DatabaseCopy::copy(const QSqlDatabase &source, const QSqlDatabase &target, Target how,
                                         Comparison *checked, QString *why, const Progress &progress,
                                         const Cancelled &cancelled)
{
    // Reset so that a copy stopping early leaves the caller an empty comparison.
    if (checked)
        *checked = Comparison();
    const SqlDialect from = SqlDialect::of(source);
    const SqlDialect to = SqlDialect::of(target);
    const QList<CopiedTable> tables = copiedTables();
    bool sourceOpen = false, targetOpen = false;
    // Used for every outcome, Done included. It rolls back the target if still open, then the
    // source's read transaction, and sets the message.
    auto end = [&](Outcome outcome, const QString &message) {
        if (targetOpen)
            QSqlQuery(target).exec(QStringLiteral("ROLLBACK"));
        if (sourceOpen)
            QSqlQuery(source).exec(QStringLiteral("ROLLBACK"));
        if (why)
            *why = message;
        return outcome;
    };
    try {
        // One consistent picture of the source for the whole copy and its check.
        run(source, from.isServer() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                    : QStringLiteral("BEGIN"),
            QStringLiteral("خواندن پایگاه داده مبدأ آغاز نشد."));
        sourceOpen = true;

        // The advisory lock is tied to the transaction and keyed by ApplicationId, so it is
        // released at commit or rollback. Any table already in the current schema answers NotEmpty
        // before anything is written.
        if (how == Target::EmptyServer) {
            run(target, QStringLiteral("BEGIN"), QStringLiteral("نوشتن در پایگاه داده سرور آغاز نشد."));
            targetOpen = true;
            // The same lock a desk takes to make the schema: no desk starting now makes it meanwhile.
            QSqlQuery lock(target);
            if (!lock.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)")))
                fail(lock, QStringLiteral("پایگاه داده سرور قفل نشد."));
            lock.addBindValue(qint64(AppConstants::ApplicationId));
            if (!lock.exec())
                fail(lock, QStringLiteral("پایگاه داده سرور قفل نشد."));
            QSqlQuery q = run(target, QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                                     "WHERE table_schema = current_schema()"),
                              QStringLiteral("جدول های سرور خوانده نشد."));
            q.next();
            if (q.value(0).toLongLong() != 0)
                return end(Outcome::NotEmpty, notEmptyMessage());
            // The schema and its mark row are made in the same transaction, so a rollback leaves
            // the server empty again.
            for (const QString &statement : DatabaseSchema::creationStatements(to))
                run(target, statement, QStringLiteral("ساختار پایگاه داده سرور ساخته نشد."));
            QSqlQuery mark(target);
            if (!mark.prepare(QStringLiteral("INSERT INTO %1 (application_id, version) VALUES (?, ?)")
                                  .arg(SqlDialect::markTable())))
                fail(mark, QStringLiteral("ساختار پایگاه داده سرور ساخته نشد."));
            mark.addBindValue(qint64(AppConstants::ApplicationId));
            mark.addBindValue(DatabaseSchema::CurrentVersion);
            if (!mark.exec())
                fail(mark, QStringLiteral("ساختار پایگاه داده سرور ساخته نشد."));
        } else {
            // An empty writeLock string means this dialect takes no extra lock.
            run(target, to.beginWrite(), QStringLiteral("نوشتن در پایگاه داده مقصد آغاز نشد."));
            targetOpen = true;
            if (const QString lock = to.writeLock(); !lock.isEmpty()) {
                QSqlQuery q(target);
                if (!q.prepare(lock))
                    fail(q, QStringLiteral("پایگاه داده مقصد قفل نشد."));
                q.addBindValue(SqlDialect::writeLockKey());
                if (!q.exec())
                    fail(q, QStringLiteral("پایگاه داده مقصد قفل نشد."));
            }
            for (const CopiedTable &t : tables) {
                // Replace deletes each table's rows inside the transaction. EmptyTables refuses at
                // the first table holding rows, before any row is written.
                if (how == Target::Replace)
                    run(target, QStringLiteral("DELETE FROM %1").arg(t.name),
                        QStringLiteral("اطلاعات جدول %1 در مقصد پاک نشد.").arg(t.name));
                else if (rowCount(target, t.name) != 0)
                    return end(Outcome::NotEmpty, notEmptyMessage());
            }
        }

        // The total is counted from the same source snapshot that is copied, so done ends exactly
        // at total.
        qint64 total = 0, done = 0;
        for (const CopiedTable &t : tables)
            total += rowCount(source, t.name);
        if (progress)
            progress(0, total);

        for (const CopiedTable &t : tables) {
            QSqlQuery read(source);
            read.setForwardOnly(true);
            read.setNumericalPrecisionPolicy(QSql::HighPrecision);
            // Row keys are copied explicitly, so references between tables still match on the
            // target.
            if (!read.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                               .arg(SqlDialect::rowKey(), t.columns.join(QStringLiteral(", ")), t.name)))
                fail(read, QStringLiteral("جدول %1 خوانده نشد.").arg(t.name));
            BlockWriter writer(target, t);
            QList<QVariantList> block;
            block.reserve(writer.rowsPerBlock());
            const int n = int(t.columns.size());
            // Cancellation is asked before each block is written. On an empty block, write returns
            // at once, but progress is still reported.
            auto flush = [&] {
                if (cancelled && cancelled())
                    return false;
                writer.write(block);
                done += block.size();
                block.clear();
                if (progress)
                    progress(done, total);
                return true;
            };
            while (read.next()) {
                QVariantList row;
                row.reserve(n + 1);
                row << read.value(0).toLongLong();
                for (int c = 0; c < n; ++c)
                    row << forTarget(read.value(c + 1), t.numeric.at(c));
                block << row;
                if (block.size() == writer.rowsPerBlock() && !flush())
                    return end(Outcome::Cancelled, QStringLiteral("انتقال اطلاعات لغو شد."));
            }
            // next() also answers false on a read error, which would otherwise look like the end
            // of the table.
            if (read.lastError().isValid())
                fail(read, QStringLiteral("جدول %1 خوانده نشد.").arg(t.name));
            // Writes the last, shorter block.
            if (!flush())
                return end(Outcome::Cancelled, QStringLiteral("انتقال اطلاعات لغو شد."));
            // The server numbers the next row after the largest key copied, not from 1 again.
            if (to.isServer() && !t.searchIndex)
                run(target,
                    QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE(MAX(%2), 0) + 1, false) FROM %1")
                        .arg(t.name.toLower(), SqlDialect::rowKey()),
                    QStringLiteral("شماره گذاری ردیف های جدول %1 تنظیم نشد.").arg(t.name));
        }

        // The check runs inside the open target transaction. Cancellation is asked once more
        // before the commit.
        const Comparison comparison = compare(source, target);
        if (checked)
            *checked = comparison;
        if (!comparison.equal())
            return end(Outcome::Differed, differedMessage() + QLatin1Char('\n') + comparison.differences());
        if (cancelled && cancelled())
            return end(Outcome::Cancelled, QStringLiteral("انتقال اطلاعات لغو شد."));
        QSqlQuery commit(target);
        if (!commit.exec(QStringLiteral("COMMIT")))
            fail(commit, QStringLiteral("ثبت اطلاعات در مقصد انجام نشد."));
        // After the commit, end rolls back only the source.
        targetOpen = false;
        return end(Outcome::Done, QString());
    } catch (const DbError &e) {
        return end(Outcome::Failed, e.userMessage() + QLatin1Char('\n') + e.detail());
    }
}
