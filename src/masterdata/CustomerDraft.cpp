/*
 * Holds the customer being edited as plain data and converts it to and from the CustomerData the
 * store writes. fromData spreads stored guarantor acquaintances over the guarantors by their Owner
 * code and keeps unmatched rows aside. toData reassembles them, stamps each guarantor's code as
 * Owner, and drops blank rows and guarantors without a code. putGuarantor and saveProblem run
 * their checks in a fixed order and return the first failure as a Problem; a refused putGuarantor
 * leaves the draft unchanged.
 */
#include "CustomerDraft.h"
#include "CustomerStore.h"
#include "common/MoneyBounds.h"

namespace {
const QString kBadCode = QStringLiteral("کدملی درج شده اشتباه می باشد. لطفاً اصلاح نمایید.");
const QString kNoCustomerCode = QStringLiteral("درج کدملی مشتری الزامی می باشد. لطفاً آن را درج نمایید.");
} // namespace

bool CustomerDraft::isBlank(const AcquaintanceData &a)
{
    // A row is blank only when all five texts are empty after trimming; Owner is not looked at.
    for (const QString *t : {&a.Name, &a.Family, &a.Relation, &a.Tel, &a.Mobile})
        if (!t->trimmed().isEmpty())
            return false;
    return true;
}

QString CustomerDraft::acquaintanceTextProblem(const QString &text)
{
    // The store's own bound for every acquaintance text, told as it tells it.
    if (text.trimmed().size() > MoneyBounds::kMaxNameLength)
        return MoneyBounds::textLengthMessage(QStringLiteral("مشخصات آشنایان"), MoneyBounds::kMaxNameLength);
    return {};
}

QString CustomerDraft::noGuarantorCodeMessage()
{
    return QStringLiteral("درج کدملی ضامن الزامی می باشد. لطفاً آن را درج نمایید.");
}

QString CustomerDraft::duplicateGuarantorMessage()
{
    return QStringLiteral("کدملی ضامن برای این مشتری تکراری می باشد. لطفاً بررسی نمایید.");
}

CustomerDraft CustomerDraft::fromData(const CustomerData &data)
{
    CustomerDraft d;
    d.customer = data.Customer;
    d.acquaintances = data.Acquaintances;
    d.documents = data.Documents;
    d.stamp = data.Stamp;
    for (const PersonData &p : data.Guarantors)
        d.m_guarantors << Guarantor{p, {}};
    for (const AcquaintanceData &a : data.GuarantorAcquaintances) {
        // Owners are matched through guarantorIndexOf, so surrounding spaces or another spelling
        // of the same number still finds the guarantor.
        const int owner = d.guarantorIndexOf(a.Owner.trimmed());
        if (owner >= 0)
            d.m_guarantors[owner].acquaintances << a;
        else
            d.m_strayAcquaintances << a;
    }
    return d;
}

CustomerData CustomerDraft::toData() const
{
    CustomerData data;
    data.Customer = customer;
    for (const AcquaintanceData &a : acquaintances)
        if (!isBlank(a))
            data.Acquaintances << a;
    data.Documents = documents;
    data.Stamp = stamp;
    for (const Guarantor &g : m_guarantors) {
        const QString code = g.person.Code.trimmed();
        // A guarantor without a code is left out together with all of its acquaintances.
        if (code.isEmpty())
            continue;
        data.Guarantors << g.person;
        for (AcquaintanceData a : g.acquaintances) {
            // Owner is reset from the trimmed code on every conversion, so rows follow a code that
            // was edited after they were added.
            a.Owner = code;
            data.GuarantorAcquaintances << a;
        }
    }
    // Stray acquaintances are written back unchanged, so saving does not drop rows whose guarantor
    // is no longer listed.
    data.GuarantorAcquaintances << m_strayAcquaintances;
    return data;
}

int CustomerDraft::guarantorIndexOf(const QString &code, int skip) const
{
    const QString wanted = code.trimmed();
    // An empty code matches nothing, not even a guarantor whose code is also empty.
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < m_guarantors.size(); ++i) {
        const QString other = m_guarantors[i].person.Code.trimmed();
        // skip keeps a guarantor that is being replaced from counting as its own duplicate; for
        // example, replacing index 2 with the same code finds no match at 2.
        if (i != skip && !other.isEmpty() && CustomerStore::sameCode(other, wanted))
            return i;
    }
    return -1;
}

CustomerDraft::Problem CustomerDraft::guarantorProblem(const PersonData &person, int replacing) const
{
    const QString code = person.Code.trimmed();
    // The missing flag is set only here, for an empty code; the other refusals leave it false.
    if (code.isEmpty())
        return {noGuarantorCodeMessage(), Field::Code, true};
    if (!CustomerStore::isNationalCode(code))
        return {kBadCode, Field::Code};
    if (guarantorIndexOf(code, replacing) >= 0)
        return {duplicateGuarantorMessage(), Field::Code};
    if (!CustomerStore::isSalary(person.WorkSalary))
        return {CustomerStore::salaryMessage(), Field::Salary};
    return {};
}

CustomerDraft::Problem CustomerDraft::putGuarantor(const PersonData &person, const QList<AcquaintanceData> &acquaintances,
                                                   int replacing)
{
    // An index past the end turns the call into an append; a negative index already means append.
    if (replacing >= m_guarantors.size())
        replacing = -1;
    Problem p = guarantorProblem(person, replacing);
    if (!p.isNone())
        return p;
    Guarantor g{person, {}};
    // The code is stored trimmed, so later guarantorIndexOf and toData calls compare the text as
    // it was checked.
    g.person.Code = person.Code.trimmed();
    for (const AcquaintanceData &a : acquaintances)
        if (!isBlank(a))
            g.acquaintances << a;
    for (AcquaintanceData &a : g.acquaintances)
        a.Owner = g.person.Code;
    // Acquaintances supplied by the caller have already had their Owner replaced with this
    // guarantor's code.
    if (replacing >= 0)
        m_guarantors[replacing] = g;
    else
        m_guarantors << g;
    return {};
}

void CustomerDraft::removeGuarantor(int index)
{
    if (index >= 0 && index < m_guarantors.size())
        m_guarantors.removeAt(index);
}

CustomerDraft::Problem CustomerDraft::saveProblem() const
{
    const QString code = customer.Code.trimmed();
    if (code.isEmpty())
        return {kNoCustomerCode, Field::Code, true};
    if (!CustomerStore::isNationalCode(code))
        return {kBadCode, Field::Code};
    if (!CustomerStore::isSalary(customer.WorkSalary))
        return {CustomerStore::salaryMessage(), Field::Salary};
    // The store's own check runs last, on toData's output; its message is empty when nothing is
    // wrong, and it is not tied to any field.
    return {CustomerStore::problem(toData()), Field::None};
}
