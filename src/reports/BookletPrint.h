#pragma once
#include "PrintDataStore.h"

#include <QSqlDatabase>
#include <QVariantMap>

struct SettingsRecord;

// The installment booklet: one coupon per installment row 1..n (the prepayment has none).
// Data: coupons[] of INSM_CUST_Code, CUST_FullName, INSM_INVL_No, INVL_Date, INSM_Num,
// FirstOfINSM_TDate, LastOfINSM_TDate, INSM_TDate, INSM_Row, INSM_Fee (grouped), SET_Bank_ACC_No,
// SET_Bank_ACC_Card, SET_Bank_Name, SET_Bank_ACC_Name, and newSheet (true on the first coupon of
// every sheet but the first: CouponsPerSheet coupons fill a sheet).
class BookletPrint
{
public:
    static QString base();
    static QString page() { return QStringLiteral("pgInvoiceInstallment"); }
    // A third of an A4 sheet per coupon, so a sheet cut in three gives three coupons.
    static constexpr int CouponsPerSheet = 3;

    static QVariantMap data(const QList<BookletRow> &rows, const QString &firstDue, const QString &lastDue,
                            const SettingsRecord &settings);
    // Throws DbError. No coupons when the invoice has no schedule.
    static QVariantMap load(const QSqlDatabase &db, const QString &invoiceNo);
};
