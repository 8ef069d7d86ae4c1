#pragma once
#include <QObject>
#include <QString>

// Delivers results to the screen that waits for them, instead of timers polling the
// shared values. Senders emit; waiting screens connect for as long as they live.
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
    void formulasApplied();
    // The calculator handed its figures to the invoice editor (Shared::Calculator...).
    void calculatorApplied();
    // The database was replaced (restore): every screen reads again when it next shows.
    void databaseReplaced();

private:
    HandOver() = default;
};
