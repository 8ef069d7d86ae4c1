/*
 * Keeps the invoice editor's figures as parsed optionals. take*() parse what is typed into a line
 * or cheque and store it, padding the lists up to that row. problem() then reports the first
 * figure the store would refuse. fromRecord and fillRecord copy lines, cheques, files and terms
 * between the draft and an InvoiceRecord, renumbering items, cheques and files by position.
 */
#include "InvoiceDraft.h"
#include "common/MoneyBounds.h"

#include <QLocale>
#include <climits>
#include <cmath>

std::optional<qint64> InvoiceDraft::Line::total() const
{
    // A line whose quantity or price was not a number has no total.
    if (!quantity || !unitPrice)
        return std::nullopt;
    // A temporary InvoiceItem does the multiplication, so the draft and the stored item compute a
    // line total the same way.
    return InvoiceItem{0, QString(), *quantity, *unitPrice}.lineTotal();
}

std::optional<qint64> InvoiceDraft::readWholeNumber(const QString &plain)
{
    const QString t = plain.trimmed();
    // A cleared cell reads as 0, not as an error.
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> InvoiceDraft::readQuantity(const QString &plain)
{
    const QString t = plain.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    // The C locale reads '.' as the decimal point whatever the user's locale is.
    const double value = QLocale::c().toDouble(t, &ok);
    // Infinite or NaN results are refused as no number.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<qint64> InvoiceDraft::itemsTotal() const
{
    MoneyBounds::Sum sum;
    for (const Line &line : lines)
        sum += line.total();
    const std::optional<qint64> value = sum.value();
    // A sum that fits 64 bits can still pass the largest amount a field may hold; that too gives
    // nullopt.
    if (!value || *value > MoneyBounds::kMaxAmount)
        return std::nullopt;
    return value;
}

InvoiceDraft::Problem InvoiceDraft::problem() const
{
    // Holds references into terms, which are valid only inside this call.
    const struct {
        const std::optional<qint64> &value;
        Field field;
        QString name;
    } figures[] = {{terms.total, Field::Total, QStringLiteral("جمع مبلغ کل")},
                   {terms.prepayment, Field::Prepayment, QStringLiteral("مبلغ پیش پرداخت")},
                   {terms.installmentCount, Field::InstallmentCount, QStringLiteral("تعداد اقساط")},
                   {terms.installmentFee, Field::InstallmentFee, QStringLiteral("مبلغ قسط")},
                   {terms.payDay, Field::PayDay, QStringLiteral("روز پرداخت اقساط")}};
    for (const auto &f : figures) {
        // The count and the pay day are stored as int, so they must fit int. The other terms are
        // amounts and have an upper bound.
        const bool count = f.field == Field::InstallmentCount || f.field == Field::PayDay;
        // Example: a count of 3000000000 passes INT_MAX and is reported as not a whole number,
        // before the installment-count bound is tried.
        if (!f.value || (count && (*f.value > INT_MAX || *f.value < INT_MIN)))
            return {QStringLiteral("%1 باید عدد صحیح باشد. لطفاً اصلاح نمایید.").arg(f.name), f.field};
        // The field that passes a bound is named, rather than the store's general refusal.
        if (f.field == Field::InstallmentCount && !MoneyBounds::isInstallmentCount(*f.value))
            return {MoneyBounds::installmentCountMessage(), f.field};
        if (!count && *f.value > MoneyBounds::kMaxAmount)
            return {MoneyBounds::amountMessage(f.name), f.field};
    }
    for (int row = 0; row < lines.size(); ++row)
        if (!lines[row].quantity || !lines[row].unitPrice)
            return {lineFigureMessage(row), lines[row].quantity ? Field::LinePrice : Field::LineQuantity, row};
    // Every line has both figures by now, so nullopt here can only mean the sum is too large.
    if (!itemsTotal())
        return {MoneyBounds::amountMessage(QStringLiteral("جمع مبلغ کل")), Field::Lines};
    for (int row = 0; row < cheques.size(); ++row)
        if (!cheques[row].amount)
            return {chequeAmountMessage(row), Field::ChequeAmount, row};
    // An empty message, Field::None and row -1.
    return {};
}

InvoiceDraft InvoiceDraft::fromRecord(const InvoiceRecord &record)
{
    InvoiceDraft d;
    for (const InvoiceItem &item : record.items)
        d.lines << Line{item.articleCode, QString(), QString(), item.quantity, item.unitPrice};
    for (const InvoiceCheque &c : record.cheques)
        d.cheques << Cheque{c.bank, c.branch, c.accountNo, c.chequeNo, c.amount};
    for (const InvoiceFile &f : record.files)
        d.addFile(f.name, f.path);
    // Order of Terms: total, prepayment, installment count, installment fee, pay day.
    d.terms = {record.total, record.prepayment, record.installmentCount, record.installmentFee, record.payDay};
    return d;
}

void InvoiceDraft::fillRecord(InvoiceRecord &record) const
{
    record.total = terms.total.value_or(0);
    record.prepayment = terms.prepayment.value_or(0);
    // The int casts are exact only after problem() found nothing, since it bounds both values to
    // int.
    record.installmentCount = int(terms.installmentCount.value_or(0));
    record.installmentFee = terms.installmentFee.value_or(0);
    record.payDay = int(terms.payDay.value_or(0));
    record.items.clear();
    // Items are numbered from 1 by position; a figure that is no number is written as 0.
    for (int row = 0; row < lines.size(); ++row)
        record.items << InvoiceItem{row + 1, lines[row].articleCode.trimmed(), lines[row].quantity.value_or(0),
                                    lines[row].unitPrice.value_or(0)};
    record.cheques.clear();
    for (int row = 0; row < cheques.size(); ++row) {
        const Cheque &c = cheques[row];
        record.cheques << InvoiceCheque{row + 1, c.bank.trimmed(), c.branch.trimmed(), c.accountNo.trimmed(),
                                        c.chequeNo.trimmed(), c.amount.value_or(0)};
    }
    record.files = files;
    // Numbered by their place, so a removed file leaves no gap.
    for (int i = 0; i < record.files.size(); ++i)
        record.files[i].id = i + 1;
}

QString InvoiceDraft::lineFigureMessage(int row)
{
    return QStringLiteral("تعداد یا فی کالای ردیف %1 عدد معتبر نیست. لطفاً اصلاح نمایید.").arg(row + 1);
}

QString InvoiceDraft::chequeAmountMessage(int row)
{
    return QStringLiteral("مبلغ چک ردیف %1 عدد معتبر نیست. لطفاً اصلاح نمایید.").arg(row + 1);
}

InvoiceDraft::Problem InvoiceDraft::takeQuantity(int row, const QString &typed)
{
    const std::optional<double> value = readQuantity(typed);
    // A refused entry leaves the lists untouched, without padding.
    if (!value || row < 0)
        return {lineFigureMessage(row), Field::LineQuantity, row};
    // Example: row 3 with one line present appends three default lines, with quantity 0, price 0
    // and no code.
    while (lines.size() <= row)
        lines.append(Line{});
    lines[row].quantity = value;
    return {};
}

InvoiceDraft::Problem InvoiceDraft::takePrice(int row, const QString &typed)
{
    const std::optional<qint64> value = readWholeNumber(typed);
    if (!value || row < 0)
        return {lineFigureMessage(row), Field::LinePrice, row};
    while (lines.size() <= row)
        lines.append(Line{});
    lines[row].unitPrice = value;
    return {};
}

InvoiceDraft::Problem InvoiceDraft::takeChequeAmount(int row, const QString &typed)
{
    const std::optional<qint64> value = readWholeNumber(typed);
    if (!value || row < 0)
        return {chequeAmountMessage(row), Field::ChequeAmount, row};
    while (cheques.size() <= row)
        cheques.append(Cheque{});
    cheques[row].amount = value;
    return {};
}

int InvoiceDraft::addFile(const QString &name, const QString &path)
{
    // The id is the place the file takes, counted from 1.
    files << InvoiceFile{int(files.size()) + 1, name, path};
    return int(files.size()) - 1;
}

void InvoiceDraft::removeFile(int index)
{
    if (index < 0 || index >= files.size())
        return;
    // Later files keep their old ids until fillRecord renumbers them.
    files.removeAt(index);
}
