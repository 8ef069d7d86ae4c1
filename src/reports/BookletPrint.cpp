/*
 * Builds the template data for the installment booklet. load reads an invoice's schedule rows and
 * its first and last due dates from PrintDataStore, and the settings record from SettingsStore.
 * data turns each row into one coupon map that carries the customer, invoice, installment and
 * bank-account fields. base and page name the template that prints this data.
 */
#include "BookletPrint.h"
#include "PrintFormat.h"
#include "ReportTemplate.h"
#include "settings/SettingsStore.h"

QString BookletPrint::base()
{
    return ReportTemplate::reportBase();
}

QVariantMap BookletPrint::data(const QList<BookletRow> &rows, const QString &firstDue, const QString &lastDue,
                               const SettingsRecord &settings)
{
    // coupons.size() is the count before this row is appended. With CouponsPerSheet 3, the 4th
    // coupon (size 3) and the 7th (size 6) get newSheet true. The 1st coupon gets false because
    // the list is still empty, even though 0 % 3 is 0.
    QVariantList coupons;
    for (const BookletRow &r : rows)
        coupons.append(QVariantMap{{QStringLiteral("newSheet"), !coupons.isEmpty() && coupons.size() % CouponsPerSheet == 0},
                                   {QStringLiteral("INSM_CUST_Code"), r.customerCode},
                                   {QStringLiteral("CUST_FullName"), PrintFormat::fullName(r.customerName, r.customerFamily)},
                                   {QStringLiteral("INSM_INVL_No"), r.invoiceNo},
                                   {QStringLiteral("INVL_Date"), r.invoiceDate},
                                   {QStringLiteral("INSM_Num"), QString::number(r.count)},
                                   {QStringLiteral("FirstOfINSM_TDate"), firstDue},
                                   {QStringLiteral("LastOfINSM_TDate"), lastDue},
                                   {QStringLiteral("INSM_TDate"), r.dueDate},
                                   {QStringLiteral("INSM_Row"), QString::number(r.row)},
                                   {QStringLiteral("INSM_Fee"), PrintFormat::amount(r.fee)},
                                   {QStringLiteral("SET_Bank_ACC_No"), settings.bankAccNo},
                                   {QStringLiteral("SET_Bank_ACC_Card"), settings.bankAccCard},
                                   {QStringLiteral("SET_Bank_Name"), settings.bankName},
                                   {QStringLiteral("SET_Bank_ACC_Name"), settings.bankAccName}});
    return {{QStringLiteral("coupons"), coupons}};
}

QVariantMap BookletPrint::load(const QSqlDatabase &db, const QString &invoiceNo)
{
    // booklet() fills these through pointers, and the same pair goes onto every coupon.
    QString first, last;
    const QList<BookletRow> rows = PrintDataStore(db).booklet(invoiceNo, &first, &last);
    // Every coupon carries the bank fields of this one settings record.
    return data(rows, first, last, SettingsStore(db).loadOrDefaults());
}
