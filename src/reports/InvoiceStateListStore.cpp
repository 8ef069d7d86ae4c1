/*
 * Builds, for three lists of invoices by installment state, the keyset-paged query, the grid's
 * columns and widths, the find bar's search and the printed page's data. keyset assembles the
 * query from a base table, the state's filter from stateFilter, thirteen column expressions and a
 * rowTexts converter that turns each result row into display texts; the column expressions must
 * stay in Field order because rowTexts and pageData index them by field. listSource adds the
 * search to that keyset, openList builds a KeyedTableModel from it, and pageData reads every row
 * in blocks of 500 for printing. pageTitle and page pick each state's title and page name.
 */
#include "InvoiceStateListStore.h"
#include "data/Sql.h"
#include "data/SqliteStatement.h"
#include "masterdata/CustomerStore.h"
#include "lists/ListSql.h"
#include "sales/InstallmentPayment.h"
#include "sales/PaymentLedger.h"
#include "sales/InvoiceListStore.h"

namespace {
// The name is the trimmed first name and family joined by one space, taken from the first customer
// row of type CUSTOMER with the invoice's customer code.
const QString kName = QStringLiteral(
    "(SELECT trim(coalesce(c.CUST_Name, '')) || ' ' || trim(coalesce(c.CUST_Family, '')) FROM Customers c "
    "WHERE c.CUST_Type = 'CUSTOMER' AND c.CUST_Code = i.INVL_CUST_Code LIMIT 1)");
// A row counts as paid only with the paid status; anything else is still owed.
const QString kUnpaidRow = QStringLiteral("coalesce(s.INSM_Status, '') <> '%1'");

// Because of the coalesce, a row with a NULL status also counts as unpaid.
QString unpaidRow() { return kUnpaidRow.arg(InstallmentPayment::paidStatus()); }

// Every state requires a customer of type CUSTOMER. In progress: flagged 'TRUE' with at least one
// unpaid schedule row. Closed: flagged 'TRUE', with rows, none of them unpaid. Not installmented:
// any flag other than 'TRUE', NULL included. An invoice flagged 'TRUE' with no schedule rows
// passes none of the three filters.
QString stateFilter(InvoiceStateListStore::State state)
{
    const QString customer = QStringLiteral(
        "EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = 'CUSTOMER' AND c.CUST_Code = i.INVL_CUST_Code)");
    const QString anyRow = QStringLiteral("SELECT 1 FROM Installments s WHERE s.INSM_INVL_No = i.INVL_No");
    // NotInstallmented breaks out to the final return, so the function returns on every path.
    switch (state) {
    case InvoiceStateListStore::InProgress:
        return customer + QStringLiteral(" AND i.INVL_Installmented = 'TRUE' AND EXISTS (") + anyRow +
               QStringLiteral(" AND ") + unpaidRow() + QLatin1Char(')');
    case InvoiceStateListStore::Closed:
        return customer + QStringLiteral(" AND i.INVL_Installmented = 'TRUE' AND EXISTS (") + anyRow +
               QStringLiteral(") AND NOT EXISTS (") + anyRow + QStringLiteral(" AND ") + unpaidRow() + QLatin1Char(')');
    case InvoiceStateListStore::NotInstallmented:
        break;
    }
    return customer + QStringLiteral(" AND coalesce(i.INVL_Installmented, '') <> 'TRUE'");
}
} // namespace

// Rows are ordered by invoice number, with rowid as the key that orders equal numbers. The unpaid
// count skips rows numbered 0 or below (INSM_Row > 0), while the unpaid sum below takes every
// unpaid row; other states select NULL for both.
KeysetList InvoiceStateListStore::keyset(State state, const SqlDialect &dialect)
{
    KeysetList list;
    list.base = QStringLiteral("InvoiceList i");
    list.sortColumn = QStringLiteral("i.INVL_No");
    list.keyColumn = QStringLiteral("i.rowid");
    list.filter = stateFilter(state);
    // The unpaid figures are summed only where the list shows them.
    const QString unpaidCount =
        state == InProgress ? QStringLiteral("(SELECT COUNT(*) FROM Installments s WHERE s.INSM_INVL_No = i.INVL_No "
                                             "AND s.INSM_Row > 0 AND ") + unpaidRow() + QLatin1Char(')')
                            : QStringLiteral("NULL");
    // The sum of what is left on each unpaid row is passed through the dialect's wholeNumber
    // before it is shown.
    const QString unpaidSum =
        // What is left of the unpaid rows: a part already paid is not owed again.
        state == InProgress ? QStringLiteral("(SELECT ") +
                                  dialect.wholeNumber(QStringLiteral("SUM(") + PaymentLedger::installmentLeftSql(dialect) +
                                                      QLatin1Char(')')) +
                                  QStringLiteral(" FROM Installments s WHERE s.INSM_INVL_No = i.INVL_No AND ") +
                                  unpaidRow() + QLatin1Char(')')
                            : QStringLiteral("NULL");
    // Thirteen expressions, one for each Field from Number to Installmented, so the position of a
    // column equals its Field value.
    list.columns = {QStringLiteral("i.INVL_No"),        QStringLiteral("i.INVL_Date"),      QStringLiteral("i.INVL_CUST_Code"),
                    kName,                              QStringLiteral("i.INVL_Total_Price"), QStringLiteral("i.INVL_Pay_Fee"),
                    QStringLiteral("i.INVL_Remaining"), QStringLiteral("i.INVL_INSM_Num"),  unpaidCount,
                    unpaidSum,                          QStringLiteral("i.INVL_INSM_Fee"),  QStringLiteral("i.INVL_Pay_Day"),
                    QStringLiteral("i.INVL_Installmented")};
    // first is the statement column where this list's fields begin; each field is converted by its
    // kind: customer codes through codeText, the five amounts through amountText, the flag through
    // Sql::flag, and the rest as trimmed text.
    list.rowTexts = [](const SqliteStatement &q, int first) {
        QStringList t;
        t.reserve(FieldCount);
        for (int f = 0; f < FieldCount; ++f) {
            const QVariant v = q.value(first + f);
            switch (f) {
            case CustomerCode:
                t << CustomerStore::codeText(v);
                break;
            case Total:
            case Prepayment:
            case Remaining:
            case UnpaidSum:
            case InstallmentFee:
                t << InvoiceListStore::amountText(v);
                break;
            case Installmented:
                t << Sql::flag(Sql::isTrue(v));
                break;
            default:
                t << Sql::text(v).trimmed();
            }
        }
        return t;
    };
    return list;
}

// A column's field number, not its position, tells the model which text to show. All three states
// share the first six columns; UnpaidCount is hidden in the in-progress list and Installmented in
// the not-installmented one.
QList<KeyedTableModel::Column> InvoiceStateListStore::listColumns(State state)
{
    auto col = [](const char *header, Field f, bool hidden = false) {
        return KeyedTableModel::Column{QString::fromUtf8(header), int(f), hidden};
    };
    QList<KeyedTableModel::Column> columns = {col("شماره فاکتور", Number), col("تاریخ فاکتور", Date),
                                              col("کدملی مشتری", CustomerCode), col("نام مشتری", CustomerName),
                                              col("مبلغ کل فاکتور", Total), col("پیش پرداخت", Prepayment)};
    switch (state) {
    case InProgress:
        columns << col("تعداد کل اقساط", InstallmentCount) << col("تعداد اقساط مانده", UnpaidCount, true)
                << col("مانده کل اقساط", UnpaidSum) << col("مبلغ هر قسط", InstallmentFee)
                << col("روز پرداخت هر ماه", PayDay);
        break;
    case NotInstallmented:
        columns << col("مانده کل اقساط", Remaining) << col("تعداد اقساط", InstallmentCount)
                << col("مبلغ هر قسط", InstallmentFee) << col("روز پرداخت هر ماه", PayDay)
                << col("تقسیط شد", Installmented, true);
        break;
    case Closed:
        columns << col("مانده پرداخت شده", Remaining) << col("تعداد اقساط", InstallmentCount)
                << col("مبلغ هر قسط", InstallmentFee);
        break;
    }
    return columns;
}

// Each list of widths follows listColumns for the same state item by item: 11, 11 and 9 entries.
// The zero hides column 7 (UnpaidCount) in progress and column 10 (Installmented) when not
// installmented.
QList<int> InvoiceStateListStore::columnWidths(State state)
{
    switch (state) {
    case InProgress:
        return {80, 80, 100, 120, 90, 90, 90, 0, 90, 90, 90};
    case NotInstallmented:
        return {80, 80, 100, 120, 90, 90, 90, 90, 90, 90, 0};
    case Closed:
        break;
    }
    return {80, 80, 100, 120, 90, 90, 90, 90, 90};
}

KeyedTableModel::Source InvoiceStateListStore::listSource(State state, const SqlDialect &dialect)
{
    KeyedTableModel::Source source;
    source.list = keyset(state, dialect);
    const KeysetList list = source.list;
    // The keyset and the dialect are captured by value, so the search works after listSource
    // returns. Only number, date, customer code and name are searchable; other requested fields
    // are ignored, and the customer code is matched in its shown form.
    source.search = [list, dialect](const QSqlDatabase &db, const QString &text, bool matchCase, const QList<int> &fields) {
        const QString shownCode = ListSql::shownCode(QStringLiteral("i.INVL_CUST_Code"), dialect);
        QStringList names;
        for (int f : fields) {
            switch (f) {
            case Number: names << QStringLiteral("i.INVL_No"); break;
            case Date: names << QStringLiteral("i.INVL_Date"); break;
            case CustomerCode: names << shownCode; break;
            case CustomerName: names << kName; break;
            default: break;
            }
        }
        QVariantList values;
        const QString where = ListSql::containsClause(names, text, matchCase, values, dialect);
        return list.matching(db, where, values);
    };
    return source;
}

// The model's first rows are loaded with reload before the model is returned.
KeyedTableModel *InvoiceStateListStore::openList(State state, QObject *parent) const
{
    const KeyedTableModel::Source source = listSource(state, SqlDialect::of(m_db));
    auto *model = new KeyedTableModel(listColumns(state), source, m_db, parent);
    model->reload();
    return model;
}

QString InvoiceStateListStore::pageTitle(State state)
{
    switch (state) {
    case InProgress:
        return QStringLiteral("لیست فاکتورهای در جریان");
    case NotInstallmented:
        return QStringLiteral("لیست فاکتورهای تقسیط نشده");
    case Closed:
        break;
    }
    return QStringLiteral("لیست فاکتورهای بسته شده");
}

QString InvoiceStateListStore::page(State state)
{
    switch (state) {
    case InProgress:
        return QStringLiteral("pgDuringInvoiceList");
    case NotInstallmented:
        return QStringLiteral("pgOpenInvoiceList");
    case Closed:
        break;
    }
    return QStringLiteral("pgFinishedInvoiceList");
}

// keys name the fields in Field order, one per field; the array's size ties it to FieldCount. Rows
// are read 500 at a time, each block starting after the last row read: 1,200 rows come as 500, 500
// and 200, and the short block ends the loop. With exactly 1,000 rows, a third read returns
// nothing and the loop ends.
QVariantMap InvoiceStateListStore::pageData(State state) const
{
    static const char *const keys[FieldCount] = {
        "INVL_No",       "INVL_Date",     "INVL_CUST_Code", "CUST_Name",     "INVL_Total_Price", "INVL_Pay_Fee",  "INVL_Remaining",
        "INVL_INSM_Num", "Mande_QTY",     "INSM_Fee_Sum",   "INVL_INSM_Fee", "INVL_Pay_Day",     "INVL_Installmented",
    };
    const KeysetList list = keyset(state, SqlDialect::of(m_db));
    QVariantList rows;
    QList<ListRow> block = list.fromStart(m_db, 0, 500);
    while (!block.isEmpty()) {
        for (const ListRow &r : block) {
            QVariantMap m;
            // Line numbers run on across blocks from 1, since they come from the count of rows
            // already gathered.
            m.insert(QStringLiteral("Line"), QString::number(rows.size() + 1));
            for (int f = 0; f < FieldCount; ++f)
                m.insert(QString::fromLatin1(keys[f]), r.texts.at(f));
            rows.append(m);
        }
        if (block.size() < 500)
            break;
        block = list.after(m_db, block.last().position, false, 500);
    }
    QVariantMap page;
    page.insert(QStringLiteral("title"), pageTitle(state));
    page.insert(QStringLiteral("rows"), rows);
    return page;
}
