/*
 * Builds the arrears list of unpaid installments as a keyset list over Installments in INSM_ID
 * order, turns each row into display texts, and sums what is left with one aggregate statement.
 * keyset() is the common start: openList, listSource, rowCount, forEachRow and pageData all build
 * on it, so the filter's condition, the columns from fieldColumns() and the per-row text function
 * stay in step. Days late and the owed delay fee are worked out in C++ for each row, as of asOf().
 * total() runs a quick sum first and reads the exact one only when the quick one is fractional.
 */
#include "ArrearsListStore.h"
#include "common/JalaliDate.h"
#include "common/NumberToWords.h"
#include "sales/FormulaError.h"
#include "data/DatabaseSchema.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/SqliteStatement.h"
#include "masterdata/CustomerStore.h"
#include "lists/ListSql.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"
#include "sales/InvoiceListStore.h"

#include <QSqlQuery>

#include <cmath>

namespace {
// The customer of the row, through the index on (CUST_Type, CUST_Code): one row at most, even
// where the same code is also stored for a guarantor.
QString customerColumn(const QString &column)
{
    // %1 is an expression from this file, not a bound value, and may name only columns of the
    // alias c defined inside the subquery.
    return QStringLiteral("(SELECT %1 FROM Customers c WHERE c.CUST_Type = 'CUSTOMER' "
                          "AND c.CUST_Code = s.INSM_CUST_Code LIMIT 1)")
        .arg(column);
}

// Each NULL phone becomes '' so the joined text always has six slots and five slashes; pageData
// splits on '/' and drops the empty slots, so a customer with only one number prints just that
// number.
const QString kPhones = QStringLiteral(
    "coalesce(c.CUST_Tel1, '') || '/' || coalesce(c.CUST_Mobile1, '') || '/' || coalesce(c.CUST_Tel2, '') || '/' || "
    "coalesce(c.CUST_Mobile2, '') || '/' || coalesce(c.CUST_Tel3, '') || '/' || coalesce(c.CUST_Mobile3, '')");

// Every amount column is read through the same PaymentLedger rule, so fee, paid delay and left
// compare as whole numbers.
qint64 storedWhole(const SqliteStatement &q, int col) { return PaymentLedger::storedAmount(q.value(col)); }

// The row's texts; the days late and the fee still owed are worked out here, as of `asOf`, with
// the shop's rules (the formula is the shop's own text, not SQL).
QStringList rowTexts(const SqliteStatement &q, int first, const CollectionRules &rules, const QDate &asOf)
{
    QStringList t;
    t.reserve(ArrearsListStore::FieldCount);
    // Negative stored fee or paid delay count as 0; left is not clamped here because its sign
    // decides below how the days are found.
    const qint64 fee = qMax<qint64>(0, storedWhole(q, first + ArrearsListStore::Fee));
    const qint64 paidDelay = qMax<qint64>(0, storedWhole(q, first + ArrearsListStore::DelayDue));
    const qint64 left = storedWhole(q, first + ArrearsListStore::Left);
    qint64 days = 0, owedDelay = 0;
    {
        // Once the installment itself is paid its delay stops at the day it was paid.
        days = left <= 0 ? qMax<qint64>(0, storedWhole(q, first + ArrearsListStore::DaysLate))
                         : CollectionRules::daysLate(q.text(first + ArrearsListStore::DueDate), asOf);
        // The shop's formula gives the delay fee for the days; what was already paid is taken off
        // and the result floored at 0, e.g. formula 50,000 with 20,000 paid owes 30,000, and with
        // 60,000 paid owes 0.
        try {
            owedDelay = qMax<qint64>(0, rules.delayFee(days, fee) - paidDelay);
        } catch (const FormulaError &) {
            owedDelay = 0; // the payment dialog tells the shop what is wrong with its formula
        }
    }
    // One text per field, in Field order, so r.texts.at(field) lines up with the enum;
    // fieldColumns() must list its expressions in that same order.
    for (int f = 0; f < ArrearsListStore::FieldCount; ++f) {
        const int col = first + f;
        switch (f) {
        case ArrearsListStore::CustomerCode:
            t << CustomerStore::codeText(q.value(col));
            break;
        case ArrearsListStore::RowText: {
            const QString row = q.text(col).trimmed();
            // Row 0 is shown with InstallmentPayment's text for row 0; any other row number shows
            // as stored.
            t << (row == QLatin1String("0") ? InstallmentPayment::rowText(0) : row);
            break;
        }
        case ArrearsListStore::TotalPrice:
        case ArrearsListStore::Fee:
            t << InvoiceListStore::amountText(q.value(col));
            break;
        // The worked-out days replace the stored INSM_Delay_Day text for every row.
        case ArrearsListStore::DaysLate:
            t << QString::number(days);
            break;
        case ArrearsListStore::DelayDue:
            t << InvoiceListStore::amountText(QVariant(owedDelay));
            break;
        // An overpaid installment (left below 0) shows 0.
        case ArrearsListStore::Left:
            t << InvoiceListStore::amountText(QVariant(qMax<qint64>(0, left)));
            break;
        // Every other field is the column's raw text, trimmed.
        default:
            t << q.text(col).trimmed();
        }
    }
    return t;
}



// One SELECT expression per Field, starting at column `first` in rowTexts; Left is computed by
// PaymentLedger rather than read from a stored column.
QStringList fieldColumns(const SqlDialect &dialect)
{
    return {QStringLiteral("s.INSM_CUST_Code"),
            customerColumn(QStringLiteral("trim(coalesce(c.CUST_Name, '')) || ' ' || trim(coalesce(c.CUST_Family, ''))")),
            QStringLiteral("s.INSM_Row"),
            QStringLiteral("s.INSM_Date"),
            QStringLiteral("s.INSM_Total_Price"),
            QStringLiteral("s.INSM_Num"),
            QStringLiteral("s.INSM_Fee"),
            QStringLiteral("s.INSM_Year"),
            QStringLiteral("s.INSM_Month"),
            QStringLiteral("s.INSM_Day"),
            QStringLiteral("s.INSM_TDate"),
            QStringLiteral("s.INSM_Delay_Day"),
            QStringLiteral("s.INSM_Delay_Fee"),
            PaymentLedger::installmentLeftSql(dialect),
            QStringLiteral("s.INSM_Status"),
            QStringLiteral("s.INSM_Pay_Date"),
            QStringLiteral("s.INSM_Pay_Time"),
            QStringLiteral("s.INSM_Tracking_Code"),
            QStringLiteral("s.INSM_Pay_Mode"),
            QStringLiteral("s.INSM_Pay_Description"),
            QStringLiteral("s.INSM_INVL_No")};
}
} // namespace

QDate ArrearsListStore::asOf(const ArrearsFilter &filter)
{
    // UpToToday sets dueTo to today; CurrentMonth and AllArrears leave it empty, so it does not
    // parse and the fees are counted to the current date.
    const QDate end = JalaliDate::fromText(filter.dueTo.trimmed());
    return end.isValid() ? end : QDate::currentDate();
}

KeysetList ArrearsListStore::keyset(const ArrearsFilter &filter, const CollectionRules &rules, const SqlDialect &dialect)
{
    KeysetList list;
    // Pages are sorted by INSM_ID with rowid as the key column of the keyset.
    list.base = QStringLiteral("Installments s");
    list.sortColumn = QStringLiteral("s.INSM_ID");
    list.keyColumn = QStringLiteral("s.rowid");
    list.filter = filter.condition(dialect);
    list.filterValues = filter.values();
    // A filter with a problem still yields a list, but one that matches nothing; the values are
    // cleared because "1 = 0" has no "?" to bind.
    if (!filter.problem().isEmpty()) {
        list.filter = QStringLiteral("1 = 0");
        list.filterValues.clear();
    }
    list.columns = fieldColumns(dialect);
    const QDate day = asOf(filter);
    // rules and day are captured by value, so the list keeps working after the caller's rules are
    // gone.
    list.rowTexts = [rules, day](const SqliteStatement &q, int first) { return rowTexts(q, first, rules, day); };
    return list;
}

QList<KeyedTableModel::Column> ArrearsListStore::listColumns()
{
    // Headers in Field order, FieldCount of them; the line-number column is added separately.
    static const char *const headers[FieldCount] = {
        "کدملی مشتری", "نام مشتری",   "شماره قسط",   "تاریخ صدور",  "مبلغ کل اقساط", "تعداد اقساط",
        "مبلغ قسط",    "سال قسط",     "ماه قسط",     "روز قسط",     "تاریخ قسط",     "روز دیرکرد",
        "دیرکرد",      "مانده قسط",   "وضعیت پرداخت",
        "تاریخ پرداخت", "ساعت پرداخت", "کدرهگیری",    "نحوه پرداخت", "شرح پرداخت",    "شماره فاکتور",
    };
    const QList<int> widths = columnWidths();
    QList<KeyedTableModel::Column> columns;
    columns.append({QStringLiteral("ردیف اقساط"), KeyedTableModel::RowNumberField, false});
    for (int f = 0; f < FieldCount; ++f)
        columns.append({QString::fromUtf8(headers[f]), f, widths.at(f + 1) == 0});
    return columns;
}

QList<int> ArrearsListStore::columnWidths()
{
    // 22 widths: the line-number column, then the 21 fields; grid columns 8 to 10 (Year, Month,
    // Day) and 16 to 20 (PayDate to Description) are hidden.
    return {70, 90, 120, 70, 90, 100, 70, 100, 0, 0, 0, 90, 70, 90, 100, 100, 0, 0, 0, 0, 0, 90};
}

KeyedTableModel::Source ArrearsListStore::listSource(const ArrearsFilter &filter, const CollectionRules &rules,
                                                     const SqlDialect &dialect)
{
    KeyedTableModel::Source source;
    source.list = keyset(filter, rules, dialect);
    // The search closure gets its own copy of the keyset, so it runs against the same filter the
    // grid opened with.
    const KeysetList list = source.list;
    source.search = [list, dialect](const QSqlDatabase &db, const QString &text, bool matchCase, const QList<int> &fields) {
        // Codes are searched in their shown form, so typed text matches the code as the grid
        // displays it.
        const QString shownCode = ListSql::shownCode(QStringLiteral("s.INSM_CUST_Code"), dialect);
        QStringList names;
        // Only the code, name, schedule date, due date, status and invoice number can be searched;
        // other chosen fields add nothing to the clause.
        for (int f : fields) {
            switch (f) {
            case CustomerCode: names << shownCode; break;
            // The name reuses the customerColumn subquery already in the list's columns (index
            // CustomerName, as the enum orders them).
            case CustomerName: names << list.columns.at(CustomerName); break;
            case ScheduleDate: names << QStringLiteral("s.INSM_Date"); break;
            case DueDate: names << QStringLiteral("s.INSM_TDate"); break;
            case Status: names << QStringLiteral("s.INSM_Status"); break;
            case InvoiceNo: names << QStringLiteral("s.INSM_INVL_No"); break;
            default: break;
            }
        }
        QVariantList values;
        const QString where = ListSql::containsClause(names, text, matchCase, values, dialect);
        return list.matching(db, where, values);
    };
    return source;
}

KeyedTableModel *ArrearsListStore::openList(const ArrearsFilter &filter, QObject *parent) const
{
    // Collection rules and dialect are read from the connection on each call, so a reopened list
    // picks up changed rules.
    const KeyedTableModel::Source source = listSource(filter, CollectionRules::load(m_db), SqlDialect::of(m_db));
    auto *model = new KeyedTableModel(listColumns(), source, m_db, parent);
    model->reload();
    return model;
}

qint64 ArrearsListStore::total(const ArrearsFilter &filter) const
{
    // A filter with a problem sums to 0, matching the empty list keyset() gives it.
    if (!filter.problem().isEmpty())
        return 0;
    // Summed per customer first, so that whether the customer is stored is asked once per
    // customer rather than once per row. Whole rials; a stored fraction (an old file) is rounded
    // as the list shows it: the quick sum then is no whole number, and the exact one is read.
    const SqlDialect dialect = SqlDialect::of(m_db);
    // When the quick sum comes back as an integer it is returned at once; a stored fraction makes
    // it a double, and the second pass reads the exact sum.
    for (const bool quick : {true, false}) {
        SqliteStatement q(m_db, totalStatement(filter, dialect, quick), SqliteStatement::Reuse::Kept);
        q.bind(totalValues(filter, dialect));
        // With no matching rows SUM gives NULL, which counts as 0.
        if (!q.next() || q.isNull(0))
            return 0;
        const QVariant sum = q.value(0);
        if (!quick || sum.typeId() != QMetaType::Double)
            return q.integer(0);
    }
    return 0;
}

QString ArrearsListStore::totalStatement(const ArrearsFilter &filter, const SqlDialect &dialect, bool quick)
{
    const QString left = quick ? PaymentLedger::installmentLeftQuickSql(dialect) : PaymentLedger::installmentLeftSql(dialect);
    const QString rest = filter.restCondition(dialect);
    // The server hashes the stored customers once and sums the rows not paid (its index of them)
    // in one pass: grouping by customer first would make it sort them all.
    if (dialect.isServer())
        return QStringLiteral("SELECT ") + dialect.wholeNumber(QStringLiteral("SUM(") + left + QLatin1Char(')')) +
               QStringLiteral(" FROM Installments s WHERE ") + DatabaseSchema::notPaidCondition(QStringLiteral("s")) + rest +
               QStringLiteral(" AND EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = ? AND c.CUST_Code = s.INSM_CUST_Code)");
    // On SQLite the program's unpaid rows are summed per customer from IX_Installments_Arrears
    // alone (every column read is in it, in customer order within the status: no sort for the
    // grouping); the few rows older files left with another status, or none, are added row by row
    // from ranges of the same index.
    return QStringLiteral("SELECT SUM(t.fee) FROM (SELECT s.INSM_CUST_Code AS code, SUM(") + left +
           QStringLiteral(") AS fee FROM Installments s WHERE ") + ArrearsFilter::ownUnpaidSql() + rest +
           QStringLiteral(" GROUP BY s.INSM_CUST_Code UNION ALL SELECT s.INSM_CUST_Code, ") + left +
           QStringLiteral(" FROM Installments s WHERE ") + ArrearsFilter::otherUnpaidSql() + rest +
           QStringLiteral(") t WHERE EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = ? AND c.CUST_Code = t.code)");
}

QVariantList ArrearsListStore::totalValues(const ArrearsFilter &filter, const SqlDialect &dialect)
{
    if (dialect.isServer())
        return filter.restValues() << QStringLiteral("CUSTOMER");
    // Values follow the "?" in statement order, the filter's values twice because its conditions
    // appear in both halves, e.g. with a customer code and dueTo: unpaid, code, dueTo, paid, paid,
    // unpaid, unpaid, code, dueTo, "CUSTOMER", ten in all.
    return ArrearsFilter::ownUnpaidValues() + filter.restValues() + ArrearsFilter::otherUnpaidValues() +
           filter.restValues() + QVariantList{QStringLiteral("CUSTOMER")};
}

qint64 ArrearsListStore::rowCount(const ArrearsFilter &filter) const
{
    // Counting renders no texts, so default rules are enough.
    return keyset(filter, {}, SqlDialect::of(m_db)).count(m_db);
}

QString ArrearsListStore::totalText(qint64 total) { return InvoiceListStore::amountText(total); }

QString ArrearsListStore::totalWords(qint64 total)
{
    const bool negative = total < 0;
    // NumberToWords gets the absolute value; the sign is added back in words.
    const QString words = NumberToWords(QString::number(negative ? -total : total)).trimmed();
    // The invalid-number message is returned bare, without a sign or the currency word.
    if (words == NumberToWordsInvalidMessage())
        return words;
    return (negative ? QStringLiteral("منفی ") : QString()) + words + QStringLiteral(" ریال");
}

void ArrearsListStore::forEachRow(const ArrearsFilter &filter, int blockSize,
                                  const std::function<void(const QList<ListRow> &rows)> &take,
                                  const std::function<bool()> &stop) const
{
    const KeysetList list = keyset(filter, CollectionRules::load(m_db), SqlDialect::of(m_db));
    QList<ListRow> rows = list.fromStart(m_db, 0, blockSize);
    while (!rows.isEmpty()) {
        take(rows);
        // A block shorter than blockSize is the last, so no empty read follows; stop is asked only
        // after a full block has been handed over.
        if (rows.size() < blockSize || (stop && stop()))
            break;
        // The next block starts after the last row's keyset position.
        rows = list.after(m_db, rows.last().position, false, blockSize);
    }
}

QVariantMap ArrearsListStore::pageData(const ArrearsFilter &filter, const QString &periodCaption) const
{
    // The printed list adds every phone of the customer to the grid's fields.
    KeysetList list = keyset(filter, CollectionRules::load(m_db), SqlDialect::of(m_db));
    // The phones become the extra column at index FieldCount, after every field; the wrapped
    // rowTexts appends its text there.
    list.columns << customerColumn(kPhones);
    const auto gridTexts = list.rowTexts;
    list.rowTexts = [gridTexts](const SqliteStatement &q, int first) {
        QStringList t = gridTexts(q, first);
        QStringList phones;
        for (const QString &p : q.text(first + FieldCount).split(QLatin1Char('/')))
            if (!p.trimmed().isEmpty())
                phones << p.trimmed();
        t << phones.join(QLatin1Char('/'));
        return t;
    };
    QVariantList rows;
    // Read in blocks of 500; Line counts across blocks through rows.size().
    QList<ListRow> block = list.fromStart(m_db, 0, 500);
    while (!block.isEmpty()) {
        for (const ListRow &r : block) {
            const QStringList &t = r.texts;
            QVariantMap m;
            m.insert(QStringLiteral("Line"), QString::number(rows.size() + 1));
            m.insert(QStringLiteral("INSM_CUST_Code"), t.at(CustomerCode));
            m.insert(QStringLiteral("CUST_Name"), t.at(CustomerName));
            m.insert(QStringLiteral("Phones"), t.at(FieldCount));
            m.insert(QStringLiteral("INSM_TDate"), t.at(DueDate));
            m.insert(QStringLiteral("INSM_Fee"), t.at(Fee));
            m.insert(QStringLiteral("DaysLate"), t.at(DaysLate));
            m.insert(QStringLiteral("DelayDue"), t.at(DelayDue));
            m.insert(QStringLiteral("Left"), t.at(Left));
            m.insert(QStringLiteral("INSM_Row"), t.at(RowText));
            m.insert(QStringLiteral("INSM_Num"), t.at(Count));
            m.insert(QStringLiteral("INSM_Total_Price"), t.at(TotalPrice));
            m.insert(QStringLiteral("INSM_Date"), t.at(ScheduleDate));
            m.insert(QStringLiteral("INSM_INVL_No"), t.at(InvoiceNo));
            rows.append(m);
        }
        if (block.size() < 500)
            break;
        block = list.after(m_db, block.last().position, false, 500);
    }
    // The total comes from its own aggregate statement, not from the texts read; with no rows the
    // total and its words are left blank.
    const qint64 sum = total(filter);
    QVariantMap page;
    page.insert(QStringLiteral("title"), QStringLiteral("لیست معوقات"));
    page.insert(QStringLiteral("period"), periodCaption);
    page.insert(QStringLiteral("rows"), rows);
    page.insert(QStringLiteral("total"), rows.isEmpty() ? QString() : totalText(sum));
    page.insert(QStringLiteral("totalWords"), rows.isEmpty() ? QString() : totalWords(sum));
    return page;
}
