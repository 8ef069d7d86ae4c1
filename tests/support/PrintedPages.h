#pragma once
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

// A page of a report template filled with `data` and the shop's letterhead from `db`, written to a
// temporary PDF and read back with pdftotext: one text per sheet. A page that cannot be prepared or
// written ends the test program with the reason.
QStringList printedPages(const QSqlDatabase &db, const QString &base, const QString &page, const QVariantMap &data);
