#pragma once
#include <QString>

// Whether a copy of the program works where it is: run by `VantorInstallment --self-test-print
// <pdf>` after installing a package. Prepares the data folders, opens the database (creating it on
// the first run), and prints the article list through the report templates to a PDF; nothing is
// asked or shown.
class InstallCheck
{
public:
    struct Outcome {
        bool ok = false;
        QString databaseFile;
        QString error; // Persian, when not ok
    };
    static Outcome printSample(const QString &pdfPath);
};
