#pragma once
#include <QDateEdit>

// A date field with the Jalali calendar that reads and writes "YYYY/MM/DD".
// Laid out left to right so the year stays on the left, as users read stored dates.
// A whole date can be typed over the field ("14031225" or "1403/12/25"); its calendar
// popup starts the week on Saturday and marks Friday as the weekend.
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

    // The date text of what a user typed: "14031225", "1403/12/25" or "1403/1/5" give
    // "1403/12/25" and "1403/01/05"; empty when it is not a whole date.
    static QString typedDateText(const QString &typed);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool replacingWholeDate() const;
    void showTyped();
    // Takes a typed date when it is whole and valid; otherwise shows the date as it was.
    void commitTyped();

    QString m_keptText;
    QString m_typed;
};
