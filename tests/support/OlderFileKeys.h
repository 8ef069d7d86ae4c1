#pragma once
#include <QSqlDatabase>

// The keys of a file upgraded while it already held one number twice: each unique index that the
// upgrade leaves plain on such a file is made plain here, so that a test can store the duplicate
// rows older files may have and check that the program still copes with them.
namespace OlderFileKeys {
void makePlain(const QSqlDatabase &db);
}
