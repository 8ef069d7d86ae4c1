#include "CustomerStore.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "data/SqlTransaction.h"

CustomerStore::CustomerStore(const QSqlDatabase &db) : m_db(db) {}

void CustomerStore::removeCustomer(const QString &code)
{
    bool ok = false;
    const qlonglong key = code.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    SqlTransaction tx(m_db);
    Sql::run(m_db, QStringLiteral("DELETE FROM Customers WHERE CUST_Code = ? AND CUST_Type = 'CUSTOMER'"), {key});
    Sql::run(m_db,
             QStringLiteral("DELETE FROM Customers WHERE CUST_CUST_Sponser_Code = ? AND CUST_Type IN "
                            "('SPONSOR', 'REAGENT', 'SPONSORREAGENT')"),
             {key});
    Sql::run(m_db, QStringLiteral("DELETE FROM Files WHERE FILE_CUST_Code = ? AND FILE_Use_Path = 'CUSTOMER'"), {key});
    tx.commit();
}
