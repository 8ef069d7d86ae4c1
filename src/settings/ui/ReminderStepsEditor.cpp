/*
 * Edits a sorted list of reminder steps kept in m_steps, with the list widget only mirroring it
 * row for row. The day comes from the spin box and the text from the text box the tab owns.
 * addTyped merges them into the list once ReminderSteps::problem accepts the whole new list,
 * removeSelected drops the current row, and both emit stepsChanged. Choosing a row loads its day
 * and text back into the two editors.
 */
#include "ReminderStepsEditor.h"
#include "common/Palette.h"
#include "common/ui/TvxButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

ReminderStepsEditor::ReminderStepsEditor(QPlainTextEdit *textBox, QWidget *parent) : QWidget(parent), m_text(textBox)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);

    lstReminderSteps = new QListWidget(this);
    lstReminderSteps->setObjectName(QStringLiteral("lstReminderSteps"));
    lstReminderSteps->setFixedHeight(96);
    lstReminderSteps->setMinimumWidth(260);
    outer->addWidget(lstReminderSteps, 3);

    auto *side = new QVBoxLayout;
    side->setSpacing(4);
    side->addWidget(new QLabel(QStringLiteral("روز نسبت به سررسید (منفی: پیش از آن)"), this));
    edtReminderStepDay = new QSpinBox(this);
    edtReminderStepDay->setObjectName(QStringLiteral("edtReminderStepDay"));
    edtReminderStepDay->setRange(ReminderSteps::kFirstDay, ReminderSteps::kLastDay);
    edtReminderStepDay->setValue(7);
    edtReminderStepDay->setFixedSize(90, 28);
    side->addWidget(edtReminderStepDay);
    auto *buttons = new QHBoxLayout;
    btnReminderStepAdd = TvxButton::filled(this, "btnReminderStepAdd", QStringLiteral("افزودن یادآوری"),
                                           Palette::Navy, 28);
    btnReminderStepRemove = TvxButton::filled(this, "btnReminderStepRemove", QStringLiteral("حذف یادآوری"),
                                              Palette::Label, 28);
    buttons->addWidget(btnReminderStepAdd);
    buttons->addWidget(btnReminderStepRemove);
    side->addLayout(buttons);
    side->addStretch(1);
    outer->addLayout(side, 2);

    connect(lstReminderSteps, &QListWidget::currentRowChanged, this, &ReminderStepsEditor::showSelected);
    // A click reports a refusal through refused, while direct callers of addTyped get the reason
    // as its result.
    connect(btnReminderStepAdd, &TvxButton::clicked, this, [this] {
        if (const QString why = addTyped(); !why.isEmpty())
            emit refused(why);
    });
    connect(btnReminderStepRemove, &TvxButton::clicked, this, &ReminderStepsEditor::removeSelected);
}

void ReminderStepsEditor::setSteps(const QList<ReminderStep> &steps)
{
    m_steps = ReminderSteps::sorted(steps);
    showSteps();
}

QString ReminderStepsEditor::addTyped()
{
    // Takes in digits still being typed in the spin box, so value() matches what is on screen.
    edtReminderStepDay->interpretText();
    const ReminderStep typed{edtReminderStepDay->value(), m_text->toPlainText().trimmed()};
    QList<ReminderStep> next = m_steps;
    const auto same = std::find_if(next.begin(), next.end(), [&](const ReminderStep &s) { return s.day == typed.day; });
    if (same != next.end())
        same->text = typed.text;
    else
        next.append(typed);
    // The check runs on a copy, so on a refusal m_steps and the list stay unchanged.
    if (const QString why = ReminderSteps::problem(next, m_firstStepDay); !why.isEmpty())
        return why;
    m_steps = ReminderSteps::sorted(next);
    showSteps();
    // Selecting the row of the added day fires currentRowChanged, which refills the editors with
    // that same day and text.
    for (int i = 0; i < m_steps.size(); ++i)
        if (m_steps[i].day == typed.day)
            lstReminderSteps->setCurrentRow(i);
    emit stepsChanged();
    return QString();
}

void ReminderStepsEditor::removeSelected()
{
    const int row = lstReminderSteps->currentRow();
    // The row index equals the m_steps index because showSteps adds the items in m_steps order.
    if (row < 0 || row >= m_steps.size())
        return;
    m_steps.removeAt(row);
    showSteps();
    emit stepsChanged();
}

void ReminderStepsEditor::showSteps()
{
    // Blocked so that clearing and refilling the list does not run showSelected and overwrite the
    // text being edited.
    const QSignalBlocker quiet(lstReminderSteps);
    lstReminderSteps->clear();
    for (const ReminderStep &s : m_steps)
        lstReminderSteps->addItem(ReminderSteps::dayText(s.day) + QStringLiteral(": ") +
                                  s.text.section(QLatin1Char('\n'), 0, 0));
}

void ReminderStepsEditor::showSelected()
{
    const int row = lstReminderSteps->currentRow();
    if (row < 0 || row >= m_steps.size())
        return;
    edtReminderStepDay->setValue(m_steps[row].day);
    m_text->setPlainText(m_steps[row].text);
}
