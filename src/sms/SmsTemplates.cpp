#include "SmsTemplates.h"

#include <QLocale>

namespace {
const QString kMomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

bool isTrimmable(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

// Template texts come from a multi-line box: besides spaces, stray control characters go too.
QString trimmedText(const QString &s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isTrimmable(s.at(begin)))
        ++begin;
    while (end > begin && isTrimmable(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

// Replaces every "[...]" placeholder as QString::replace does without regard to case (each
// character compared case-folded, left to right, a replacement never searched again), but looks
// only where the text has a '[': a schedule fills a template for each of its rows.
void replaceBracketed(QString &text, QStringView placeholder, const QString &value)
{
    const qsizetype n = placeholder.size();
    auto matchesAt = [&](qsizetype at) {
        if (at + n > text.size())
            return false;
        for (qsizetype j = 1; j < n; ++j)
            if (text.at(at + j).toCaseFolded() != placeholder[j].toCaseFolded())
                return false;
        return true;
    };
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(u'['); at >= 0; at = text.indexOf(u'[', at)) {
        if (!matchesAt(at)) {
            ++at;
            continue;
        }
        out.append(QStringView(text).mid(copied, at - copied)).append(value);
        at += n;
        copied = at;
    }
    if (copied == 0)
        return;
    out.append(QStringView(text).mid(copied));
    text = out;
}
} // namespace

SmsTemplates::Values SmsTemplates::reminderValues(const Reminder &r)
{
    return {
        {QStringLiteral("[SEX]"), CustomerTitle(r.customerSex)},
        {QStringLiteral("[MELI]"), r.customerCode.trimmed()},
        {QStringLiteral("[NAME]"), r.customerName.trimmed()},
        {QStringLiteral("[INVOICE]"), r.invoiceNo.trimmed()},
        {QStringLiteral("[INSMNO]"), QString::number(r.row)},
        {QStringLiteral("[INSMQTY]"), QString::number(r.count)},
        {QStringLiteral("[INSMDATE]"), r.dueDate},
        {QStringLiteral("[INSMFEE]"), QString::number(r.fee)},
    };
}

SmsTemplates::Values SmsTemplates::greetingValues(const QString &customerSex, const QString &name,
                                                  const QString &family)
{
    return {
        {QStringLiteral("[SEX]"), CustomerTitle(customerSex)},
        {QStringLiteral("[NAME]"), name.trimmed() + QLatin1Char(' ') + family.trimmed()},
    };
}

QString SmsTemplates::CustomerTitle(const QString &customerSex)
{
    return customerSex.trimmed() == QStringLiteral("آقا") ? QStringLiteral("آقای") : QStringLiteral("خانم");
}

QString SmsTemplates::ApplySMSTemplate(const QString &templateText, const Values &values)
{
    QString text = trimmedText(templateText);
    text.remove(QChar(u'\r'));
    for (const auto &[placeholder, value] : values) {
        if (placeholder.startsWith(u'['))
            replaceBracketed(text, placeholder, value);
        else
            text.replace(placeholder, value, Qt::CaseInsensitive);
    }
    return trimmedText(text);
}

QString SmsTemplates::SendMomentText(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    return QLocale::c().toString(moment.toLocalTime(), kMomentFormat);
}

QDateTime SmsTemplates::ParseSendMoment(const QString &text)
{
    QDateTime moment = QLocale::c().toDateTime(text, kMomentFormat);
    if (moment.isValid() && SendMomentText(moment) != text)
        return QDateTime(); // not the exact stored form (a field outside its range, say)
    return moment;
}
