/*
 * Pairs each stored Customers column with the PersonData member that holds it, so reading,
 * inserting and checking a person can loop over one table instead of naming every field.
 */
#include "CustomerRecord.h"

const QList<PersonData::Column> &PersonData::columns()
{
    // Built once on first use and returned by reference. Its order sets both the column list and
    // the bound values in insertPerson, so a new entry lands in both at once; CUST_Code comes
    // first.
    static const QList<Column> all = {
        {"CUST_Code", &PersonData::Code},         {"CUST_Sex", &PersonData::Sex},
        {"CUST_Name", &PersonData::Name},         {"CUST_Family", &PersonData::Family},
        {"CUST_Father", &PersonData::Father},     {"CUST_Birthday", &PersonData::Birthday},
        {"CUST_BirthCity", &PersonData::BirthCity}, {"CUST_ID", &PersonData::ID},
        {"CUST_Tel1", &PersonData::Tel1},         {"CUST_Tel2", &PersonData::Tel2},
        {"CUST_Tel3", &PersonData::Tel3},         {"CUST_Mobile1", &PersonData::Mobile1},
        {"CUST_Mobile2", &PersonData::Mobile2},   {"CUST_Mobile3", &PersonData::Mobile3},
        {"CUST_Email", &PersonData::Email},       {"CUST_Home_Post", &PersonData::HomePost},
        {"CUST_Home_Address", &PersonData::HomeAddress}, {"CUST_Work_Name", &PersonData::WorkName},
        {"CUST_Work_Tel", &PersonData::WorkTel},  {"CUST_Work_Fax", &PersonData::WorkFax},
        {"CUST_Work_Post", &PersonData::WorkPost}, {"CUST_Work_Address", &PersonData::WorkAddress},
        {"CUST_Work_Salary", &PersonData::WorkSalary}, {"CUST_Work_Time", &PersonData::WorkTime},
        {"CUST_Work", &PersonData::Work},
    };
    return all;
}
