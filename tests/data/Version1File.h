#pragma once
// Makes database files the way the first version of the program made them: the twelve tables,
// the program's mark, user_version 1, no index; used by the upgrade and restore tests.
#include "data/AppConstants.h"
#include "data/DatabaseSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <functional>

namespace Version1File {

// Runs `fill` on a private connection to `path`; answers false when any statement failed.
inline bool withConnection(const QString &path, const std::function<bool(QSqlDatabase &)> &fill)
{
    const QString name = QStringLiteral("v1-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open() && fill(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

inline bool exec(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement)) {
        qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// A version-1 file with a few rows in several tables.
inline bool create(const QString &path)
{
    return withConnection(path, [](QSqlDatabase &db) {
        bool ok = exec(db, QStringLiteral("PRAGMA application_id = %1").arg(AppConstants::ApplicationId)) &&
                  exec(db, QStringLiteral("PRAGMA user_version = 1"));
        for (const DatabaseSchema::Table &t : DatabaseSchema::tables(1))
            ok = ok && exec(db, DatabaseSchema::createStatement(t));
        ok = ok && exec(db, QStringLiteral("PRAGMA journal_mode = WAL"));
        const char *rows[] = {
            "INSERT INTO ArticleGroups VALUES (1, 'گوشی'), (2, 'یخچال')",
            "INSERT INTO Articles (ART_Code, ART_Name, ART_Fee, ART_ARTG_Code) VALUES (1, 'سامسونگ', 25000000, 1)",
            "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Type) VALUES "
            "(1234567891, 'علی', 'رضایی', 'CUSTOMER'), (1234567891, 'حسن', 'کریمی', 'SPONSOR')",
            "INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_Total_Price, INVL_CUST_Code) VALUES "
            "(1, '1403/01/10', 25000000, 1234567891), (2, '1403/02/11', 9000000, 1234567891)",
            "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_TDate, INSM_Status, INSM_INVL_No) VALUES "
            "(1, 0, '1403/01/10', 'پرداخت شد', 1), (2, 1, '1403/02/05', 'پرداخت نشده', 1)",
            "INSERT INTO Users (USER_No, USER_ID, USER_Roll) VALUES (1, 'admin', '0')",
            "INSERT INTO Stocks (STOK_ID, STOK_ART_Code, STOK_QTY, STOK_DOC_No, STOK_DOC_Type) VALUES (1, 1, 5, 1, 'FIRST')",
            "INSERT INTO SMSList (SMS_ID, SMS_To, SMS_Sended) VALUES (1, '09120000000', 'FALSE')",
        };
        for (const char *r : rows)
            ok = ok && exec(db, QString::fromUtf8(r));
        return ok;
    });
}

} // namespace Version1File
