/*
 * Tests CustomerDraft, the in-memory form of a customer with guarantors, acquaintances and
 * documents, without any window. The draft checks a guarantor before adding or replacing one and
 * the whole customer before a save, keeps each guarantor's acquaintances under that guarantor's
 * code, and converts to and from the CustomerData that CustomerStore writes and reads. Each test
 * copies sample(), changes one thing and compares the returned Problem (message, field, missing
 * flag) or the lists that guarantors() and toData() give back. A refused change returns a Problem
 * and leaves the draft as it was.
 */
#include "TestEnvironment.h"
#include "common/MoneyBounds.h"
#include "masterdata/CustomerDraft.h"
#include "masterdata/CustomerStore.h"

#include <QtTest>

namespace {
// The texts the draft returns in Problem::message, compared whole; kDuplicate is the one for a
// guarantor code already in the draft, and the two missing-code texts differ for customer and
// guarantor.
const QString kBadCode = QStringLiteral("کدملی درج شده اشتباه می باشد. لطفاً اصلاح نمایید.");
const QString kNoCustomerCode = QStringLiteral("درج کدملی مشتری الزامی می باشد. لطفاً آن را درج نمایید.");
const QString kNoGuarantorCode = QStringLiteral("درج کدملی ضامن الزامی می باشد. لطفاً آن را درج نمایید.");
const QString kDuplicate = QStringLiteral("کدملی ضامن برای این مشتری تکراری می باشد. لطفاً بررسی نمایید.");
using Field = CustomerDraft::Field;

// Fills only code, sex, name, family and salary; the salary defaults to a plain number, so a row
// tests the code alone unless it passes another salary.
PersonData person(const QString &code, const QString &name, const QString &salary = QStringLiteral("1000"))
{
    PersonData p;
    p.Code = code;
    p.Sex = QStringLiteral("آقا");
    p.Name = name;
    p.Family = QStringLiteral("کریمی");
    p.WorkSalary = salary;
    return p;
}

// The owner given here is what the draft is expected to replace with the guarantor's code, so
// callers pass empty or unrelated owners.
AcquaintanceData acquaintance(const QString &owner, const QString &name)
{
    return {owner, name, QStringLiteral("محمدی"), QStringLiteral("برادر"), QStringLiteral("021-1"), QStringLiteral("0912")};
}

// Flattens the rows to "owner:name" in their order, so a whole list compares as one QStringList.
QStringList ownersAndNames(const QList<AcquaintanceData> &rows)
{
    QStringList out;
    for (const AcquaintanceData &a : rows)
        out << a.Owner + QLatin1Char(':') + a.Name;
    return out;
}

// A customer with two guarantors; the first brought two acquaintances.
CustomerDraft sample()
{
    CustomerDraft d;
    d.customer = person(QStringLiteral("0012345679"), QStringLiteral("لیلا"));
    d.acquaintances << acquaintance(QStringLiteral("1"), QStringLiteral("سارا"));
    // Both acquaintances are typed with owners ("" and "9") that are not the guarantor's code;
    // putGuarantor without an index appends the guarantor at the end.
    d.putGuarantor(person(QStringLiteral("1234567891"), QStringLiteral("حسن")),
                   {acquaintance(QString(), QStringLiteral("نادر")), acquaintance(QStringLiteral("9"), QStringLiteral("ژاله"))});
    d.putGuarantor(person(QStringLiteral("0550123458"), QStringLiteral("مریم")), {});
    return d;
}
} // namespace

class TestCustomerDraft : public QObject
{
    Q_OBJECT
private slots:
    void guarantorChecks_data();
    void guarantorChecks();
    void refusedGuarantorChangesNothing();
    void acquaintancesBelongToTheirGuarantor();
    void saveChecks_data();
    void saveChecks();
    void roundTripThroughTheStore();
    void strayStoredAcquaintancesAreKept();
};

void TestCustomerDraft::guarantorChecks_data()
{
    // replacing is the index of the guarantor being replaced, -1 for a new one; field holds a
    // CustomerDraft::Field cast to int; missing separates an empty code from a wrong one.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("salary");
    QTest::addColumn<int>("replacing");
    QTest::addColumn<QString>("message"); // empty: taken
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("missing");

    // Fields are stored as ints because the data columns are declared as int.
    const int code = int(Field::Code), salary = int(Field::Salary), none = int(Field::None);
    const QString salaryMessage = CustomerStore::salaryMessage();
    // The code is checked before the salary, whichever is wrong.
    QTest::newRow("no code, wordy salary") << QString() << QStringLiteral("بسیار") << -1 << kNoGuarantorCode << code << true;
    // A code of spaces only counts as missing, not as wrong, so the code is trimmed before it is
    // checked.
    QTest::newRow("blank code") << QStringLiteral("  ") << QStringLiteral("1") << -1 << kNoGuarantorCode << code << true;
    QTest::newRow("wrong check digit") << QStringLiteral("1234567890") << QStringLiteral("1") << -1 << kBadCode << code << false;
    QTest::newRow("letters") << QStringLiteral("12a4567891") << QStringLiteral("1") << -1 << kBadCode << code << false;
    // 1234567891 is the first guarantor of sample(): the duplicate is reported and the bad salary
    // is never reached.
    QTest::newRow("listed, wordy salary") << QStringLiteral("1234567891") << QStringLiteral("بسیار") << -1 << kDuplicate << code
                                          << false;
    // 550123458 matches 0550123458 with its leading zero left off, so codes are compared as the
    // same number.
    QTest::newRow("listed, short form") << QStringLiteral("550123458") << QStringLiteral("1") << -1 << kDuplicate << code << false;
    // Replacing guarantor 0 with guarantor 1's code still collides with guarantor 1.
    QTest::newRow("listed as another guarantor") << QStringLiteral("0550123458") << QStringLiteral("1") << 0 << kDuplicate << code
                                                 << false;
    // Replacing guarantor 1 with its own code is accepted: the slot being replaced is left out of
    // the duplicate search.
    QTest::newRow("itself") << QStringLiteral("0550123458") << QStringLiteral("1") << 1 << QString() << none << false;
    // 3128567001 is in no draft list and passes the code check, so only the salary decides; the
    // text comes from CustomerStore::salaryMessage so both places give the same wording.
    QTest::newRow("wordy salary") << QStringLiteral("3128567001") << QStringLiteral("بسیار") << -1 << salaryMessage << salary
                                  << false;
    QTest::newRow("salary with a fraction") << QStringLiteral("3128567001") << QStringLiteral("10.5") << -1 << salaryMessage
                                            << salary << false;
    // An empty salary is accepted.
    QTest::newRow("new") << QStringLiteral("3128567001") << QString() << -1 << QString() << none << false;
}

void TestCustomerDraft::guarantorChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, salary);
    QFETCH(int, replacing);
    QFETCH(QString, message);
    QFETCH(int, field);
    QFETCH(bool, missing);
    const CustomerDraft d = sample();
    // guarantorProblem only checks and changes nothing; the second argument is the index being
    // replaced.
    const CustomerDraft::Problem p = d.guarantorProblem(person(code, QStringLiteral("تازه"), salary), replacing);
    QCOMPARE(p.message, message);
    QCOMPARE(int(p.field), field);
    QCOMPARE(p.missing, missing);
}

void TestCustomerDraft::refusedGuarantorChangesNothing()
{
    CustomerDraft d = sample();
    // Copy of the list taken before the refused call, compared whole afterwards.
    const QList<Guarantor> before = d.guarantors();
    // Replacing the second guarantor by the first's code is refused: both stay as they were.
    const CustomerDraft::Problem p =
        d.putGuarantor(person(QStringLiteral("1234567891"), QStringLiteral("دیگر")), {acquaintance({}, QStringLiteral("x"))}, 1);
    QCOMPARE(p.message, kDuplicate);
    // Neither the person nor the acquaintances passed in reached the draft.
    QCOMPARE(d.guarantors(), before);
}

void TestCustomerDraft::acquaintancesBelongToTheirGuarantor()
{
    CustomerDraft d = sample();
    // Whatever owner they were typed with, they are the guarantor's.
    QCOMPARE(ownersAndNames(d.guarantors()[0].acquaintances),
             (QStringList{QStringLiteral("1234567891:نادر"), QStringLiteral("1234567891:ژاله")}));

    // A guarantor whose code is corrected takes its acquaintances along to the new code.
    Guarantor first = d.guarantors()[0];
    // Written with spaces around it; the draft stores it trimmed.
    first.person.Code = QStringLiteral(" 3128567001 ");
    // Index 0 replaces the first guarantor in place; isNone() means no problem was found.
    QVERIFY(d.putGuarantor(first.person, first.acquaintances, 0).isNone());
    QCOMPARE(d.guarantors()[0].person.Code, QStringLiteral("3128567001"));
    // toData flattens guarantor acquaintances into GuarantorAcquaintances, each owned by its
    // guarantor's current code.
    const CustomerData data = d.toData();
    QCOMPARE(ownersAndNames(data.GuarantorAcquaintances),
             (QStringList{QStringLiteral("3128567001:نادر"), QStringLiteral("3128567001:ژاله")}));
    // The old code is free again for another guarantor.
    QVERIFY(d.guarantorProblem(person(QStringLiteral("1234567891"), QStringLiteral("حسن"))).isNone());

    // A removed guarantor takes its acquaintances with it; the other keeps its place and its own.
    QVERIFY(d.putGuarantor(person(QStringLiteral("1234567891"), QStringLiteral("سوم")), {acquaintance({}, QStringLiteral("آرش"))})
                .isNone());
    // The draft now holds 3128567001 (with two acquaintances), 0550123458 and the new 1234567891;
    // removing index 0 drops the first and both its acquaintances.
    d.removeGuarantor(0);
    const CustomerData left = d.toData();
    // The two left keep their order, so 0550123458 moves up to index 0.
    QCOMPARE(left.Guarantors.size(), 2);
    QCOMPARE(left.Guarantors[0].Code, QStringLiteral("0550123458"));
    QCOMPARE(ownersAndNames(left.GuarantorAcquaintances), QStringList{QStringLiteral("1234567891:آرش")});
    d.removeGuarantor(5); // out of range: nothing happens
    QCOMPARE(d.toData().Guarantors, left.Guarantors);
}

void TestCustomerDraft::saveChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("salary");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");

    // One character over kMaxNameLength.
    const QString longName(MoneyBounds::kMaxNameLength + 1, QChar(u'ن'));
    QTest::newRow("no code, wordy salary") << QString() << QStringLiteral("بسیار") << QStringLiteral("لیلا") << kNoCustomerCode
                                           << int(Field::Code);
    QTest::newRow("wrong code, wordy salary") << QStringLiteral("0012345678") << QStringLiteral("بسیار") << QStringLiteral("لیلا")
                                              << kBadCode << int(Field::Code);
    // The salary is reported before the name length; the length problem names no single field, so
    // it comes with Field::None.
    QTest::newRow("wordy salary, long name") << QStringLiteral("0012345679") << QStringLiteral("بسیار") << longName
                                             << CustomerStore::salaryMessage() << int(Field::Salary);
    // The message is built from the field label and the limit, as the draft builds it.
    QTest::newRow("long name") << QStringLiteral("0012345679") << QStringLiteral("1") << longName
                               << MoneyBounds::textLengthMessage(QStringLiteral("هر یک از مشخصات"), MoneyBounds::kMaxNameLength)
                               << int(Field::None);
    QTest::newRow("fine") << QStringLiteral("0012345679") << QStringLiteral("1") << QStringLiteral("لیلا") << QString()
                          << int(Field::None);
}

void TestCustomerDraft::saveChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, salary);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, field);
    CustomerDraft d = sample();
    // Only the customer is replaced; the guarantors of sample() stay valid, so the customer's
    // fields alone decide.
    d.customer = person(code, name, salary);
    const CustomerDraft::Problem p = d.saveProblem();
    QCOMPARE(p.message, message);
    QCOMPARE(int(p.field), field);
    // missing is true only for the empty code row.
    QCOMPARE(p.missing, code.isEmpty());
}

void TestCustomerDraft::roundTripThroughTheStore()
{
    TestEnvironment env;
    // A fresh TestEnvironment database for each run, written through the real store.
    CustomerStore store(env.db());
    CustomerDraft d = sample();
    // One document added so documents take part in the round trip.
    d.documents << DocumentData{QStringLiteral("1"), QStringLiteral("چک"), QStringLiteral("a.pdf"), QStringLiteral("/x/a.pdf")};
    store.save(d.toData());

    const CustomerData loaded = store.load(QStringLiteral("0012345679"));
    // fromData regroups the flat GuarantorAcquaintances list under the guarantors by owner code.
    CustomerDraft again = CustomerDraft::fromData(loaded);
    QCOMPARE(again.guarantors(), d.guarantors());
    QCOMPARE(again.acquaintances, d.acquaintances);
    QCOMPARE(again.documents, d.documents);
    // The draft keeps the Stamp it was built from, so a later save from it hands the same stamp
    // back to the store.
    QCOMPARE(again.stamp, loaded.Stamp);

    // Edited and saved over what was loaded, the stored rows follow the draft.
    Guarantor second = again.guarantors()[1];
    // Typed with an empty owner; it is expected back under 0550123458.
    second.acquaintances << acquaintance(QString(), QStringLiteral("بهرام"));
    QVERIFY(again.putGuarantor(second.person, second.acquaintances, 1).isNone());
    // Removes 1234567891 together with its two acquaintances; the saved rows must lose them too.
    again.removeGuarantor(0);
    store.save(again.toData());
    const CustomerDraft stored = CustomerDraft::fromData(store.load(QStringLiteral("0012345679")));
    QCOMPARE(stored.guarantors().size(), 1);
    QCOMPARE(stored.guarantors()[0].person, second.person);
    // Only the acquaintance added while editing remains, owned by the surviving guarantor's code.
    QCOMPARE(ownersAndNames(stored.guarantors()[0].acquaintances), QStringList{QStringLiteral("0550123458:بهرام")});
}

void TestCustomerDraft::strayStoredAcquaintancesAreKept()
{
    // An acquaintance stored under a guarantor the customer no longer has, and one under a
    // guarantor's code written in its short form.
    CustomerData data;
    // 3128567001 is not among this customer's guarantors, so its acquaintance belongs to no
    // guarantor.
    data.Customer = person(QStringLiteral("0012345679"), QStringLiteral("لیلا"));
    data.Guarantors << person(QStringLiteral("0550123458"), QStringLiteral("مریم"));
    // The second owner is 0550123458 without its leading zero.
    data.GuarantorAcquaintances << acquaintance(QStringLiteral("3128567001"), QStringLiteral("گمشده"))
                                << acquaintance(QStringLiteral("550123458"), QStringLiteral("کوتاه"));
    CustomerDraft d = CustomerDraft::fromData(data);
    // Matched to the guarantor, it keeps its owner text as stored while it is in the draft; the
    // stray one is in no guarantor's list.
    QCOMPARE(ownersAndNames(d.guarantors()[0].acquaintances), QStringList{QStringLiteral("550123458:کوتاه")});
    // Saved again, neither is lost; the guarantor's own one is written under its code.
    QCOMPARE(ownersAndNames(d.toData().GuarantorAcquaintances),
             (QStringList{QStringLiteral("0550123458:کوتاه"), QStringLiteral("3128567001:گمشده")}));
}

// QTEST_GUILESS_MAIN is enough here, since no widget is built.
QTEST_GUILESS_MAIN(TestCustomerDraft)
#include "tst_customerdraft.moc"
