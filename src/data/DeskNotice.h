#pragma once
#include <QString>

class QSqlDatabase;

// Tells the other desks on a server that a kind of data changed, so that their lists read again:
// PostgreSQL's NOTIFY on a channel per kind, sent inside the saving transaction and delivered by
// the server only when it commits (never for a save that rolls back). Nothing on a SQLite file,
// where one desk's screens hear of their own saves in-process (HandOver).
namespace DeskNotice {

enum class Kind { Customers, Invoices, Payments, Stocks };

// The channel of a kind: "vx_customers", "vx_invoices", "vx_payments", "vx_stocks".
QString channel(Kind kind);
inline constexpr Kind allKinds[] = {Kind::Customers, Kind::Invoices, Kind::Payments, Kind::Stocks};

// Queues the notice in the open transaction on `db`; throws DbError when the server refuses it.
void send(const QSqlDatabase &db, Kind kind);

} // namespace DeskNotice
