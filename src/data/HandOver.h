#pragma once
#include <QObject>
#include <QString>

// Tells every screen that shows the data that it changed elsewhere (a save, a payment, a restore).
// Senders emit; the screens connect for as long as they live. What one screen hands another it
// opens travels in that screen's request and answers, not here.
class HandOver : public QObject
{
    Q_OBJECT
public:
    static HandOver &instance();

signals:
    void customersChanged();
    void invoicesChanged();
    void stocksChanged();
    void installmentPaid();
    // The database was replaced (restore): every screen reads again when it next shows.
    void databaseReplaced();

private:
    HandOver() = default;
};
