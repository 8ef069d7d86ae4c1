/*
 * Exercises CustomerStore by building CustomerData values with the helpers below, saving them,
 * reading them back with load, and comparing either field by field or as row dumps of Customers
 * and Files taken before and after. Each slot ending in _data adds columns and rows, and its
 * partner slot reads them with QFETCH, so that test runs once per row. The static checks
 * isNationalCode, isWholeNumber, isSalary and problem are tested directly and through save. Save
 * is expected to throw DbError with the same message and leave both tables unchanged. FailingWrite
 * makes an insert fail partway through a save to show the whole save is undone.
 */
#include "TableRows.h"
#include "FailingWrite.h"
#include "TestEnvironment.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "masterdata/CustomerStore.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {
// Fills every field with fixed values except the code and the two names. Email holds an
// apostrophe, HomeAddress a newline and single quotes, and WorkName double quotes, so saving must
// handle quoting and multi-line text. Tel3 is left empty.
PersonData person(const QString &code, const QString &name, const QString &family)
{
    PersonData p;
    p.Code = code;
    p.Sex = QStringLiteral("آقا");
    p.Name = name;
    p.Family = family;
    p.Father = QStringLiteral("علی");
    p.Birthday = QStringLiteral("1365/04/12");
    p.BirthCity = QStringLiteral("تهران");
    p.ID = QStringLiteral("1234");
    p.Tel1 = QStringLiteral("021-66001122");
    p.Tel2 = QStringLiteral("021-66001123");
    p.Tel3 = QString();
    p.Mobile1 = QStringLiteral("09121234567");
    p.Mobile2 = QStringLiteral("09351234567");
    p.Email = QStringLiteral("o'brien@example.com");
    p.HomePost = QStringLiteral("1234567890");
    p.HomeAddress = QStringLiteral("تهران، خیابان آزادی\nکوچه 'بهار'، پلاک ۷");
    p.WorkName = QStringLiteral("فروشگاه \"نور\"");
    p.WorkTel = QStringLiteral("021-88776655");
    p.WorkFax = QStringLiteral("021-88776656");
    p.WorkPost = QStringLiteral("1111111111");
    p.WorkAddress = QStringLiteral("میدان انقلاب");
    p.WorkSalary = QStringLiteral("45000000");
    p.WorkTime = QStringLiteral("5 سال");
    p.Work = QStringLiteral("کارمند");
    return p;
}

// Only the owner and the name vary. The other four values follow the order in which the
// AcquaintanceData aggregate initializer takes its fields.
AcquaintanceData acquaintance(const QString &owner, const QString &name)
{
    return {owner, name, QStringLiteral("محمدی"), QStringLiteral("برادر"), QStringLiteral("021-1"), QStringLiteral("0912")};
}

// The whole contents of both tables, row by row, for before/after comparisons.
QStringList dump(const QSqlDatabase &db)
{
    return TableRows::tables(db, {QStringLiteral("Customers"), QStringLiteral("Files")});
}

// Builds two guarantors, acquaintances numbered 1 and 2, one guarantor acquaintance owned by each
// guarantor's code, and two documents. The file name and path of the first document contain
// apostrophes.
CustomerData fullCustomer(const QString &code)
{
    CustomerData c;
    c.Customer = person(code, QStringLiteral("رضا"), QStringLiteral("احمدی"));
    c.Guarantors << person(QStringLiteral("1234567891"), QStringLiteral("حسن"), QStringLiteral("کریمی"))
                 << person(QStringLiteral("0550123458"), QStringLiteral("مریم"), QStringLiteral("رضایی"));
    // The second guarantor differs in sex, has a free-text birthday and an empty salary. Round
    // trips therefore show that any birthday text and an empty salary are stored as given.
    c.Guarantors[1].Sex = QStringLiteral("خانم");
    c.Guarantors[1].Birthday = QStringLiteral("هر چه تایپ شد");
    c.Guarantors[1].WorkSalary = QString();
    c.Acquaintances << acquaintance(QStringLiteral("1"), QStringLiteral("سارا")) << acquaintance(QStringLiteral("2"), QStringLiteral("امیر"));
    c.GuarantorAcquaintances << acquaintance(QStringLiteral("1234567891"), QStringLiteral("نادر"))
                             << acquaintance(QStringLiteral("0550123458"), QStringLiteral("ژاله"));
    c.Documents << DocumentData{QStringLiteral("1"), QStringLiteral("کارت ملی"), QStringLiteral("card's.png"),
                                QStringLiteral("/home/shop/مدارک/card's.png")}
                << DocumentData{QStringLiteral("2"), QStringLiteral("چک"), QStringLiteral("cheque.pdf"),
                                QStringLiteral("/home/shop/cheque.pdf")};
    return c;
}

// Passes only if load found the customer and every list matches in content and order. On a
// mismatch, QCOMPARE returns from this helper only; the failure is still recorded for the calling
// test.
void compare(const CustomerData &got, const CustomerData &want)
{
    QVERIFY(got.Found);
    QCOMPARE(got.Customer, want.Customer);
    QCOMPARE(got.Guarantors, want.Guarantors);
    QCOMPARE(got.Acquaintances, want.Acquaintances);
    QCOMPARE(got.GuarantorAcquaintances, want.GuarantorAcquaintances);
    QCOMPARE(got.Documents, want.Documents);
}
} // namespace

// QtTest runs the private slots in the order they are declared. Each _data slot supplies the rows
// for the slot of the same name without the suffix.
class TestCustomerStore : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void acquaintancesRenumberedAndUnnumberedSkipped();
    void emptyGuarantorCodeNotStored();
    void greetingFlagKept_data();
    void greetingFlagKept();
    void checks_data();
    void checks();
    void textsAtTheirBoundAreStored();
    void refusedDataWritesNothing_data();
    void refusedDataWritesNothing();
    void failureMidSaveLeavesDatabase_data();
    void failureMidSaveLeavesDatabase();
    void saveAndRemoveKeepOtherCustomers();
    void salaryStoredByAnOlderFileShowsExactlyAndMustBeMadeWhole();
    void halfEmojiIsDroppedNotMergedWithTheNextLetter();
};

// Each row gives a code as typed and as load returns it. An eight-digit code comes back padded to
// ten digits: 12345679 becomes 0012345679.
void TestCustomerStore::roundTrip_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("ten digits") << "2271930413" << "2271930413";
    QTest::newRow("leading zeros") << "0012345679" << "0012345679";
    QTest::newRow("eight digits") << "12345679" << "0012345679";
}

void TestCustomerStore::roundTrip()
{
    QFETCH(QString, typed);
    QFETCH(QString, readBack);
    // The environment and store are created inside the test, so each data row works on its own
    // database.
    TestEnvironment env;
    CustomerStore store(env.db());
    const CustomerData typedData = fullCustomer(typed);
    store.save(typedData);

    CustomerData want = typedData;
    // The only expected difference from what was saved is the padded code.
    want.Customer.Code = readBack;
    compare(store.load(readBack), want);
    // Codes are numbers: the typed form finds the same customer.
    compare(store.load(typed), want);
    // Both the typed and the padded form must be reported as existing.
    QVERIFY(store.customerExists(typed));
    QVERIFY(store.customerExists(readBack));

    // Salary and codes live in number columns as numbers (a server's NUMERIC column holds nothing else).
    if (!TestEnvironment::onServer()) {
        // typeof is SQLite's storage-class function, so these two checks run only when the test is
        // not on a server.
        QCOMPARE(Sql::scalar(env.db(), "SELECT typeof(CUST_Work_Salary) FROM Customers WHERE CUST_Type = 'CUSTOMER'").toString(),
                 QStringLiteral("integer"));
        QCOMPARE(Sql::scalar(env.db(), "SELECT typeof(CUST_Code) FROM Customers WHERE CUST_Type = 'CUSTOMER'").toString(),
                 QStringLiteral("integer"));
    }
    // A new customer starts with an empty greeting flag, not a missing one.
    QCOMPARE(Sql::scalar(env.db(), "SELECT CUST_BDSMS_Send FROM Customers WHERE CUST_Type = 'CUSTOMER'"), QVariant(QString()));

    // Saving again with fewer rows replaces, never adds.
    CustomerData smaller = want;
    // The first guarantor and its own acquaintance are removed together, so the remaining
    // guarantor acquaintance still points at a guarantor that is kept.
    smaller.Guarantors.removeFirst();
    smaller.GuarantorAcquaintances.removeFirst();
    smaller.Documents.removeLast();
    smaller.Acquaintances.removeLast();
    // A second save under the same code must leave exactly the smaller lists, with no rows left
    // over from the first save.
    store.save(smaller);
    compare(store.load(readBack), smaller);
}

// Acquaintance numbers are not kept. Rows numbered 3 and 7 come back as 1 and 2 in list order, and
// the row with an empty number is dropped. Documents keep their own ids.
void TestCustomerStore::acquaintancesRenumberedAndUnnumberedSkipped()
{
    TestEnvironment env;
    CustomerStore store(env.db());
    CustomerData c = fullCustomer(QStringLiteral("1112223339"));
    c.Acquaintances = {acquaintance(QStringLiteral("3"), QStringLiteral("اول")), acquaintance(QString(), QStringLiteral("بی شماره")),
                       acquaintance(QStringLiteral("7"), QStringLiteral("دوم"))};
    c.Documents = {DocumentData{QStringLiteral("4"), QStringLiteral("سایر"), QString(), QString()},
                   DocumentData{QString(), QStringLiteral("چک"), QStringLiteral("x"), QStringLiteral("/x")},
                   DocumentData{QStringLiteral("2"), QStringLiteral("قبض آب"), QStringLiteral("a"), QStringLiteral("/a")}};
    store.save(c);
    const CustomerData got = store.load(QStringLiteral("1112223339"));
    QCOMPARE(got.Acquaintances.size(), 2);
    QCOMPARE(got.Acquaintances[0].Owner, QStringLiteral("1"));
    QCOMPARE(got.Acquaintances[0].Name, QStringLiteral("اول"));
    QCOMPARE(got.Acquaintances[1].Owner, QStringLiteral("2"));
    QCOMPARE(got.Acquaintances[1].Name, QStringLiteral("دوم"));
    // Documents in FILE_ID order; a row without a number is not stored.
    QCOMPARE(got.Documents.size(), 2);
    // Sorted by id, the row with id 2 comes before id 4, although it was listed last.
    QCOMPARE(got.Documents[0].Type, QStringLiteral("قبض آب"));
    QCOMPARE(got.Documents[1].Id, QStringLiteral("4"));
}

// Inserting a guarantor whose code is two spaces at index 1 must not make save throw. That
// guarantor is left out, and the two real guarantors keep their order.
void TestCustomerStore::emptyGuarantorCodeNotStored()
{
    TestEnvironment env;
    CustomerStore store(env.db());
    CustomerData c = fullCustomer(QStringLiteral("1112223339"));
    c.Guarantors.insert(1, person(QStringLiteral("  "), QStringLiteral("بی کد"), QString()));
    store.save(c);
    const CustomerData got = store.load(QStringLiteral("1112223339"));
    QCOMPARE(got.Guarantors.size(), 2);
    QCOMPARE(got.Guarantors[0].Code, QStringLiteral("1234567891"));
    QCOMPARE(got.Guarantors[1].Code, QStringLiteral("0550123458"));
}

// Pairs a value of CUST_BDSMS_Send, set before a second save, with the text expected afterwards.
// TRUE and FALSE are kept, while both empty and NULL end up as FALSE.
void TestCustomerStore::greetingFlagKept_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("afterSave");
    QTest::newRow("sent") << QVariant(QStringLiteral("TRUE")) << "TRUE";
    QTest::newRow("not sent") << QVariant(QStringLiteral("FALSE")) << "FALSE";
    QTest::newRow("empty") << QVariant(QString()) << "FALSE";
    QTest::newRow("null") << QVariant() << "FALSE";
}

void TestCustomerStore::greetingFlagKept()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, afterSave);
    TestEnvironment env;
    CustomerStore store(env.db());
    CustomerData c = fullCustomer(QStringLiteral("0765432102"));
    store.save(c);
    // Written with plain SQL, bypassing the store, so the flag holds a value that save itself
    // never writes for a new customer.
    Sql::run(env.db(), "UPDATE Customers SET CUST_BDSMS_Send = ? WHERE CUST_Type = 'CUSTOMER'", {stored});
    c.Customer.Name = QStringLiteral("نام تازه");
    // This second save updates an existing customer; the name change proves the update really
    // happened.
    store.save(c);
    QCOMPARE(Sql::scalar(env.db(), "SELECT CUST_BDSMS_Send FROM Customers WHERE CUST_Type = 'CUSTOMER'").toString(), afterSave);
    QCOMPARE(store.load(QStringLiteral("0765432102")).Customer.Name, QStringLiteral("نام تازه"));
}

// Columns give the expected result of each check for the same text. In these rows, wholeNumber
// accepts only ASCII digits without sign, separator or point, and refuses empty text. Salary
// matches wholeNumber except that it accepts empty text. A national code must also pass the length
// and check-digit tests.
void TestCustomerStore::checks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("nationalCode");
    QTest::addColumn<bool>("wholeNumber");
    QTest::addColumn<bool>("salary");
    QTest::newRow("valid") << "0012345679" << true << true << true;
    QTest::newRow("valid 8 digits") << "12345679" << true << true << true;
    // Differs from the valid row only in its last digit.
    QTest::newRow("bad check digit") << "0012345678" << false << true << true;
    QTest::newRow("too long") << "00123456791" << false << true << true;
    QTest::newRow("short") << "1234" << false << true << true;
    QTest::newRow("letters") << "00123a5679" << false << false << false;
    QTest::newRow("persian digits") << "۰۰۱۲۳۴۵۶۷۹" << false << false << false;
    QTest::newRow("quote") << "0012'45679" << false << false << false;
    QTest::newRow("empty") << "" << false << false << true;
    QTest::newRow("decimal") << "1500.5" << false << false << false;
    QTest::newRow("four decimals") << "1500.1234" << false << false << false;
    QTest::newRow("whole rials") << "250000000" << false << true << true;
    QTest::newRow("separators") << "1,500,000" << false << false << false;
    QTest::newRow("negative") << "-5" << false << false << false;
}

void TestCustomerStore::checks()
{
    QFETCH(QString, text);
    QFETCH(bool, nationalCode);
    QFETCH(bool, wholeNumber);
    QFETCH(bool, salary);
    // All three are static, so no database is needed here.
    QCOMPARE(CustomerStore::isNationalCode(text), nationalCode);
    QCOMPARE(CustomerStore::isWholeNumber(text), wholeNumber);
    QCOMPARE(CustomerStore::isSalary(text), salary);
}

// Each row names the field to spoil, the bad value, and a substring the error message must
// contain. The 101- and 501-character rows are one past the lengths that
// textsAtTheirBoundAreStored shows are accepted.
void TestCustomerStore::refusedDataWritesNothing_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("empty code") << "code" << "" << "الزامی";
    QTest::newRow("letters in code") << "code" << "12ab567891" << "اشتباه";
    QTest::newRow("persian digits in code") << "code" << "۱۲۳۴۵۶۷۸۹۱" << "اشتباه";
    QTest::newRow("salary text") << "salary" << "زیاد" << "درآمد ماهیانه";
    QTest::newRow("guarantor salary") << "guarantorSalary" << "12,000" << "درآمد ماهیانه ضامن";
    QTest::newRow("salary with four decimals") << "salary" << "1500.1234" << "بدون اعشار";
    QTest::newRow("guarantor salary with a fraction") << "guarantorSalary" << "12000.5" << "درآمد ماهیانه ضامن";
    QTest::newRow("guarantor code") << "guarantorCode" << "1234x" << "کدملی ضامن";
    QTest::newRow("name of 101 characters") << "name" << QString(101, QChar(0x0628)) << "100 نویسه";
    QTest::newRow("name of 40000 characters") << "name" << QString(40000, QChar(0x0628)) << "100 نویسه";
    QTest::newRow("guarantor family of 101") << "guarantorFamily" << QString(101, QChar('x')) << "100 نویسه";
    QTest::newRow("address of 501 characters") << "address" << QString(501, QChar(0x0628)) << "500 نویسه";
    QTest::newRow("acquaintance name of 101") << "acquaintance" << QString(101, QChar(0x0628)) << "آشنایان";
}

// A name of exactly 100 characters and a WorkAddress of exactly 500 must pass problem() with an
// empty message and come back unchanged.
void TestCustomerStore::textsAtTheirBoundAreStored()
{
    TestEnvironment env;
    CustomerStore store(env.db());
    CustomerData c = fullCustomer(QStringLiteral("1234567891"));
    c.Customer.Name = QString(100, QChar(0x0628));
    c.Customer.WorkAddress = QString(500, QChar(0x067E));
    QCOMPARE(CustomerStore::problem(c), QString());
    store.save(c);
    const CustomerData back = store.load(QStringLiteral("1234567891"));
    QCOMPARE(back.Customer.Name, c.Customer.Name);
    QCOMPARE(back.Customer.WorkAddress, c.Customer.WorkAddress);
}

void TestCustomerStore::refusedDataWritesNothing()
{
    QFETCH(QString, what);
    QFETCH(QString, value);
    QFETCH(QString, messagePart);
    TestEnvironment env;
    CustomerStore store(env.db());
    // The same code is saved first, so the refused save would overwrite an existing customer if it
    // wrote anything.
    store.save(fullCustomer(QStringLiteral("1234567891")));
    const QStringList before = dump(env.db());

    CustomerData c = fullCustomer(QStringLiteral("1234567891"));
    // The final else covers the "guarantorCode" rows.
    if (what == QLatin1String("code"))
        c.Customer.Code = value;
    else if (what == QLatin1String("salary"))
        c.Customer.WorkSalary = value;
    else if (what == QLatin1String("guarantorSalary"))
        c.Guarantors[0].WorkSalary = value;
    else if (what == QLatin1String("name"))
        c.Customer.Name = value;
    else if (what == QLatin1String("guarantorFamily"))
        c.Guarantors[0].Family = value;
    else if (what == QLatin1String("address"))
        c.Customer.HomeAddress = value;
    else if (what == QLatin1String("acquaintance")) {
        QVERIFY(!c.Acquaintances.isEmpty());
        c.Acquaintances[0].Name = value;
    } else
        c.Guarantors[0].Code = value;
    // On failure, QVERIFY2 prints the message problem() actually returned.
    QVERIFY2(CustomerStore::problem(c).contains(messagePart), qPrintable(CustomerStore::problem(c)));
    bool thrown = false;
    try {
        store.save(c);
    } catch (const DbError &e) {
        thrown = true;
        // The thrown message must carry the same substring as problem(). It is checked only if
        // save throws; the thrown flag catches the case where it does not.
        QVERIFY(e.userMessage().contains(messagePart));
    }
    QVERIFY(thrown);
    // Identical dumps show that no row was written, changed or deleted before the refusal.
    QCOMPARE(dump(env.db()), before);
}

// Each row gives the table and an optional condition on the NEW row under which FailingWrite makes
// a BEFORE INSERT fail. The empty condition applies to every insert into Files.
void TestCustomerStore::failureMidSaveLeavesDatabase_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");
    QTest::newRow("documents") << "Files" << "";
    QTest::newRow("guarantor acquaintances") << "Customers" << "NEW.CUST_Type = 'SPONSORREAGENT'";
    QTest::newRow("customer row") << "Customers" << "NEW.CUST_Type = 'CUSTOMER'";
}

void TestCustomerStore::failureMidSaveLeavesDatabase()
{
    QFETCH(QString, table);
    QFETCH(QString, condition);
    TestEnvironment env;
    CustomerStore store(env.db());
    const CustomerData original = fullCustomer(QStringLiteral("2271930413"));
    store.save(original);
    // A second customer is saved so the dump also proves an aborted save leaves other customers
    // alone.
    store.save(fullCustomer(QStringLiteral("9876543210")));
    const QStringList before = dump(env.db());

    FailingWrite failing(env.db(), QStringLiteral("BEFORE INSERT"), table, condition);
    // The change touches the name, the guarantors, the acquaintances and the documents, so any
    // partial write would show in the dump.
    CustomerData changed = original;
    changed.Customer.Name = QStringLiteral("تغییر");
    changed.Guarantors.removeFirst();
    changed.Acquaintances.clear();
    changed.Documents << DocumentData{QStringLiteral("3"), QStringLiteral("سایر"), QString(), QString()};
    QVERIFY_THROWS_EXCEPTION(DbError, store.save(changed));

    // Equal dumps mean every step of the failed save was undone, including deletions of the old
    // child rows.
    QCOMPARE(dump(env.db()), before);
    CustomerData want = original;
    compare(store.load(QStringLiteral("2271930413")), want);
    // The connection is usable again after the failure.
    failing.remove();
    store.save(changed);
    QCOMPARE(store.load(QStringLiteral("2271930413")).Customer.Name, QStringLiteral("تغییر"));
}

void TestCustomerStore::saveAndRemoveKeepOtherCustomers()
{
    TestEnvironment env;
    CustomerStore store(env.db());
    // b is a second valid code; a uses the leading-zero form so removal can be tested with its
    // eight-digit form.
    const QString a = QStringLiteral("0012345679"), b = QStringLiteral("3128567001");
    CustomerData customerA = fullCustomer(a);
    CustomerData customerB = fullCustomer(b);
    // A is also a guarantor of B, with acquaintances of its own there.
    customerB.Guarantors[0].Code = a;
    customerB.GuarantorAcquaintances[0].Owner = a;
    store.save(customerA);
    store.save(customerB);
    // A document of an invoice that carries A's code.
    Sql::run(env.db(), "INSERT INTO Files (FILE_ID, FILE_Type, FILE_Use_Path, FILE_CUST_Code) VALUES (1, 'چک', 'INVOICE', ?)",
             {12345679});

    // Saving A again touches nothing of B.
    customerA.Guarantors.clear();
    customerA.GuarantorAcquaintances.clear();
    // Saving A with no guarantors must not delete B's guarantor rows, even though they hold A's
    // code.
    store.save(customerA);
    compare(store.load(b), customerB);

    // Removal by the eight-digit form must find the customer stored as 0012345679.
    store.removeCustomer(QStringLiteral("12345679"));
    // After removal, load reports Found false and every list is empty.
    const CustomerData gone = store.load(a);
    QVERIFY(!gone.Found);
    QVERIFY(gone.Guarantors.isEmpty());
    QVERIFY(gone.Acquaintances.isEmpty());
    QVERIFY(gone.GuarantorAcquaintances.isEmpty());
    QVERIFY(gone.Documents.isEmpty());
    compare(store.load(b), customerB);
    // The invoice row with A's code survives; removal deletes only the customer's own documents.
    QCOMPARE(Sql::scalar(env.db(), "SELECT FILE_Use_Path FROM Files WHERE FILE_CUST_Code = ?", {12345679}).toString(),
             QStringLiteral("INVOICE"));
}

void TestCustomerStore::salaryStoredByAnOlderFileShowsExactlyAndMustBeMadeWhole()
{
    TestEnvironment env;
    CustomerStore store(env.db());
    CustomerData c = fullCustomer(QStringLiteral("1234567891"));
    store.save(c);
    // Puts a four-decimal salary in the column directly, a value save itself would refuse.
    Sql::run(env.db(), "UPDATE Customers SET CUST_Work_Salary = 1500.1234 WHERE CUST_Type = 'CUSTOMER'");
    CustomerData loaded = store.load(QStringLiteral("1234567891"));
    QCOMPARE(loaded.Customer.WorkSalary, QStringLiteral("1500.1234")); // not rounded to "1500.12"
    // Saved again as shown, it is refused rather than silently changed.
    QCOMPARE(CustomerStore::problem(loaded), CustomerStore::salaryMessage());
    QVERIFY_THROWS_EXCEPTION(DbError, store.save(loaded));
    // The refused save left the stored salary exactly as it was.
    QCOMPARE(Sql::scalar(env.db(), "SELECT CUST_Work_Salary FROM Customers WHERE CUST_Type = 'CUSTOMER'").toDouble(), 1500.1234);
    // Made whole, it is stored and comes back as typed.
    loaded.Customer.WorkSalary = QStringLiteral("1500");
    store.save(loaded);
    QCOMPARE(store.load(QStringLiteral("1234567891")).Customer.WorkSalary, QStringLiteral("1500"));
}

// 0xD83D is a high surrogate with no low surrogate after it. At the middle, end and start of a
// text, the lone surrogate must vanish while the letter next to it is kept intact.
void TestCustomerStore::halfEmojiIsDroppedNotMergedWithTheNextLetter()
{
    TestEnvironment env;
    CustomerStore store(env.db());
    CustomerData c = fullCustomer(QStringLiteral("1234567891"));
    const QChar high(0xD83D);
    c.Customer.Name = QStringLiteral("رض") + high + QStringLiteral("ا");
    c.Customer.HomeAddress = QStringLiteral("تهران") + high;
    c.Acquaintances[0].Family = high + QStringLiteral("محمدی");
    store.save(c);
    const CustomerData back = store.load(QStringLiteral("1234567891"));
    QCOMPARE(back.Customer.Name, QStringLiteral("رضا"));
    QCOMPARE(back.Customer.HomeAddress, QStringLiteral("تهران"));
    QCOMPARE(back.Acquaintances[0].Family, QStringLiteral("محمدی"));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestCustomerStore)
#include "tst_customerstore.moc"
