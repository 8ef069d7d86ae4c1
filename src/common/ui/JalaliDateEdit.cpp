#include "JalaliDateEdit.h"
#include "common/JalaliDate.h"

#include <QCalendar>
#include <QCalendarWidget>

JalaliDateEdit::JalaliDateEdit(QWidget *parent) : QDateEdit(parent)
{
    // Left to right before the format is parsed, or the sections come out mirrored.
    setLayoutDirection(Qt::LeftToRight);
    const QCalendar jalali(QCalendar::System::Jalali);
    setCalendar(jalali);
    setLocale(QLocale::c());
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    setAlignment(Qt::AlignCenter);
    setCalendarPopup(true);
    if (QCalendarWidget *popup = calendarWidget()) {
        popup->setCalendar(jalali);
        popup->setLayoutDirection(Qt::RightToLeft);
        popup->setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    }
    setMinimumDate(QDate(1900, 1, 1));
    setToday();
    connect(this, &QDateEdit::dateChanged, this, [this] {
        m_keptText.clear();
        setToolTip(QString());
    });
}

QString JalaliDateEdit::dateText() const { return m_keptText.isEmpty() ? JalaliDate::toText(date()) : m_keptText; }

void JalaliDateEdit::loadStoredText(const QString &text)
{
    if (setDateText(text) || text.trimmed().isEmpty())
        return;
    setToday();
    m_keptText = text;
    setToolTip(QStringLiteral("تاریخ ثبت شده قابل خواندن نیست: ") + text);
}

bool JalaliDateEdit::setDateText(const QString &text)
{
    const QDate d = JalaliDate::fromText(text);
    if (!d.isValid())
        return false;
    setDate(d);
    return true;
}

void JalaliDateEdit::setToday() { setDate(QDate::currentDate()); }
