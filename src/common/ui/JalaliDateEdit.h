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
    void setToday();
};
