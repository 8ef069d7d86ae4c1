#include "CustomerListStore.h"
#include "CustomerStore.h"
#include "ListSql.h"
#include "data/Sql.h"

namespace {
const QString kCustomer = QStringLiteral("CUSTOMER");

// A customer code as the value to compare with: the number when it is one, else the text.
QVariant codeValue(const QString &code)
{
    const QString t = code.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(t);
}
} // namespace

const QStringList &CustomerListStore::fields()
{
    static const QStringList f = {
        QStringLiteral("CUST_Code"),         QStringLiteral("CUST_Sex"),          QStringLiteral("CUST_Name"),
        QStringLiteral("CUST_Family"),       QStringLiteral("CUST_Father"),       QStringLiteral("CUST_Birthday"),
        QStringLiteral("CUST_BirthCity"),    QStringLiteral("CUST_ID"),           QStringLiteral("CUST_Tel1"),
        QStringLiteral("CUST_Tel2"),         QStringLiteral("CUST_Tel3"),         QStringLiteral("CUST_Mobile1"),
        QStringLiteral("CUST_Mobile2"),      QStringLiteral("CUST_Mobile3"),      QStringLiteral("CUST_Home_Post"),
        QStringLiteral("CUST_Home_Address"), QStringLiteral("CUST_Work_Name"),    QStringLiteral("CUST_Work_Tel"),
        QStringLiteral("CUST_Work_Fax"),     QStringLiteral("CUST_Work_Post"),    QStringLiteral("CUST_Work_Address"),
        QStringLiteral("CUST_Work_Salary"),  QStringLiteral("CUST_Work_Time"),    QStringLiteral("CUST_Work"),
        QStringLiteral("CUST_Type"),         QStringLiteral("CUST_CUST_Sponser_Code"),
    };
    return f;
}

QList<qint64> CustomerListStore::listKeys() const
{
    QSqlQuery q = Sql::run(m_db, QStringLiteral("SELECT rowid FROM Customers WHERE CUST_Type = ? ORDER BY CUST_Code, rowid"),
                           {kCustomer});
    return ListSql::keys(q);
}

QHash<qint64, QStringList> CustomerListStore::listRows(const QList<qint64> &keys) const
{
    QHash<qint64, QStringList> rows;
    if (keys.isEmpty())
        return rows;
    const QString select = QStringLiteral("SELECT rowid, ") + fields().join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM Customers WHERE rowid IN (%1)");
    QSqlQuery q = ListSql::runForKeys(m_db, select, keys);
    const int n = int(fields().size());
    while (q.next()) {
        QStringList texts;
        texts.reserve(n);
        for (int f = 0; f < n; ++f)
            texts << Sql::text(q.value(1 + f));
        // National codes as users read them, with the leading zeros the number column drops.
        texts[0] = CustomerStore::codeText(q.value(1));
        if (!texts[n - 1].isEmpty())
            texts[n - 1] = CustomerStore::codeText(q.value(n));
        rows.insert(q.value(0).toLongLong(), texts);
    }
    return rows;
}

QList<qint64> CustomerListStore::search(const QString &text, bool matchCase, const QList<int> &fieldIndexes) const
{
    // The code is searched as the list shows it, with the leading zeros the number column drops.
    static const QString shownCode = QStringLiteral(
        "(CASE WHEN typeof(CUST_Code) = 'integer' AND length(CUST_Code) < 10 "
        "THEN substr('0000000000' || CUST_Code, -10) ELSE CUST_Code END)");
    QStringList names;
    for (int f : fieldIndexes)
        if (f >= 0 && f < fields().size())
            names << (f == 0 ? shownCode : fields().at(f));
    QVariantList values{kCustomer};
    const QString where = ListSql::containsClause(names, text, matchCase, values);
    QSqlQuery q = ListSql::run(m_db, QStringLiteral("SELECT rowid FROM Customers WHERE CUST_Type = ? AND %1").arg(where), values);
    return ListSql::keys(q);
}

QList<qint64> CustomerListStore::keysMatching(const QString &codeOrName) const
{
    const QString t = codeOrName.trimmed();
    if (t.isEmpty())
        return {};
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT rowid FROM Customers WHERE CUST_Type = ? AND "
                                          "(CUST_Code = ? OR CUST_Name = ? OR CUST_Family = ?) ORDER BY CUST_Code, rowid"),
                           {kCustomer, codeValue(t), t, t});
    return ListSql::keys(q);
}

KeyedTableModel *CustomerListStore::createListModel(const QList<KeyedTableModel::Column> &columns, QObject *parent) const
{
    const CustomerListStore store(m_db);
    KeyedTableModel::Source source;
    source.keys = [store] { return store.listKeys(); };
    source.rows = [store](const QList<qint64> &keys) { return store.listRows(keys); };
    source.search = [store](const QString &t, bool cs, const QList<int> &f) { return store.search(t, cs, f); };
    return new KeyedTableModel(columns, source, parent);
}

CustomerListStore::InvoiceState CustomerListStore::invoiceState(const QString &code) const
{
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT INVL_Installmented FROM InvoiceList WHERE INVL_CUST_Code = ? "
                                          "ORDER BY rowid LIMIT 1"),
                           {codeValue(code)});
    if (!q.next())
        return InvoiceState::None;
    return Sql::text(q.value(0)).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
               ? InvoiceState::Installmented
               : InvoiceState::Issued;
}

bool CustomerListStore::hasSettings() const
{
    return Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM Settings LIMIT 1")).isValid();
}
