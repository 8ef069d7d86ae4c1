/*
 * Describes the sales screen's invoice list to the keyset list code. keyset() gives the base
 * table, customer filter, sort and key columns, the eleven selected columns and a rowTexts
 * function that turns each SQLite row into display texts in Field order. listSource pairs that
 * keyset with search(), which builds a contains clause over the chosen text fields and asks the
 * keyset for the matching positions. openList builds a KeyedTableModel from these and reads the
 * first block.
 */
#include "InvoiceListStore.h"
#include "data/SqliteStatement.h"
#include "data/Sql.h"
#include "masterdata/CustomerStore.h"
#include "lists/ListSql.h"

#include <QLocale>
#include <cmath>

namespace {
// The customer's name through the index on (CUST_Type, CUST_Code): one row at most per invoice,
// even where the same code is also stored for a guarantor or an acquaintance.
const QString kNameColumn = QStringLiteral(
    "(SELECT coalesce(c.CUST_Name, '') || ' ' || coalesce(c.CUST_Family, '') FROM Customers c "
    "WHERE c.CUST_Type = 'CUSTOMER' AND c.CUST_Code = i.INVL_CUST_Code LIMIT 1)");
} // namespace

namespace {
// Whole rials with the C locale's grouping ("-1,234,567"), digit by digit: the lists write four
// amounts for every row they read.
QString groupedText(qint64 n)
{
    // Unsigned negation also handles the smallest qint64, whose magnitude does not fit qint64.
    quint64 magnitude = n < 0 ? 0 - quint64(n) : quint64(n);
    // Enough room: at most 19 digits, 6 commas and a sign make 26 characters.
    char16_t text[32];
    int at = 32, digits = 0;
    // Filled from the end, and run at least once, so 0 gives "0".
    do {
        // Example: 1234567 writes 7, 6, 5, a comma, then 4, 3, 2, a comma, then 1, giving
        // "1,234,567".
        if (digits > 0 && digits % 3 == 0)
            text[--at] = u',';
        text[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude > 0);
    if (n < 0)
        text[--at] = u'-';
    return QString(reinterpret_cast<const QChar *>(text + at), 32 - at);
}
} // namespace

QString InvoiceListStore::amountText(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int)
        return groupedText(stored.toLongLong());
    if (stored.toString().isEmpty())
        return QString();
    bool ok = false;
    // Text or other types are tried as a whole number first. A double always takes the rounding
    // path, so a stored 1500.6 shows as 1,501.
    qint64 n = stored.toLongLong(&ok);
    if (!ok || stored.typeId() == QMetaType::Double) {
        const double d = stored.toDouble(&ok);
        // Text that is no number, or a value outside the qint64 range, is shown as stored.
        if (!ok || !std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return Sql::text(stored);
        n = std::llround(d);
    }
    return groupedText(n);
}

KeysetList InvoiceListStore::keyset()
{
    KeysetList list;
    // The alias i is the one kNameColumn refers to.
    list.base = QStringLiteral("InvoiceList i");
    list.sortColumn = QStringLiteral("i.INVL_No");
    list.keyColumn = QStringLiteral("i.rowid");
    // Only invoices whose customer code belongs to a CUSTOMER-type row are listed; the type is
    // bound, not written into the text.
    list.filter = QStringLiteral("EXISTS (SELECT 1 FROM Customers c WHERE c.CUST_Type = ? AND c.CUST_Code = i.INVL_CUST_Code)");
    list.filterValues = {QStringLiteral("CUSTOMER")};
    // The order must match the Field enum, since rowTexts reads column first + f for each field.
    list.columns = {QStringLiteral("i.INVL_No"),       QStringLiteral("i.INVL_Date"),      QStringLiteral("i.INVL_CUST_Code"),
                    kNameColumn,                       QStringLiteral("i.INVL_Total_Price"), QStringLiteral("i.INVL_Pay_Fee"),
                    QStringLiteral("i.INVL_Remaining"), QStringLiteral("i.INVL_INSM_Num"),  QStringLiteral("i.INVL_INSM_Fee"),
                    QStringLiteral("i.INVL_Pay_Day"),  QStringLiteral("i.INVL_Installmented")};
    // Read straight from SQLite's row: no column is converted before it is asked for.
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
            case InstallmentFee:
                t << amountText(v);
                break;
            case Installmented:
                // Any stored form of the flag is shown as Sql::flag's text.
                t << Sql::flag(Sql::isTrue(v));
                break;
            default:
                // Number, date, name, count and pay day are shown as trimmed text.
                t << Sql::text(v).trimmed();
            }
        }
        return t;
    };
    return list;
}

KeyedTableModel::Source InvoiceListStore::listSource()
{
    KeyedTableModel::Source source;
    source.list = keyset();
    source.search = &InvoiceListStore::search;
    return source;
}

QList<KeyedTableModel::Column> InvoiceListStore::listColumns()
{
    // One header per Field, in enum order.
    static const char *const headers[FieldCount] = {
        "شماره فاکتور", "تاریخ فاکتور", "کدملی مشتری", "نام مشتری",         "مبلغ کل فاکتور", "پیش پرداخت",
        "مانده کل اقساط", "تعداد اقساط", "مبلغ هر قسط", "روز پرداخت هر ماه", "تقسیط شد",
    };
    QList<KeyedTableModel::Column> columns;
    for (int f = 0; f < FieldCount; ++f)
        columns.append({QString::fromUtf8(headers[f]), f, f == Installmented});
    return columns;
}

QList<ListPosition> InvoiceListStore::search(const QSqlDatabase &db, const QString &text, bool matchCase,
                                             const QList<int> &fields)
{
    // Number, date, customer code and name are searched; amounts are shown grouped, so a search
    // for their digits would not match what the user sees.
    const SqlDialect dialect = SqlDialect::of(db);
    // The code is searched as the list shows it, so typed digits match what the user sees.
    const QString shownCode = ListSql::shownCode(QStringLiteral("i.INVL_CUST_Code"), dialect);
    QStringList names;
    for (int f : fields) {
        switch (f) {
        case Number: names << QStringLiteral("i.INVL_No"); break;
        case Date: names << QStringLiteral("i.INVL_Date"); break;
        case CustomerCode: names << shownCode; break;
        case CustomerName: names << kNameColumn; break;
        // Amount, count, pay-day and flag fields are skipped even when asked for.
        default: break;
        }
    }
    QVariantList values;
    // containsClause appends the values its clause binds, in the order they appear in it.
    const QString where = ListSql::containsClause(names, text, matchCase, values, dialect);
    return keyset().matching(db, where, values);
}

KeyedTableModel *InvoiceListStore::openList(QObject *parent) const
{
    auto *model = new KeyedTableModel(listColumns(), listSource(), m_db, parent);
    // Reads the first block before the model is handed out.
    model->reload();
    return model;
}
