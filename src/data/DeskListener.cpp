/*
 * Subscribes the main server connection to every notice channel and turns each notice from another
 * session into the matching HandOver signal, followed by noticeHeard.
 */
#include "DeskListener.h"
#include "HandOver.h"
#include "SqlDialect.h"

#include <QSqlError>

DeskListener &DeskListener::instance()
{
    static DeskListener listener;
    return listener;
}

void DeskListener::follow(const QSqlDatabase &db)
{
    // A closed connection or a non-server one is left alone, so calling this on SQLite does
    // nothing.
    if (!db.isOpen() || !SqlDialect::of(db).isServer())
        return;
    QSqlDriver *driver = db.driver();
    // UniqueConnection lets follow run again on the same driver without connecting the slot twice,
    // so each notice is handled once.
    connect(driver, &QSqlDriver::notification, this, &DeskListener::heard, Qt::UniqueConnection);
    const QStringList subscribed = driver->subscribedToNotifications();
    // Channels already subscribed are skipped; a failed subscription only logs a warning, and the
    // remaining channels are still tried.
    for (DeskNotice::Kind kind : DeskNotice::allKinds)
        if (!subscribed.contains(DeskNotice::channel(kind)) && !driver->subscribeToNotification(DeskNotice::channel(kind)))
            qWarning("not listening on %s: %s", qPrintable(DeskNotice::channel(kind)), qPrintable(driver->lastError().text()));
}

void DeskListener::raise(DeskNotice::Kind kind)
{
    HandOver &h = HandOver::instance();
    switch (kind) {
    case DeskNotice::Kind::Customers:
        emit h.customersChanged();
        break;
    case DeskNotice::Kind::Invoices:
        emit h.invoicesChanged();
        break;
    case DeskNotice::Kind::Payments:
        emit h.installmentPaid();
        break;
    case DeskNotice::Kind::Stocks:
        emit h.stocksChanged();
        break;
    }
}

void DeskListener::heard(const QString &name, QSqlDriver::NotificationSource source, const QVariant &)
{
    // Notices sent on this same connection are skipped, since this desk's screens already had the
    // in-process signal.
    if (source == QSqlDriver::SelfSource)
        return;
    // A channel name that matches no kind is ignored, and no signal is raised for it.
    for (DeskNotice::Kind kind : DeskNotice::allKinds)
        if (DeskNotice::channel(kind) == name) {
            raise(kind);
            emit noticeHeard(name);
            return;
        }
}
