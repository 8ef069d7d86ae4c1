/*
 * A 5 ms timer polls the active modal dialog; a dialog not yet handled gets the oldest queued
 * handler, or is rejected and counted as unexpected when none is queued. It stays marked as
 * handled until it finishes or is destroyed, so later ticks skip it while it closes. A message
 * form's title and text are recorded before it is answered.
 */
#include "ModalAnswerer.h"
#include "common/ui/TFvxMessageForm.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

ModalAnswerer::ModalAnswerer()
{
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    // The timer keeps firing inside a dialog's own event loop, which is how dialogs opened with
    // exec() get answered.
    m_timer.start(5);
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::onNext(Handler handler) { m_handlers.append(std::move(handler)); }

void ModalAnswerer::answerMessage(bool ok)
{
    onNext([ok](QDialog *d) {
        auto *form = qobject_cast<TFvxMessageForm *>(d);
        if (!form) {
            // Any other dialog is rejected, and the handler is still used up.
            d->reject();
            return;
        }
        if (ok)
            form->FOK->click();
        else if (form->FAbort->isVisible())
            form->FAbort->click();
        else
            form->reject();
    });
}

void ModalAnswerer::answerMessages(int n, bool ok)
{
    for (int i = 0; i < n; ++i)
        answerMessage(ok);
}

QStringList ModalAnswerer::messageTexts() const
{
    QStringList texts;
    // section(.., 1) keeps everything after the first bar: "Saved|Done" gives "Done".
    for (const QString &m : messages)
        texts << m.section(QLatin1Char('|'), 1);
    return texts;
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    auto *dialog = qobject_cast<QDialog *>(modal);
    // A dialog already handled that shows again under a message it opened is still the same one.
    if (!dialog || !dialog->isVisible() || m_handled.contains(dialog))
        return;
    // Handle each dialog once; it may take a moment to close.
    m_handled.insert(dialog);
    QPointer<QDialog> guard(dialog);
    connect(dialog, &QObject::destroyed, this, [this, dialog] {
        m_handled.remove(dialog);
    });
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        m_handled.remove(dialog);
    });
    if (auto *form = qobject_cast<TFvxMessageForm *>(dialog))
        messages << form->title() + QLatin1Char('|') + form->FMessage->text();
    if (m_handlers.isEmpty()) {
        ++unexpected;
        qWarning("ModalAnswerer: unexpected %s %s", dialog->metaObject()->className(), qPrintable(dialog->objectName()));
        dialog->reject();
        return;
    }
    Handler h = m_handlers.takeFirst();
    h(dialog);
}
