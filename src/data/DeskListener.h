#pragma once
#include "DeskNotice.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlDriver>

// The desk's ear on the server: the main connection LISTENs on the notice channels, and a notice
// another desk's commit sent raises the same in-process signal (HandOver) a save on this desk
// raises, so the lists that follow those signals read again. The desk's own notices are left
// out: its screens already heard of their saves.
class DeskListener : public QObject
{
    Q_OBJECT
public:
    static DeskListener &instance();

    // Listens on `db` (the main connection, on the window's thread) when it is a server's.
    void follow(const QSqlDatabase &db);

    // Raises the in-process signal of a channel's kind.
    static void raise(DeskNotice::Kind kind);

signals:
    // A notice from another desk arrived (after its in-process signal was raised).
    void noticeHeard(const QString &channel);

private slots:
    void heard(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);

private:
    DeskListener() = default;
};
