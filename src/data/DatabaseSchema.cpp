#include "DatabaseSchema.h"
#include "SqlDialect.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
using Column = DatabaseSchema::Column;
using Table = DatabaseSchema::Table;

QList<Table> buildTables()
{
    const QString N = QStringLiteral("NUMBER"), L = QStringLiteral("LONGTEXT"), I = QStringLiteral("IMAGE");
    auto T = [](int n) { return QStringLiteral("TEXT(%1)").arg(n); };
    return {
        {"ArticleGroups", {{"ARTG_Code", N}, {"ARTG_Name", T(255)}}},
        {"Articles",
         {{"ART_Code", N}, {"ART_Name", T(60)}, {"ART_Description", L}, {"ART_Scale", T(20)}, {"ART_Fee", N},
          {"ART_Image", I}, {"ART_Image_FileName", I}, {"ART_ARTG_Code", N}}},
        {"Cheques",
         {{"CHEQ_Row", N}, {"CHEQ_Bank", T(60)}, {"CHEQ_Branch", T(60)}, {"CHEQ_ACC_No", T(60)}, {"CHEQ_No", T(60)},
          {"CHEQ_Fee", N}, {"CHEQ_INVL_No", N}}},
        {"Customers",
         {{"CUST_Code", N},         {"CUST_Sex", T(5)},          {"CUST_Name", T(60)},
          {"CUST_Family", T(60)},   {"CUST_Father", T(60)},      {"CUST_Birthday", T(12)},
          {"CUST_BirthCity", T(50)}, {"CUST_ID", T(20)},          {"CUST_Tel1", T(20)},
          {"CUST_Tel2", T(20)},     {"CUST_Tel3", T(20)},        {"CUST_Mobile1", T(20)},
          {"CUST_Mobile2", T(20)},  {"CUST_Mobile3", T(20)},     {"CUST_Email", T(150)},
          {"CUST_Home_Post", T(20)}, {"CUST_Home_Address", L},   {"CUST_Work_Name", T(60)},
          {"CUST_Work_Tel", T(20)}, {"CUST_Work_Fax", T(20)},    {"CUST_Work_Post", T(20)},
          {"CUST_Work_Address", L}, {"CUST_Work_Salary", N},     {"CUST_Work_Time", T(10)},
          {"CUST_Work", T(50)},     {"CUST_Type", T(20)},        {"CUST_BDSMS_Send", T(6)},
          {"CUST_CUST_Sponser_Code", N}}},
        {"Files",
         {{"FILE_ID", N}, {"FILE_Type", T(40)}, {"FILE_Name", T(255)}, {"FILE_Path", T(255)},
          {"FILE_Use_Path", T(40)}, {"FILE_CUST_Code", N}}},
        {"Installments",
         {{"INSM_ID", N},          {"INSM_Row", N},           {"INSM_Date", T(10)},
          {"INSM_Total_Price", N}, {"INSM_Num", N},           {"INSM_Fee", N},
          {"INSM_Year", N},        {"INSM_Month", N},         {"INSM_Day", N},
          {"INSM_TDate", T(10)},   {"INSM_Status", T(30)},    {"INSM_Pay_Date", T(10)},
          {"INSM_Payed_Fee", L},   {"INSM_Delay_Day", L},     {"INSM_Delay_Fee", L},
          {"INSM_Pay_Time", T(10)}, {"INSM_Tracking_Code", T(50)}, {"INSM_Pay_Mode", T(30)},
          {"INSM_Pay_Description", L}, {"INSM_INVL_No", N},   {"INSM_SMS_Sended", T(6)},
          {"INSM_CUST_Code", N}}},
        {"InvoiceData",
         {{"INVD_Row", N}, {"INVD_ART_Code", N}, {"INVD_QTY", N}, {"INVD_Fee", N}, {"INVD_INVL_No", N}}},
        {"InvoiceList",
         {{"INVL_No", N}, {"INVL_Date", T(10)}, {"INVL_Total_Price", N}, {"INVL_Pay_Fee", N},
          {"INVL_Remaining", N}, {"INVL_INSM_Num", N}, {"INVL_INSM_Fee", N}, {"INVL_Pay_Day", N},
          {"INVL_Start_Date", T(10)}, {"INVL_Cheque_Print", T(5)}, {"INVL_Installmented", T(5)},
          {"INVL_CUST_Code", N}}},
        {"Settings",
         {{"SET_Co_Name", T(255)},        {"CUST_Agency_Code", T(25)},   {"CUST_Manag_Name", T(150)},
          {"SET_Eco_Code", T(25)},        {"SET_Co_No", T(25)},          {"SET_State", T(60)},
          {"SET_City", T(60)},            {"SET_Post", T(25)},           {"SET_Address", L},
          {"SET_Tel", T(60)},             {"SET_Fax", T(60)},            {"SET_Mobile", T(25)},
          {"SET_Telegram", T(60)},        {"SET_Email", T(150)},         {"SET_Web", T(150)},
          {"SET_Comment", L},             {"SET_Logo", I},               {"SET_Logo_FileName", T(255)},
          {"SET_Rules", L},               {"SET_PishPardakht", L},       {"SET_Formula", L},
          {"SET_Cheque_Guarantee", L},    {"SET_Delay", L},              {"SET_SMS_User", T(25)},
          {"SET_SMS_Password", T(25)},    {"SET_SMS_No", T(25)},         {"SET_USE_SMS", T(6)},
          {"SET_Schedule_SMS", T(6)},     {"SET_Schedule_Day", N},       {"SET_Schedule_Text", L},
          {"SET_HappyBirthday_SMS", T(6)}, {"SET_HappyBirthday_Count", N}, {"SET_HappyBirthday_Text", L},
          {"SET_Bank_Name", T(50)},       {"SET_Bank_ACC_Name", T(60)},  {"SET_Bank_ACC_No", T(50)},
          {"SET_Bank_ACC_Card", T(50)},   {"SET_Bank_ACC_Shaba", T(50)}, {"SET_Installment_Precent", N},
          {"SET_File_Save_Path", T(255)}}},
        {"SMSList",
         {{"SMS_ID", N}, {"SMS_To", T(40)}, {"SMS_Message", L}, {"SMS_Date", T(30)}, {"SMS_Sended", T(6)}}},
        {"Stocks",
         {{"STOK_ID", N}, {"STOK_Serial", T(60)}, {"STOK_Comment", L}, {"STOK_QTY", N}, {"STOK_ART_Code", N},
          {"STOK_CUST_Code", N}, {"STOK_DOC_No", N}, {"STOK_DOC_Date", T(10)}, {"STOK_DOC_Type", T(15)}}},
        {"Users",
         {{"USER_No", N}, {"USER_ID", T(50)}, {"USER_Email", T(255)}, {"USER_Name", T(255)},
          {"USER_Family", T(255)}, {"USER_Password", T(255)}, {"USER_Roll", T(1)},
          {"USER_Photo_FileName", T(255)}, {"USER_Photo", I}}},
        // The payment ledger: one row per payment, payoff, reversal or carried-over payment, numbered
        // by its receipt number; what each paid of which installment row is in PaymentAllocations.
        // A reversal carries a negative amount and negative allocations, so sums give what is paid.
        {"Payments",
         {{"PAY_No", N},            {"PAY_Kind", T(20)},        {"PAY_Date", T(10)},
          {"PAY_Time", T(10)},      {"PAY_User", T(50)},        {"PAY_Amount", N},
          {"PAY_Discount", N},      {"PAY_Pay_Mode", T(30)},    {"PAY_Tracking_Code", T(50)},
          {"PAY_Description", L},   {"PAY_INVL_No", N},         {"PAY_CUST_Code", N},
          {"PAY_Reverses", N},      {"PAY_Reversed_By", N}},
         5},
        {"PaymentAllocations",
         {{"PAYA_PAY_No", N},       {"PAYA_INVL_No", N},        {"PAYA_INSM_Row", N},
          {"PAYA_INSM_ID", N},      {"PAYA_Installment", N},    {"PAYA_Delay_Fee", N},
          {"PAYA_Waived", N},       {"PAYA_Delay_Day", N},      {"PAYA_Fee_Due", N}},
         5},
        // Who did what to the money, and why: payments, payoffs and reversals.
        {"AuditLog",
         {{"AUD_ID", N},            {"AUD_Date", T(10)},        {"AUD_Time", T(10)},
          {"AUD_User", T(50)},      {"AUD_Action", T(30)},      {"AUD_PAY_No", N},
          {"AUD_INVL_No", N},       {"AUD_Amount", N},          {"AUD_Reason", L}},
         5},
        // What the desk heard when it called a customer about late installments.
        {"CallLog",
         {{"CALL_ID", N},           {"CALL_CUST_Code", N},      {"CALL_Date", T(10)},
          {"CALL_Time", T(10)},     {"CALL_User", T(50)},       {"CALL_Outcome", T(30)},
          {"CALL_Promise_Date", T(10)}, {"CALL_Note", L}},
         5},
        // The shop's further options by name, besides the one-row Settings table.
        {"Options", {{"OPT_Name", T(60)}, {"OPT_Value", L}}, 5},
        // The reminders of each installment row by step (days from the due date) and moment
        // ("yyyy-MM-dd HH:mm"); SMSR_SMS_ID is 0 while the reminder waits for its day, the SMSList
        // message once queued, -1 when dropped. A row paid in full takes its queued reminders back.
        {"SmsReminders",
         {{"SMSR_SMS_ID", N},       {"SMSR_INVL_No", N},        {"SMSR_INSM_Row", N},
          {"SMSR_Step", N},         {"SMSR_Moment", T(16)}},
         6},
    };
}
// Every key by which the stores and screens find, join, delete and sort rows.
// The contains-search of the lists (LIKE '%text%') cannot use an index and gets none.
QList<DatabaseSchema::Index> buildIndexes()
{
    return {
        {"IX_ArticleGroups_Code", "ArticleGroups", {"ARTG_Code"}},
        {"IX_Articles_Code", "Articles", {"ART_Code"}},
        {"IX_Articles_Group", "Articles", {"ART_ARTG_Code"}},
        {"IX_Cheques_Invoice", "Cheques", {"CHEQ_INVL_No", "CHEQ_Row"}},
        // The customer list pages through one kind ordered by code; a person is found by code and kind.
        {"IX_Customers_Type_Code", "Customers", {"CUST_Type", "CUST_Code"}},
        {"IX_Customers_Code", "Customers", {"CUST_Code"}},
        {"IX_Customers_Sponsor", "Customers", {"CUST_CUST_Sponser_Code", "CUST_Type"}},
        {"IX_Customers_Name", "Customers", {"CUST_Family", "CUST_Name"}, 2, 2},
        // The record picker finds the last customer of a first or a family name: each index holds
        // the kind and the code too, so the many namesakes are weighed without reading their rows.
        {"IX_Customers_FirstName", "Customers", {"CUST_Name", "CUST_Type", "CUST_Code"}, 3},
        {"IX_Customers_Family", "Customers", {"CUST_Family", "CUST_Type", "CUST_Code"}, 3},
        {"IX_Files_Owner", "Files", {"FILE_CUST_Code", "FILE_Use_Path"}},
        {"IX_Installments_ID", "Installments", {"INSM_ID"}, 2, 8},
        {"IX_Installments_Invoice", "Installments", {"INSM_INVL_No", "INSM_Row"}, 2, 8},
        {"IX_Installments_DueDate", "Installments", {"INSM_TDate"}},
        {"IX_Installments_Status", "Installments", {"INSM_Status", "INSM_TDate"}},
        // The arrears list pages through the unpaid rows by INSM_ID, of everyone or of one
        // customer. The second index begins with the customer's code, so it also serves every
        // look-up by customer alone and replaces the customer's own index.
        {"IX_Installments_Customer", "Installments", {"INSM_CUST_Code"}, 2, 3},
        {"IX_Installments_Status_ID", "Installments", {"INSM_Status", "INSM_ID"}, 4},
        {"IX_Installments_Customer_Status", "Installments", {"INSM_CUST_Code", "INSM_Status", "INSM_ID"}, 4},
        // The arrears total and row count, summed per customer from the index alone: every column
        // of their condition and of what is left of a row, in customer order within a status.
        {"IX_Installments_Arrears",
         "Installments",
         {"INSM_Status", "INSM_CUST_Code", "INSM_TDate", "INSM_Year", "INSM_Month", "INSM_Fee", "INSM_Payed_Fee",
          "INSM_Delay_Fee"},
         8},
        // The arrears list pages through the rows not paid in INSM_ID order: only those rows are in
        // this index, so its first screen is found after the rows it shows however many years of
        // paid rows came before them.
        {"IX_Installments_Unpaid", "Installments", {"INSM_ID"}, 10, 0, false, false,
         DatabaseSchema::notPaidCondition()},
        {"IX_InvoiceData_Invoice", "InvoiceData", {"INVD_INVL_No", "INVD_Row"}},
        {"IX_InvoiceData_Article", "InvoiceData", {"INVD_ART_Code"}},
        {"IX_InvoiceList_No", "InvoiceList", {"INVL_No"}, 2, 8},
        {"IX_InvoiceList_Customer", "InvoiceList", {"INVL_CUST_Code"}},
        {"IX_SMSList_ID", "SMSList", {"SMS_ID"}, 2, 8},
        {"IX_SMSList_Sended", "SMSList", {"SMS_Sended", "SMS_Date"}},
        {"IX_Stocks_ID", "Stocks", {"STOK_ID"}, 2, 8},
        {"IX_Stocks_Article_Serial", "Stocks", {"STOK_ART_Code", "STOK_Serial"}, 2, 3},
        {"IX_Stocks_Document", "Stocks", {"STOK_DOC_Type", "STOK_DOC_No"}, 2, 3},
        // Stock on hand by article or serial, and a serial's first row, read from the index alone.
        {"IX_Stocks_Article_Serial_Rows", "Stocks", {"STOK_ART_Code", "STOK_Serial", "STOK_ID", "STOK_QTY"}, 4},
        // A document's rows, its first row and its quantity, read from the index alone.
        {"IX_Stocks_Document_Rows", "Stocks", {"STOK_DOC_Type", "STOK_DOC_No", "STOK_DOC_Date", "STOK_ID", "STOK_QTY"}, 4},
        {"IX_Stocks_Customer", "Stocks", {"STOK_CUST_Code", "STOK_DOC_Type", "STOK_DOC_No"}},
        {"IX_Users_ID", "Users", {"USER_ID"}},
        {"IX_Users_No", "Users", {"USER_No"}},
        // Receipt numbers are unique; a reversal is found from its payment and a payment's rows
        // from its number; an installment row's ledger from the row.
        {"UX_Payments_No", "Payments", {"PAY_No"}, 5, 0, true},
        {"IX_Payments_Invoice", "Payments", {"PAY_INVL_No", "PAY_No"}, 5},
        {"IX_Payments_Customer", "Payments", {"PAY_CUST_Code", "PAY_No"}, 5},
        {"IX_PaymentAllocations_Payment", "PaymentAllocations", {"PAYA_PAY_No"}, 5},
        {"IX_PaymentAllocations_Row", "PaymentAllocations", {"PAYA_INVL_No", "PAYA_INSM_Row", "PAYA_PAY_No"}, 5},
        {"IX_AuditLog_ID", "AuditLog", {"AUD_ID"}, 5, 8},
        {"UX_Options_Name", "Options", {"OPT_Name"}, 5, 0, true},
        {"IX_CallLog_Customer", "CallLog", {"CALL_CUST_Code", "CALL_ID"}, 5},
        {"IX_CallLog_ID", "CallLog", {"CALL_ID"}, 5, 8},
        {"IX_SmsReminders_Row", "SmsReminders", {"SMSR_INVL_No", "SMSR_INSM_Row", "SMSR_Step"}, 6},
        {"IX_SmsReminders_Waiting", "SmsReminders", {"SMSR_SMS_ID", "SMSR_Moment"}, 6},
        // The numbers the stores hand out, each stored once: two desks saving at the same moment
        // can never both store one (the second is told, nothing of its save is stored).
        {"UX_InvoiceList_No", "InvoiceList", {"INVL_No"}, 9, 0, true, true},
        {"UX_Installments_ID", "Installments", {"INSM_ID"}, 9, 0, true, true},
        {"UX_Installments_Invoice_Row", "Installments", {"INSM_INVL_No", "INSM_Row"}, 9, 0, true, true},
        {"UX_SMSList_ID", "SMSList", {"SMS_ID"}, 9, 0, true, true},
        {"UX_Stocks_ID", "Stocks", {"STOK_ID"}, 9, 0, true, true},
        {"UX_AuditLog_ID", "AuditLog", {"AUD_ID"}, 9, 0, true, true},
        {"UX_CallLog_ID", "CallLog", {"CALL_ID"}, 9, 0, true, true},
    };
}

// The customers list's shown columns: what its find bar and the record picker search.
QList<DatabaseSchema::SearchTable> buildSearchTables()
{
    return {
        {"CustomerSearch",
         {"CUST_Code", "CUST_Sex", "CUST_Name", "CUST_Family", "CUST_Father", "CUST_ID", "CUST_Tel1", "CUST_Tel2",
          "CUST_Tel3", "CUST_Mobile1", "CUST_Mobile2", "CUST_Mobile3", "CUST_Home_Address", "CUST_Work_Name",
          "CUST_Work_Tel", "CUST_Work_Fax", "CUST_Work_Address"}},
    };
}

// The tables FTS5 makes for each index, beside the virtual table itself.
const char *const kSearchShadows[] = {"_data", "_idx", "_content", "_docsize", "_config"};

QString differs(const QString &what)
{
    return QStringLiteral("ساختار این فایل با ساختاری که این برنامه می سازد یکی نیست (%1).").arg(what);
}

} // namespace

// The parts of a schema that a version has, those added since it left out.
template<class Part>
QList<Part> sinceVersion(const QList<Part> &all, int version)
{
    QList<Part> of;
    for (const Part &p : all)
        if (version >= p.firstVersion)
            of << p;
    return of;
}

QList<Table> DatabaseSchema::tables(int version)
{
    static const QList<Table> all = buildTables();
    return sinceVersion(all, version);
}

QStringList DatabaseSchema::tableNames(int version)
{
    QStringList names;
    for (const Table &t : tables(version))
        names << t.name;
    return names;
}

QString DatabaseSchema::createStatement(const Table &table)
{
    QStringList cols;
    for (const Column &c : table.columns)
        cols << c.name + QLatin1Char(' ') + c.type;
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, cols.join(QStringLiteral(", ")));
}

QString DatabaseSchema::createStatement(const Table &table, const SqlDialect &dialect)
{
    if (!dialect.isServer())
        return createStatement(table);
    QStringList cols{dialect.rowKeyDefinition()};
    for (const Column &c : table.columns)
        cols << c.name + QLatin1Char(' ') + dialect.columnType(c.type);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, cols.join(QStringLiteral(", ")));
}

QList<DatabaseSchema::Index> DatabaseSchema::indexes(int version)
{
    static const QList<Index> all = buildIndexes();
    QList<Index> of;
    for (const Index &i : all)
        if (version >= i.firstVersion && (i.lastVersion == 0 || version <= i.lastVersion))
            of << i;
    return of;
}

QString DatabaseSchema::createIndexStatement(const Index &index)
{
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)%5")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), index.name, index.table,
             index.columns.join(QStringLiteral(", ")),
             index.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + index.where);
}

QString DatabaseSchema::paidStatus() { return QStringLiteral("پرداخت شد"); }

QString DatabaseSchema::unpaidStatus() { return QStringLiteral("پرداخت نشده"); }

QString DatabaseSchema::notPaidCondition(const QString &alias)
{
    // A constant of the program (no quote in it), not a typed value: written into the statement so
    // that both engines' planners see the index's own condition.
    const QString column = (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QStringLiteral("INSM_Status");
    return QStringLiteral("(%1 IS NULL OR %1 <> '%2')").arg(column, paidStatus());
}

QStringList DatabaseSchema::indexUpgradeStatements(int fromVersion)
{
    static const QList<Index> all = buildIndexes();
    QStringList statements;
    for (const Index &i : all)
        if (i.lastVersion != 0 && i.lastVersion >= fromVersion && i.firstVersion <= fromVersion)
            statements << QStringLiteral("DROP INDEX IF EXISTS %1").arg(i.name);
    for (const Index &i : indexes())
        if (i.firstVersion > fromVersion)
            statements << createIndexStatement(i);
    return statements;
}

QString DatabaseSchema::createPlainIndexStatement(const Index &index)
{
    Index plain = index;
    plain.unique = false;
    return createIndexStatement(plain);
}

QList<DatabaseSchema::SearchTable> DatabaseSchema::searchTables(int version)
{
    static const QList<SearchTable> all = buildSearchTables();
    return sinceVersion(all, version);
}

QString DatabaseSchema::createSearchTableStatement(const SearchTable &table)
{
    // Case is folded before the text is stored, so the tokens keep it: a match is then exactly a
    // substring of the folded text.
    return QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize = 'trigram case_sensitive 1')")
        .arg(table.name, table.columns.join(QStringLiteral(", ")));
}

QString DatabaseSchema::createSearchTableStatement(const SearchTable &table, const SqlDialect &dialect)
{
    if (!dialect.isServer())
        return createSearchTableStatement(table);
    QStringList cols{QStringLiteral("rowid BIGINT PRIMARY KEY")};
    for (const QString &c : table.columns)
        cols << c + QStringLiteral(" TEXT");
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, cols.join(QStringLiteral(", ")));
}

QString DatabaseSchema::searchTextExpression(const SearchTable &table, const QString &prefix)
{
    // Immutable (an index may hold it): || and coalesce, not concat_ws. The newline between the
    // fields is a mere separator; a hit is checked field by field afterwards.
    QStringList parts;
    for (const QString &c : table.columns)
        parts << QStringLiteral("coalesce(%1, '')").arg(prefix + c);
    return QLatin1Char('(') + parts.join(QStringLiteral(" || E'\\n' || ")) + QLatin1Char(')');
}

QString DatabaseSchema::trigramIndexName(const SearchTable &table)
{
    return QStringLiteral("IX_%1_Trigrams").arg(table.name);
}

QString DatabaseSchema::createTrigramIndexStatement(const SearchTable &table)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 USING gin (%3 gin_trgm_ops)")
        .arg(trigramIndexName(table), table.name, searchTextExpression(table));
}

QStringList DatabaseSchema::creationStatements(const SqlDialect &dialect, int version)
{
    QStringList statements;
    for (const Table &t : tables(version))
        statements << createStatement(t, dialect);
    for (const Index &i : indexes(version))
        statements << createIndexStatement(i);
    for (const SearchTable &t : searchTables(version))
        statements << createSearchTableStatement(t, dialect);
    if (dialect.isServer())
        statements << QStringLiteral("CREATE TABLE %1 (application_id BIGINT NOT NULL, version INTEGER NOT NULL)")
                          .arg(SqlDialect::markTable());
    return statements;
}

bool DatabaseSchema::matches(const QSqlDatabase &db, int version, QString *why)
{
    auto refuse = [why](const QString &what) {
        if (why)
            *why = differs(what);
        return false;
    };
    if (!isKnownVersion(version))
        return refuse(QStringLiteral("نسخه ساختار ناشناخته"));

    // SQLite keeps each object's creating statement (normalised only in its first words), so
    // comparing it with our own statement also catches defaults, constraints and hidden clauses.
    QHash<QString, QString> expected; // "type name" -> statement
    QHash<QString, QString> alsoAccepted; // the plain form of a unique index an older file did not allow
    for (const Table &t : tables(version))
        expected.insert(QStringLiteral("table ") + t.name, createStatement(t));
    for (const Index &i : indexes(version)) {
        expected.insert(QStringLiteral("index ") + i.name, createIndexStatement(i));
        if (i.plainOnOldDuplicates)
            alsoAccepted.insert(QStringLiteral("index ") + i.name, createPlainIndexStatement(i));
    }
    QSet<QString> shadows; // SQLite writes these itself: their statements are its own
    for (const SearchTable &t : searchTables(version)) {
        expected.insert(QStringLiteral("table ") + t.name, createSearchTableStatement(t));
        for (const char *suffix : kSearchShadows)
            shadows.insert(t.name + QLatin1String(suffix));
    }

    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master")))
        return refuse(QStringLiteral("فهرست اجزای پایگاه داده خوانده نشد"));
    qsizetype seen = 0;
    while (q.next()) {
        const QString type = q.value(0).toString();
        const QString name = q.value(1).toString();
        if (type == QLatin1String("table") && shadows.contains(name)) {
            shadows.remove(name);
            continue;
        }
        const auto it = expected.constFind(type + QLatin1Char(' ') + name);
        if (it == expected.constEnd()) {
            if (type == QLatin1String("trigger"))
                return refuse(QStringLiteral("تریگر ") + name);
            if (type == QLatin1String("view"))
                return refuse(QStringLiteral("نمای ") + name);
            return refuse(type + QLatin1Char(' ') + name);
        }
        const QString statement = q.value(3).toString();
        if (statement != it.value() && statement != alsoAccepted.value(it.key()))
            return refuse(QStringLiteral("تعریف ") + name);
        ++seen;
    }
    if (seen != expected.size() || !shadows.isEmpty())
        return refuse(QStringLiteral("جزء گمشده"));
    return true;
}
