#pragma once
#include "lists/KeysetList.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The full-text index through which the customers list's find bar and the record picker search:
// one row per customer (kind "CUSTOMER"), keyed by the customer's rowid, holding the shown columns
// folded for search (SearchFold), the code as the list shows it. The store keeps it up to date
// inside the transaction that writes the customer. Throws DbError on failure.
class CustomerSearchIndex
{
public:
    // Drops the index rows of the customers stored under this code; call before their rows go.
    static void forget(const QSqlDatabase &db, const QVariant &code);
    // Indexes the customers now stored under this code; call once their rows are written.
    static void add(const QSqlDatabase &db, const QVariant &code);
    // Fills the index anew from every stored customer.
    static void rebuild(const QSqlDatabase &db);

    // Positions, in list order, of the customers one of whose shown fields (indexes into
    // CustomerListStore::fields()) contains the text: exactly the rows whose folded field is LIKE
    // '%text%' with the text folded the same way (or contains it, case kept, when matchCase).
    // Three folded characters or more are looked up by trigram; fewer are read from the index's
    // own folded copy, which is still far smaller than the customers' rows.
    static QList<ListPosition> search(const QSqlDatabase &db, const QString &text, bool matchCase,
                                      const QList<int> &fields);

    // The nearest customer from a start, in list order, that search() would find, without
    // collecting them all: the index hands the matching rowids over, the list's own index is
    // walked from the start until one of them comes. Unknown where that path does not serve
    // (with case kept, under three characters, on PostgreSQL): search() answers there.
    static ListNearestHit nearest(const QSqlDatabase &db, const QString &text, bool matchCase, const QList<int> &fields,
                                  const ListSearchStart &start);

private:
    static QStringList searchedColumns(const QList<int> &fields);
    static void indexRows(const QSqlDatabase &db, const QString &condition, const QVariantList &values);
};
