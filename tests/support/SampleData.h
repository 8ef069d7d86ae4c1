#pragma once
#include <QSqlDatabase>

// A little sample data of a shop (users with photos, and what later screens need),
// for the screen renderer and for tests that want a realistic database.
class SampleData
{
public:
    static void fill(const QSqlDatabase &db);
    // Password of every sample user.
    static QString password() { return QStringLiteral("1234"); }
};
