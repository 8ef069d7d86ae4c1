#pragma once
#include <QDateEdit>

// A date field with the Jalali calendar that reads and writes "YYYY/MM/DD".
// Laid out left to right so the year stays on the left, as users read stored dates.
class JalaliDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit JalaliDateEdit(QWidget *parent = nullptr);
    // The date as stored: "YYYY/MM/DD" with ASCII digits.
    QString dateText() const;
    // Sets the date from a stored text; false (and no change) when it is not a valid Jalali date.
    bool setDateText(const QString &text);
    // Loads a stored text into the field. A text that is not a valid Jalali date is kept as it is
    // and handed back by dateText() until the user picks a date, so a save never replaces it unseen.
    void loadStoredText(const QString &text);
    void setToday();

private:
    QString m_keptText;
};
