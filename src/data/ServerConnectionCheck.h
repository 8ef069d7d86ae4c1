#pragma once
#include "DatabaseSettings.h"

#include <QString>

// Tries the server a desk's settings name, on a connection of its own (safe on any thread), and
// tells in Persian whether it answered and, when not, why: the server not listening, a name that
// does not resolve, a refused user or password, a missing database, another program's database.
class ServerConnectionCheck
{
public:
    enum class Outcome {
        Ready,       // the program's database of the current version (or of one the next start upgrades)
        Empty,       // an empty database: the program makes its tables at the next start
        NotOurs,     // reached, but the database holds another program's tables or version
        Unreachable, // no connection
    };
    struct Result {
        Outcome outcome = Outcome::Unreachable;
        QString message; // Persian, for the user
        bool reached() const { return outcome != Outcome::Unreachable; }
    };

    static Result check(const DatabaseSettings &settings);

    // The reason of a failed connection in Persian, from the driver's (English) message.
    static QString reasonOf(const QString &driverMessage);
};
