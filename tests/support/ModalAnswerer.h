#pragma once
#include <QList>
#include <QSet>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class QDialog;

// Answers modal dialogs that the code under test opens, without blocking the test.
// Handlers are queued; each runs on the next modal dialog that appears, in order.
// Every message box seen is recorded (title and text), answered or not.
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    ModalAnswerer();
    ~ModalAnswerer() override;

    using Handler = std::function<void(QDialog *)>;
    void onNext(Handler handler);
    // Answers the next message box with OK (true) or the second button / close mark (false).
    void answerMessage(bool ok = true);
    // Answers the next n message boxes with OK.
    void answerMessages(int n, bool ok = true);

    int pending() const { return m_handlers.size(); }
    // Title and text of every message box seen, "title|text".
    QStringList messages;
    QStringList messageTexts() const;
    // A dialog appeared with no handler queued: it is rejected and counted here.
    int unexpected = 0;

private:
    void poll();
    QList<Handler> m_handlers;
    QTimer m_timer;
    QSet<QDialog *> m_handled; // handled and not yet closed
};
