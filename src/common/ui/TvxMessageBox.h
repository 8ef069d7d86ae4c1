#pragma once
#include "TMessageMode.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The program's message box. Callers set the caption first, then the mode (so their caption
// stays), the message and the two button texts, and call Execute.
class TvxMessageBox : public QObject
{
    Q_OBJECT
public:
    explicit TvxMessageBox(QWidget *owner = nullptr);

    QString Caption;
    QString MessageText;
    QString OKText = QStringLiteral("تایید");
    QString AbortText = QStringLiteral("خروج");

    TMessageMode MessageMode() const { return m_mode; }
    void setMessageMode(TMessageMode mode);
    static QString modeTitle(TMessageMode mode);

    // Shows the box modally; true when OK was pressed, false for the second button or the close mark.
    bool Execute();

    // The usual calls.
    // A warning: caption "هشدار", one button "متوجه شدم".
    static void warn(QWidget *owner, const QString &message);
    // A question whose first button confirms.
    static bool ask(QWidget *owner, const QString &caption, TMessageMode mode, const QString &message,
                    const QString &okText, const QString &abortText);
    // A single-button message in the given mode.
    static void tell(QWidget *owner, const QString &caption, TMessageMode mode, const QString &message,
                     const QString &okText);

private:
    QPointer<QWidget> m_owner;
    TMessageMode m_mode = maNone;
};
