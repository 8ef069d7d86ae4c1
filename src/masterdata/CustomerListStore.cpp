/*
 * Serves the list of Customers rows whose CUST_Type is CUSTOMER. Stored columns come through a
 * keyset, and CustomerBalance adds computed balance columns for the current date. Row texts are
 * read from a SqliteStatement, and codes get back the leading zeros the number column drops.
 * Search and nearest are handed to CustomerSearchIndex. lastMatching, invoiceState and hasSettings
 * are point lookups on the same connection; the first two skip text codes on a server engine,
 * whose code column holds only numbers. openList builds the model with fixed Persian headers and
 * loads it at once.
 */
#include "CustomerListStore.h"
#include "CustomerSearchIndex.h"
#include "CustomerStore.h"
#include "data/Sql.h"
#include "data/SqliteStatement.h"
#include "sales/CustomerBalance.h"
#include "sales/InvoiceListStore.h"

#include <QDate>

#include <algorithm>

namespace {
const QString kCustomer = QStringLiteral("CUSTOMER");

// A customer code as the value to compare with: the number when it is one, else the text.
QVariant codeValue(const QString &code)
{
    // For example, " 0012 " becomes the number 12, while "A12" stays the text "A12".
    const QString t = code.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(t);
}
// CustomerStore::codeText of a code read as text, without its pattern match for the plain
// digits every stored code is: this runs for every row the list reads.
QString shownCode(const QString &t)
{
    // A text of ten characters or more is returned as it stands.
    if (t.size() >= 10)
        return t;
    // For example, "12345" becomes "0000012345"; anything that is not all digits falls back to
    // CustomerStore::codeText.
    if (!t.isEmpty() && std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return t.rightJustified(10, QLatin1Char('0'));
    return CustomerStore::codeText(t);
}
} // namespace

const QStringList &CustomerListStore::fields()
{
    // Index order is the Field order that listColumns and search rely on. Entries up to
    // StoredFieldCount are Customers columns, and the remaining ones are balance columns that
    // engineColumns computes in SQL.
    static const QStringList f = {
        QStringLiteral("CUST_Code"),         QStringLiteral("CUST_Sex"),          QStringLiteral("CUST_Name"),
        QStringLiteral("CUST_Family"),       QStringLiteral("CUST_Father"),       QStringLiteral("CUST_Birthday"),
        QStringLiteral("CUST_BirthCity"),    QStringLiteral("CUST_ID"),           QStringLiteral("CUST_Tel1"),
        QStringLiteral("CUST_Tel2"),         QStringLiteral("CUST_Tel3"),         QStringLiteral("CUST_Mobile1"),
        QStringLiteral("CUST_Mobile2"),      QStringLiteral("CUST_Mobile3"),      QStringLiteral("CUST_Home_Post"),
        QStringLiteral("CUST_Home_Address"), QStringLiteral("CUST_Work_Name"),    QStringLiteral("CUST_Work_Tel"),
        QStringLiteral("CUST_Work_Fax"),     QStringLiteral("CUST_Work_Post"),    QStringLiteral("CUST_Work_Address"),
        QStringLiteral("CUST_Work_Salary"),  QStringLiteral("CUST_Work_Time"),    QStringLiteral("CUST_Work"),
        QStringLiteral("CUST_Type"),         QStringLiteral("CUST_CUST_Sponser_Code"), QStringLiteral("Balance_Left"),
        QStringLiteral("Balance_Late"),
    };
    return f;
}

KeysetList CustomerListStore::keyset()
{
    KeysetList list;
    list.base = QStringLiteral("Customers");
    list.sortColumn = QStringLiteral("CUST_Code");
    list.keyColumn = QStringLiteral("rowid");
    // The type is bound as a parameter from filterValues rather than written into the SQL text.
    list.filter = QStringLiteral("CUST_Type = ?");
    list.filterValues = {kCustomer};
    list.columns = fields().mid(0, StoredFieldCount);
    // The balance SQL is built per engine and correlated on Customers.CUST_Code; its parameters
    // come from columnValues.
    list.engineColumns = [](const SqlDialect &dialect) {
        return CustomerBalance::listSql(QStringLiteral("Customers.CUST_Code"), dialect);
    };
    // Today's date is read on each call of columnValues, not once when the keyset is built.
    list.columnValues = [] { return CustomerBalance::listValues(QDate::currentDate()); };
    list.rowTexts = [](const SqliteStatement &row, int first) {
        const int n = int(fields().size());
        QStringList texts;
        texts.reserve(n);
        for (int f = 0; f < StoredFieldCount; ++f)
            texts << row.text(first + f);
        // National codes as users read them, with the leading zeros the number column drops.
        texts[0] = shownCode(texts[0]);
        // The last stored column is the sponsor code, which is padded only when present.
        const int sponsor = StoredFieldCount - 1;
        if (!texts[sponsor].isEmpty())
            texts[sponsor] = shownCode(texts[sponsor]);
        for (int f = StoredFieldCount; f < n; ++f)
            texts << InvoiceListStore::amountText(row.integer(first + f));
        return texts;
    };
    return list;
}

KeyedTableModel::Source CustomerListStore::listSource()
{
    KeyedTableModel::Source source;
    source.list = keyset();
    source.search = &CustomerListStore::search;
    source.nearest = &CustomerSearchIndex::nearest;
    return source;
}

QList<ListPosition> CustomerListStore::search(const QSqlDatabase &db, const QString &text, bool matchCase,
                                              const QList<int> &fieldIndexes)
{
    return CustomerSearchIndex::search(db, text, matchCase, fieldIndexes);
}

std::optional<ListPosition> CustomerListStore::lastMatching(const QString &codeOrName) const
{
    // A blank input matches no one, and no query runs.
    const QString t = codeOrName.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // One look-up per column, each through that column's index; joined by OR, SQLite may walk
    // every customer instead.
    const KeysetList list = keyset();
    std::optional<ListPosition> last;
    // The code is bound as a number when it parses, while the name columns are always bound as
    // text.
    const QList<QPair<QString, QVariant>> lookups = {
        {QStringLiteral("CUST_Code = ?"), codeValue(t)}, {QStringLiteral("CUST_Name = ?"), t}, {QStringLiteral("CUST_Family = ?"), t}};
    const bool server = SqlDialect::of(m_db).isServer();
    for (const auto &[condition, value] : lookups) {
        // A server's number column holds no text: a code that is not a number is nobody's there.
        if (server && value.typeId() == QMetaType::QString && condition.startsWith(QLatin1String("CUST_Code")))
            continue;
        // Each lookup yields its column's last match, and the position that KeysetList::compare
        // orders latest among them is kept.
        for (const ListPosition &p : list.matching(m_db, condition, {value}, true))
            if (!last || KeysetList::compare(*last, p) < 0)
                last = p;
    }
    return last;
}

KeyedTableModel *CustomerListStore::createListModel(const QList<KeyedTableModel::Column> &columns, QObject *parent) const
{
    return new KeyedTableModel(columns, listSource(), m_db, parent);
}

KeyedTableModel *CustomerListStore::openList(QObject *parent) const
{
    KeyedTableModel *model = createListModel(listColumns(), parent);
    // reload runs here, so the caller receives a model that already holds rows.
    model->reload();
    return model;
}

QList<KeyedTableModel::Column> CustomerListStore::listColumns()
{
    // There is one header for each fields() entry, in the same order; f serves as both the header
    // index and the column's field.
    static const char *const headers[] = {
        "کدملی مشتری", "جنسیت",        "نام",           "نام خانوادگی", "نام پدر",       "تاریخ تولد",   "محل صدور",
        "شماره شناسنامه", "تلفن ثابت 1", "تلفن ثابت 2",  "تلفن ثابت 3",  "تلفن همراه 1",  "تلفن همراه 2", "تلفن همراه 3",
        "کدپستی سکونت", "آدرس سکونت",  "نام محل کار",   "تلفن محل کار", "دورنگار",       "کدپستی محل کار",
        "آدرس محل کار", "درآمد ماهیانه", "مدت اشتغال",   "شغل",          "نوع",           "کدملی مشتری ضامن",
        "مانده",        "معوق",
    };
    // Kept for lookups, not shown and not searched.
    static const QList<int> hidden = {5, 6, 14, 19, 21, 22, 23, 24, 25};
    QList<KeyedTableModel::Column> columns;
    for (int f = 0; f < int(std::size(headers)); ++f)
        columns.append({QString::fromUtf8(headers[f]), f, hidden.contains(f), f >= StoredFieldCount});
    return columns;
}

CustomerListStore::InvoiceState CustomerListStore::invoiceState(const QString &code) const
{
    const QVariant customer = codeValue(code);
    // A code that is not a number cannot be stored in a server's number column, so it is answered
    // without a query.
    if (customer.typeId() == QMetaType::QString && SqlDialect::of(m_db).isServer())
        return InvoiceState::None; // a server's number column holds no text
    // ORDER BY rowid LIMIT 1 looks only at the customer's first stored invoice.
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT INVL_Installmented FROM InvoiceList WHERE INVL_CUST_Code = ? "
                                          "ORDER BY rowid LIMIT 1"),
                           {customer});
    if (!q.next())
        return InvoiceState::None;
    // The text is trimmed and compared without regard to case, so "true" or " TRUE " means
    // installmented, and any other text, including an empty one, means issued.
    return Sql::text(q.value(0)).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
               ? InvoiceState::Installmented
               : InvoiceState::Issued;
}

bool CustomerListStore::hasSettings() const
{
    // True when Settings holds at least one row.
    return Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM Settings LIMIT 1")).isValid();
}
