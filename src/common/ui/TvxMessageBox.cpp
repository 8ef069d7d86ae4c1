/*
 * Wraps the program's message form in an object with a caption, a message, two button texts and a
 * mode. Execute shows a TFvxMessageForm modally over the owner's top-level window, or over the
 * active window when there is no owner, and reports whether it was accepted. ask, tell and warn
 * fill a temporary box and all go through Execute.
 */
#include "TvxMessageBox.h"
#include "TFvxMessageForm.h"

#include <QApplication>
#include <QWidget>

TvxMessageBox::TvxMessageBox(QWidget *owner) : QObject(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("msgBox"));
}

QString TvxMessageBox::modeTitle(TMessageMode mode)
{
    switch (mode) {
    case maConfirm: return QStringLiteral("تاییدیه");
    case maHelp: return QStringLiteral("راهنمایی");
    case maInfo: return QStringLiteral("اطلاعات");
    case maWarning: return QStringLiteral("هشدار");
    case maNone: break;
    }
    return QString();
}

void TvxMessageBox::setMessageMode(TMessageMode mode)
{
    // Setting the current mode again changes nothing, so a caption set for maNone survives.
    if (mode == m_mode)
        return;
    m_mode = mode;
    // maNone drops the caption. Any other mode fills in its default title only when the caller
    // gave none, so ask with an empty caption and maWarning shows modeTitle(maWarning).
    if (mode == maNone)
        Caption.clear();
    else if (Caption.isEmpty())
        Caption = modeTitle(mode);
}

bool TvxMessageBox::Execute()
{
    // m_owner is a QPointer, so an owner that has been deleted reads as null and the active window
    // is used instead.
    QWidget *parent = m_owner ? m_owner->window() : QApplication::activeWindow();
    TFvxMessageForm form(parent);
    form.setup(Caption, m_mode, MessageText, OKText, AbortText);
    return form.exec() == QDialog::Accepted;
}

void TvxMessageBox::warn(QWidget *owner, const QString &message)
{
    tell(owner, QStringLiteral("هشدار"), maWarning, message, QStringLiteral("متوجه شدم"));
}

bool TvxMessageBox::ask(QWidget *owner, const QString &caption, TMessageMode mode, const QString &message,
                        const QString &okText, const QString &abortText)
{
    TvxMessageBox box(owner);
    box.Caption = caption;
    box.setMessageMode(mode);
    box.MessageText = message;
    box.OKText = okText;
    box.AbortText = abortText;
    return box.Execute();
}

void TvxMessageBox::tell(QWidget *owner, const QString &caption, TMessageMode mode, const QString &message,
                         const QString &okText)
{
    // Passes an empty text for the second button.
    ask(owner, caption, mode, message, okText, QString());
}
