/*
 * Sets up a QDateEdit for the Jalali calendar with a fixed "yyyy/MM/dd" display and a popup that
 * uses the Persian week, and adds a typed-date buffer over the usual section editing. Digits typed
 * over a selected date collect in m_typed and are shown raw in the line edit. commitTyped turns
 * them into a date through typedDateText and JalaliDate when the date is whole, on any other key,
 * on focus loss, or on Tab. m_keptText holds a stored text that could not be parsed, and
 * dateText() returns it until a dateChanged clears it.
 */
#include "JalaliDateEdit.h"
#include "common/Palette.h"
#include "common/JalaliDate.h"

#include <QCalendar>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCharFormat>

JalaliDateEdit::JalaliDateEdit(QWidget *parent) : QDateEdit(parent)
{
    // Left to right before the format is parsed, or the sections come out mirrored.
    setLayoutDirection(Qt::LeftToRight);
    const QCalendar jalali(QCalendar::System::Jalali);
    setCalendar(jalali);
    // The C locale keeps the digits ASCII, matching the stored text.
    setLocale(QLocale::c());
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    setAlignment(Qt::AlignCenter);
    setCalendarPopup(true);
    if (QCalendarWidget *popup = calendarWidget()) {
        popup->setCalendar(jalali);
        popup->setLayoutDirection(Qt::RightToLeft);
        popup->setLocale(QLocale(QLocale::Persian, QLocale::Iran));
        // The Iranian week: Saturday first, Friday the weekend.
        popup->setFirstDayOfWeek(Qt::Saturday);
        // Starting from Saturday's format keeps the popup's other text attributes and changes only
        // the colour.
        QTextCharFormat workday = popup->weekdayTextFormat(Qt::Saturday);
        workday.setForeground(palette().color(QPalette::Text));
        QTextCharFormat weekend = workday;
        weekend.setForeground(Palette::Accent);
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
            popup->setWeekdayTextFormat(Qt::DayOfWeek(day), day == Qt::Friday ? weekend : workday);
    }
    setMinimumDate(QDate(1900, 1, 1));
    setToday();
    // Any date change, whether from the user or from code, drops the kept unreadable text and its
    // warning tooltip.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        m_keptText.clear();
        setToolTip(QString());
    });
}

QString JalaliDateEdit::dateText() const { return m_keptText.isEmpty() ? JalaliDate::toText(date()) : m_keptText; }

void JalaliDateEdit::loadStoredText(const QString &text)
{
    // A blank text leaves the current date and keeps nothing, so dateText() then returns the
    // field's own date.
    if (setDateText(text) || text.trimmed().isEmpty())
        return;
    // setToday runs before the text is kept, because its dateChanged would otherwise clear
    // m_keptText again.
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

QString JalaliDateEdit::typedDateText(const QString &typed)
{
    int year = 0, month = 0, day = 0;
    const QStringList parts = typed.split(QLatin1Char('/'));
    if (parts.size() == 3) {
        // For example, "1403/1/5" gives parts of sizes 4, 1 and 1, which pass here; compose then
        // yields "1403/01/05".
        if (parts[0].size() != 4 || parts[1].isEmpty() || parts[1].size() > 2 || parts[2].isEmpty() || parts[2].size() > 2)
            return {};
        year = parts[0].toInt();
        month = parts[1].toInt();
        day = parts[2].toInt();
    } else if (parts.size() == 1 && typed.size() == 8) {
        year = typed.left(4).toInt();
        month = typed.mid(4, 2).toInt();
        day = typed.mid(6, 2).toInt();
    } else {
        return {};
    }
    const QString text = JalaliDate::compose(year, month, day);
    return JalaliDate::isValidText(text) ? text : QString();
}

bool JalaliDateEdit::replacingWholeDate() const
{
    const QLineEdit *edit = lineEdit();
    // Without a selection the user is editing inside a section, so keys go to QDateEdit as usual.
    if (!edit->hasSelectedText())
        return false;
    // All of the text, or the year (the first section) that focus selects: a new date begins.
    return edit->selectedText() == edit->text()
        || (currentSection() == YearSection && edit->selectionStart() == 0 && edit->selectedText().size() == 4);
}

void JalaliDateEdit::showTyped()
{
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(m_typed.size());
}

void JalaliDateEdit::commitTyped()
{
    if (m_typed.isEmpty())
        return;
    const QString text = typedDateText(m_typed);
    // The buffer is emptied whatever the outcome.
    m_typed.clear();
    if (!text.isEmpty() && setDateText(text))
        return;
    lineEdit()->setText(textFromDateTime(dateTime())); // not a date: the field shows its date again
}

void JalaliDateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text();
    const QChar c = t.size() == 1 ? t.at(0) : QChar();
    const bool digit = c.isDigit(); // Persian and Arabic-Indic digits too
    // Only a digit can start a typed date, and only over a replaced whole date; once started,
    // digits and slashes both append. digitValue turns Persian digits into ASCII, so "۵" is stored
    // as '5'.
    if ((digit || c == QLatin1Char('/')) && (!m_typed.isEmpty() || (digit && replacingWholeDate()))) {
        // Ten characters is the length of "1403/12/25"; keys past that are swallowed without being
        // added.
        if (m_typed.size() < 10)
            m_typed += digit ? QChar(u'0' + c.digitValue()) : c;
        showTyped();
        // Eight digits or a two-digit day after two slashes make a whole date.
        const QStringList parts = m_typed.split(QLatin1Char('/'));
        // "1403/12/2" waits for more, while "1403/12/25" commits at once; "1403/1/5" is committed
        // only by another key or by leaving the field.
        if ((parts.size() == 1 && m_typed.size() == 8) || (parts.size() == 3 && parts[2].size() == 2))
            commitTyped();
        event->accept();
        return;
    }
    if (!m_typed.isEmpty()) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            m_typed.chop(1);
            if (m_typed.isEmpty())
                lineEdit()->setText(textFromDateTime(dateTime()));
            else
                showTyped();
            event->accept();
            return;
        case Qt::Key_Escape:
            m_typed.clear();
            lineEdit()->setText(textFromDateTime(dateTime()));
            event->accept();
            return;
        default:
            // Any other key commits first and then reaches QDateEdit, so it acts on the new date.
            commitTyped();
            break;
        }
    }
    QDateEdit::keyPressEvent(event);
}

void JalaliDateEdit::focusOutEvent(QFocusEvent *event)
{
    // Leaving the field never leaves raw typed text on show: it becomes a date or reverts.
    commitTyped();
    QDateEdit::focusOutEvent(event);
}

bool JalaliDateEdit::focusNextPrevChild(bool next)
{
    commitTyped();
    return QDateEdit::focusNextPrevChild(next);
}
