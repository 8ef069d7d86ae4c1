/*
 * Reads a customer's installment schedule rows and ledger payments, and shapes them for the
 * statement grid and the printed page. lines and customer share kFrom, which joins each schedule
 * row to its invoice and to that invoice's CUSTOMER-type customer; payments reads the Payments
 * ledger on its own. cells, headers and columnWidths describe the same fifteen columns in one
 * order, and totals sums lines with overflow checks. pageData runs lines, customer, totals and
 * payments for one code and gathers the template map. Each query matches the code through
 * ArrearsFilter::codeMatch, and a blank code returns nothing.
 */
#include "CustomerStatementStore.h"
#include "data/DbError.h"
#include "sales/PaymentLedger.h"
#include "ArrearsFilter.h"
#include "data/Sql.h"
#include "data/SqlDialect.h"
#include "masterdata/CustomerStore.h"
#include "sales/InstallmentPayment.h"
#include "sales/InvoiceListStore.h"

#include <QSqlQuery>
#include <cmath>

namespace {
// Amounts of the payment are stored as text ("0" until paid); a fraction is rounded.
qint64 whole(const QVariant &v)
{
    // Example: "1200" parses as 1200. "1200.6" fails toLongLong and rounds to 1201. Empty or
    // non-numeric text gives 0, and so does a value at or beyond 9.2e18, which llround could not
    // fit into qint64.
    const QString t = Sql::text(v).trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok)
        return n;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d) && std::fabs(d) < 9.2e18 ? std::llround(d) : 0;
}

// Amounts use the invoice list's formatting, so both screens show a sum the same way.
QString amount(qint64 v) { return InvoiceListStore::amountText(v); }

// kFrom ends in the WHERE, so callers append only ORDER BY. Its one `?` is the customer code.
// Invoices without schedule rows produce no joined rows, so a customer with only such invoices
// matches nothing.
const QString kFrom = QStringLiteral(
    " FROM Installments s JOIN InvoiceList i ON s.INSM_INVL_No = i.INVL_No "
    "JOIN Customers c ON c.CUST_Type = 'CUSTOMER' AND c.CUST_Code = i.INVL_CUST_Code "
    "WHERE i.INVL_CUST_Code = ?");
} // namespace

QList<StatementLine> CustomerStatementStore::lines(const QString &customerCode) const
{
    QList<StatementLine> lines;
    if (customerCode.trimmed().isEmpty())
        return lines;
    // The fee is read through the dialect's whole-number expression, and whole() then parses it
    // like the text amounts.
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT i.INVL_No, i.INVL_Date, s.INSM_Row, s.INSM_TDate, ") +
                               SqlDialect::of(m_db).wholeNumber(QStringLiteral("s.INSM_Fee")) +
                               QStringLiteral(", s.INSM_Delay_Day, s.INSM_Delay_Fee, s.INSM_Status, s.INSM_Pay_Date, "
                                          "s.INSM_Payed_Fee, s.INSM_Pay_Time, s.INSM_Tracking_Code, s.INSM_Pay_Mode, "
                                          "s.INSM_Pay_Description") +
                               kFrom + QStringLiteral(" ORDER BY i.INVL_No, s.INSM_Row"),
                           {ArrearsFilter::codeMatch(customerCode)});
    while (q.next()) {
        StatementLine l;
        l.invoiceNo = whole(q.value(0));
        l.invoiceDate = Sql::text(q.value(1)).trimmed();
        l.row = int(whole(q.value(2)));
        l.dueDate = Sql::text(q.value(3)).trimmed();
        l.fee = whole(q.value(4));
        l.delayDays = whole(q.value(5));
        l.delayFee = whole(q.value(6));
        l.status = Sql::text(q.value(7)).trimmed();
        l.payDate = Sql::text(q.value(8)).trimmed();
        // The paid amount is stored as text, "0" until paid, so whole() gives 0 for unpaid rows.
        l.paid = whole(q.value(9));
        l.payTime = Sql::text(q.value(10)).trimmed();
        l.trackingCode = Sql::text(q.value(11)).trimmed();
        l.payMode = Sql::text(q.value(12)).trimmed();
        l.description = Sql::text(q.value(13)).trimmed();
        lines.append(l);
    }
    return lines;
}

StatementCustomer CustomerStatementStore::customer(const QString &customerCode) const
{
    StatementCustomer c;
    if (customerCode.trimmed().isEmpty())
        return c;
    // The customer join follows the invoice's customer code, so every row names the same customer;
    // the first row by invoice and row supplies the fields.
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT i.INVL_CUST_Code, c.CUST_Name, c.CUST_Family, c.CUST_Tel1, "
                                          "c.CUST_Mobile1, c.CUST_Home_Address") +
                               kFrom + QStringLiteral(" ORDER BY i.INVL_No, s.INSM_Row LIMIT 1"),
                           {ArrearsFilter::codeMatch(customerCode)});
    // No statement rows means an empty StatementCustomer, even when the customer exists or has
    // payments.
    if (!q.next())
        return c;
    c.code = CustomerStore::codeText(q.value(0));
    c.name = Sql::text(q.value(1)).trimmed() + QLatin1Char(' ') + Sql::text(q.value(2)).trimmed();
    c.phone = Sql::text(q.value(3)).trimmed();
    c.mobile = Sql::text(q.value(4)).trimmed();
    c.address = Sql::text(q.value(5)).trimmed();
    return c;
}

QStringList CustomerStatementStore::headers()
{
    return {QStringLiteral("شماره قسط"),   QStringLiteral("تاریخ قسط"),    QStringLiteral("مبلغ قسط"),
            QStringLiteral("روزهای دیرکرد"), QStringLiteral("مبلغ دیرکرد"),  QStringLiteral("وضعیت پرداخت"),
            QStringLiteral("تاریخ پرداخت"), QStringLiteral("مبلغ پرداختی"), QStringLiteral("مانده پرداختی"),
            QStringLiteral("ساعت پرداخت"),  QStringLiteral("کد رهگیری"),    QStringLiteral("نحوه پرداخت"),
            QStringLiteral("شرح"),          QStringLiteral("فاکتور"),       QStringLiteral("تاریخ فاکتور")};
}

// There are fifteen widths, one per header in the same order, and the description column is the
// widest at 240.
QList<int> CustomerStatementStore::columnWidths() { return {90, 85, 90, 90, 90, 100, 90, 90, 90, 90, 90, 90, 240, 80, 80}; }

QStringList CustomerStatementStore::cells(const StatementLine &l)
{
    // Row 0, the prepayment, is shown through InstallmentPayment::rowText like the other rows. The
    // cells follow the order of headers().
    return {InstallmentPayment::rowText(l.row),
            l.dueDate,
            amount(l.fee),
            QString::number(l.delayDays),
            amount(l.delayFee),
            l.status,
            l.payDate,
            amount(l.paid),
            amount(l.left()),
            l.payTime,
            l.trackingCode,
            l.payMode,
            l.description,
            QString::number(l.invoiceNo),
            l.invoiceDate};
}

CustomerStatementStore::Totals CustomerStatementStore::totals(const QList<StatementLine> &lines)
{
    // Per line, due adds fee, paid adds paid, and left adds fee + delayFee - paid. Example: fee
    // 1000, delay fee 50 and paid 600 add 1000, 600 and 450. due leaves out delay fees, so
    // totalLeft can exceed totalFee minus totalPaid.
    Totals t;
    for (const StatementLine &l : lines) {
        qint64 left = 0;
        // Each builtin returns true when its result overflowed qint64. The || chain stops at the
        // first overflow and throws, instead of returning a wrapped sum.
        if (__builtin_add_overflow(t.due, l.fee, &t.due) || __builtin_add_overflow(t.paid, l.paid, &t.paid) ||
            __builtin_add_overflow(l.fee, l.delayFee, &left) || __builtin_sub_overflow(left, l.paid, &left) ||
            __builtin_add_overflow(t.left, left, &t.left))
            throw DbError(QStringLiteral("جمع مبالغ صورت وضعیت از حد مجاز برنامه بیشتر است و محاسبه نشد."),
                          QStringLiteral("64-bit overflow"));
    }
    return t;
}

QList<StatementPayment> CustomerStatementStore::payments(const QString &customerCode) const
{
    QList<StatementPayment> list;
    if (customerCode.trimmed().isEmpty())
        return list;
    // Records come by receipt number, with the amount read through the whole-number expression as
    // in lines().
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT PAY_No, PAY_Kind, PAY_Date, PAY_Time, PAY_INVL_No, ") +
                               SqlDialect::of(m_db).wholeNumber(QStringLiteral("PAY_Amount")) +
                               QStringLiteral(", PAY_Pay_Mode, PAY_Tracking_Code, PAY_Reverses, PAY_Reversed_By FROM Payments "
                                          "WHERE PAY_CUST_Code = ? ORDER BY PAY_No"),
                           {ArrearsFilter::codeMatch(customerCode)});
    while (q.next()) {
        StatementPayment p;
        p.receiptNo = whole(q.value(0));
        p.kind = PaymentLedger::kindText(Sql::text(q.value(1)));
        p.date = Sql::text(q.value(2)).trimmed();
        p.time = Sql::text(q.value(3)).trimmed();
        p.invoiceNo = whole(q.value(4));
        p.amount = whole(q.value(5));
        p.payMode = Sql::text(q.value(6)).trimmed();
        p.trackingCode = Sql::text(q.value(7)).trimmed();
        // PAY_Reverses set means this record reverses that receipt. Otherwise PAY_Reversed_By set
        // means a later receipt reversed it. Reverses is checked first, so a record carrying both
        // shows only the first note.
        if (!q.value(8).isNull())
            p.note = QStringLiteral("برگشت رسید %1").arg(whole(q.value(8)));
        else if (!q.value(9).isNull())
            p.note = QStringLiteral("برگشت خورده با رسید %1").arg(whole(q.value(9)));
        list.append(p);
    }
    return list;
}

QStringList CustomerStatementStore::paymentHeaders()
{
    return {QStringLiteral("شماره رسید"), QStringLiteral("نوع"),         QStringLiteral("تاریخ"),
            QStringLiteral("ساعت"),       QStringLiteral("فاکتور"),      QStringLiteral("مبلغ"),
            QStringLiteral("نحوه پرداخت"), QStringLiteral("کد رهگیری"), QStringLiteral("توضیح")};
}

QStringList CustomerStatementStore::paymentCells(const StatementPayment &p)
{
    return {QString::number(p.receiptNo), p.kind,         p.date,           p.time,  QString::number(p.invoiceNo),
            amount(p.amount),             p.payMode,      p.trackingCode,   p.note};
}

QVariantMap CustomerStatementStore::pageData(const QString &customerCode) const
{
    const QList<StatementLine> all = lines(customerCode);
    const StatementCustomer who = customer(customerCode);
    QVariantList rows;
    for (const StatementLine &l : all) {
        QVariantMap m;
        // Line is taken before the append, so it runs 1, 2, ... in statement order.
        m.insert(QStringLiteral("Line"), QString::number(rows.size() + 1));
        m.insert(QStringLiteral("INVL_No"), QString::number(l.invoiceNo));
        m.insert(QStringLiteral("INSM_Row"), InstallmentPayment::rowText(l.row));
        m.insert(QStringLiteral("INSM_TDate"), l.dueDate);
        m.insert(QStringLiteral("INSM_Fee"), amount(l.fee));
        m.insert(QStringLiteral("INSM_Delay_Day"), QString::number(l.delayDays));
        m.insert(QStringLiteral("INSM_Delay_Fee"), amount(l.delayFee));
        m.insert(QStringLiteral("INSM_Status"), l.status);
        m.insert(QStringLiteral("INSM_Pay_Date"), l.payDate);
        m.insert(QStringLiteral("INSM_Pay_Time"), l.payTime);
        m.insert(QStringLiteral("INSM_Tracking_Code"), l.trackingCode);
        m.insert(QStringLiteral("INSM_Pay_Mode"), l.payMode);
        m.insert(QStringLiteral("INSM_Payed_Fee"), amount(l.paid));
        m.insert(QStringLiteral("Left"), amount(l.left()));
        rows.append(m);
    }
    // totals can throw here, before any page is returned.
    const Totals t = totals(all);
    QVariantList paid;
    for (const StatementPayment &p : payments(customerCode))
        paid.append(QVariantMap{{QStringLiteral("PAY_No"), QString::number(p.receiptNo)},
                                {QStringLiteral("Kind"), p.kind},
                                {QStringLiteral("PAY_Date"), p.date},
                                {QStringLiteral("INVL_No"), QString::number(p.invoiceNo)},
                                {QStringLiteral("Amount"), amount(p.amount)},
                                {QStringLiteral("PayMode"), p.payMode},
                                {QStringLiteral("TrackingCode"), p.trackingCode},
                                {QStringLiteral("Note"), p.note}});
    QVariantMap page;
    page.insert(QStringLiteral("payments"), paid);
    // hasPayments lets the template leave out the payments section when the ledger has no records.
    page.insert(QStringLiteral("hasPayments"), !paid.isEmpty());
    page.insert(QStringLiteral("title"), QStringLiteral("صورت وضعیت پرداخت های مشتری"));
    // These fields come from customer(), so they stay empty when the customer has payments but no
    // schedule rows.
    page.insert(QStringLiteral("INVL_CUST_Code"), who.code);
    page.insert(QStringLiteral("CUST_Name"), who.name);
    page.insert(QStringLiteral("CUST_Tel1"), who.phone);
    page.insert(QStringLiteral("CUST_Mobile1"), who.mobile);
    page.insert(QStringLiteral("CUST_Home_Address"), who.address);
    page.insert(QStringLiteral("rows"), rows);
    page.insert(QStringLiteral("totalFee"), amount(t.due));
    page.insert(QStringLiteral("totalPaid"), amount(t.paid));
    page.insert(QStringLiteral("totalLeft"), amount(t.left));
    return page;
}
