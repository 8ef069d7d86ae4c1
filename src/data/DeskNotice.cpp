#include "DeskNotice.h"
#include "DbError.h"
#include "SqlDialect.h"
#include "SqliteStatement.h"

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
    // The server folds notices of one channel within a transaction into one. Kept: a save sends
    // one, and preparing it afresh would cost two more round trips.
    try {
        SqliteStatement notice(db, QStringLiteral("SELECT pg_notify(?, '')"), SqliteStatement::Reuse::Kept);
        notice.bind({channel(kind)});
        notice.next();
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("اطلاع رسانی به دستگاه های دیگر انجام نشد."), e.detail(), e.retryable());
    }
}

} // namespace DeskNotice
