#pragma once
#include "DbError.h"

// A save refused because another desk changed the record after this one loaded it; nothing of the
// save is stored. The editor tells the user and shows the record as it is stored now.
class ChangedElsewhere : public DbError
{
public:
    ChangedElsewhere() : DbError(message(), QStringLiteral("changed by another desk since it was loaded")) {}
    static QString message() { return QStringLiteral("این اطلاعات در این فاصله در دستگاه دیگری تغییر کرده است."); }
};
