/*
 * Turns a stored customer record into the template data of the customer sheet. The customer goes
 * through PrintFormat::person, guarantors are numbered from 1 in stored order, and acquaintances
 * are mapped onto customer field names. load reads the record through CustomerStore and hands it
 * to data.
 */
#include "CustomerSheetPrint.h"
#include "PrintFormat.h"
#include "ReportTemplate.h"
#include "masterdata/CustomerRecord.h"
#include "masterdata/CustomerStore.h"

QString CustomerSheetPrint::base()
{
    return ReportTemplate::reportBase();
}

QVariantList CustomerSheetPrint::guarantors(const CustomerData &customer)
{
    QVariantList list;
    int n = 0;
    for (const PersonData &g : customer.Guarantors) {
        QVariantMap map = PrintFormat::person(g);
        // The pre-increment numbers the guarantors 1, 2, ... in the order of customer.Guarantors.
        map.insert(QStringLiteral("number"), ++n);
        list.append(map);
    }
    return list;
}

QVariantList CustomerSheetPrint::acquaintances(const CustomerData &customer)
{
    QVariantList list;
    for (const AcquaintanceData &a : customer.Acquaintances)
        list.append(QVariantMap{{QStringLiteral("CUST_FullName"), PrintFormat::fullName(a.Name, a.Family)},
                                {QStringLiteral("CUST_Father"), a.Relation},
                                {QStringLiteral("CUST_Tel1"), a.Tel},
                                {QStringLiteral("CUST_Mobile1"), a.Mobile}});
    return list;
}

QVariantMap CustomerSheetPrint::data(const CustomerData &customer)
{
    return {{QStringLiteral("customer"), PrintFormat::person(customer.Customer)},
            {QStringLiteral("guarantors"), guarantors(customer)},
            {QStringLiteral("acquaintances"), acquaintances(customer)}};
}

QVariantMap CustomerSheetPrint::load(const QSqlDatabase &db, const QString &customerCode)
{
    return data(CustomerStore(db).load(customerCode));
}
