#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// How the PostgreSQL server plans a statement of the stores ("?" placeholders) with these values:
// its EXPLAIN text, one line a row. The server takes no EXPLAIN of a statement with placeholders,
// so the statement is prepared under a name of its own and that is explained, with the values
// written as the driver quotes them. Empty when the server refused (with *why set).
namespace ServerPlan {
QString of(const QSqlDatabase &db, const QString &statement, const QVariantList &values, QString *why = nullptr);
}
