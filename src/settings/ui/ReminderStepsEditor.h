#pragma once
#include "sms/ReminderSteps.h"

#include <QList>
#include <QWidget>

class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class TvxButton;

// The shop's further reminder steps on the SMS tab: the list of steps, the day of the step being
// edited and its add and remove buttons. The step's text is typed in `textBox`, which the tab lays
// out with its placeholder buttons. The steps themselves are kept here, not in the list's items.
class ReminderStepsEditor : public QWidget
{
    Q_OBJECT
public:
    ReminderStepsEditor(QPlainTextEdit *textBox, QWidget *parent = nullptr);

    void setSteps(const QList<ReminderStep> &steps);
    QList<ReminderStep> steps() const { return m_steps; }
    // The day of the reminder before the due date, which no further step may repeat.
    void setFirstStepDay(int day) { m_firstStepDay = day; }
    // Why the day and text typed cannot be added, in Persian; empty when they were added (a step
    // of the same day gets the new text).
    QString addTyped();
    void removeSelected();

    QListWidget *lstReminderSteps;
    QSpinBox *edtReminderStepDay;
    TvxButton *btnReminderStepAdd, *btnReminderStepRemove;

signals:
    void stepsChanged();
    // A refusal of addTyped() from its button, for the screen to tell.
    void refused(const QString &why);

private:
    void showSteps();
    void showSelected();

    QPlainTextEdit *m_text;
    QList<ReminderStep> m_steps;
    int m_firstStepDay = 0;
};
