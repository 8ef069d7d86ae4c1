#include "DeskNotice.h"
#include "DbError.h"
#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace DeskNotice {

QString channel(Kind kind)
{
    switch (kind) {
    case Kind::Customers:
        return QStringLiteral("vx_customers");
    case Kind::Invoices:
        return QStringLiteral("vx_invoices");
    case Kind::Payments:
        return QStringLiteral("vx_payments");
    case Kind::Stocks:
        return QStringLiteral("vx_stocks");
    }
    return QString();
}

void send(const QSqlDatabase &db, Kind kind)
{
    if (!SqlDialect::of(db).isServer())
        return;
    QSqlQuery q(db);
    // The server folds notices of one channel within a transaction into one.
    if (!q.prepare(QStringLiteral("SELECT pg_notify(?, '')")))
        throw DbError(QStringLiteral("اطلاع رسانی به دستگاه های دیگر انجام نشد."), q.lastError().text());
    q.addBindValue(channel(kind));
    if (!q.exec())
        throw DbError(QStringLiteral("اطلاع رسانی به دستگاه های دیگر انجام نشد."), q.lastError().text(),
                      SqlDialect::of(db).isRetryable(q.lastError()));
}

} // namespace DeskNotice
