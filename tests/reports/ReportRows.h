#pragma once
// Rows stored straight into the tables for the report tests: each case builds exactly the
// schedules it needs, paid and unpaid, without going through the sales screens.
#include "common/JalaliDate.h"
#include "data/Sql.h"

#include <QSqlDatabase>
#include <QString>

namespace ReportRows {

inline const QString Unpaid = QStringLiteral("پرداخت نشده");
inline const QString Paid = QStringLiteral("پرداخت شد");

inline void customer(const QSqlDatabase &db, qint64 code, const QString &name, const QString &family,
                     const QString &tel = QString(), const QString &mobile = QString(),
                     const QString &type = QStringLiteral("CUSTOMER"))
{
    Sql::run(db,
             "INSERT INTO Customers (CUST_Code, CUST_Name, CUST_Family, CUST_Tel1, CUST_Mobile1, CUST_Mobile2, "
             "CUST_Home_Address, CUST_Type) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {code, name, family, tel, mobile, QStringLiteral("09350000000"), QStringLiteral("خیابان 'بهار'، پلاک ۳"),
              type});
}

inline void invoice(const QSqlDatabase &db, qint64 no, qint64 customer, bool installmented, qint64 total = 10000000,
                    qint64 prepayment = 2000000, int count = 4, qint64 fee = 2000000,
                    const QString &date = QStringLiteral("1402/01/15"))
{
    Sql::run(db,
             "INSERT INTO InvoiceList (INVL_No, INVL_Date, INVL_Total_Price, INVL_Pay_Fee, INVL_Remaining, INVL_INSM_Num, "
             "INVL_INSM_Fee, INVL_Pay_Day, INVL_Start_Date, INVL_Installmented, INVL_CUST_Code) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, 5, ?, ?, ?)",
             {no, date, total, prepayment, total - prepayment, count, fee, date, Sql::flag(installmented), customer});
}

struct Payment {
    qint64 paid = 0, delayDays = 0, delayFee = 0;
    QString date, time, tracking, mode;
};

// One schedule row; its id is taken from the invoice and row so that ids follow the insertion order
// of the tests (id = invoice * 100 + row unless given).
inline void installment(const QSqlDatabase &db, qint64 invoice, qint64 customer, int row, const QString &due, qint64 fee,
                        const QString &status = Unpaid, const Payment &pay = {}, qint64 id = -1)
{
    const JalaliDate::Parts p = JalaliDate::split(due);
    Sql::run(db,
             "INSERT INTO Installments (INSM_ID, INSM_Row, INSM_Date, INSM_Total_Price, INSM_Num, INSM_Fee, INSM_Year, "
             "INSM_Month, INSM_Day, INSM_TDate, INSM_Status, INSM_Pay_Date, INSM_Payed_Fee, INSM_Delay_Day, "
             "INSM_Delay_Fee, INSM_Pay_Time, INSM_Tracking_Code, INSM_Pay_Mode, INSM_Pay_Description, INSM_INVL_No, "
             "INSM_SMS_Sended, INSM_CUST_Code) VALUES (?, ?, '1402/01/15', 10000000, 4, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
             "'', ?, 'FALSE', ?)",
             {id >= 0 ? id : invoice * 100 + row, row, fee, p.year, p.month, p.day, due, status, pay.date,
              QString::number(pay.paid), QString::number(pay.delayDays), QString::number(pay.delayFee), pay.time,
              pay.tracking, pay.mode, invoice, customer});
}

} // namespace ReportRows
