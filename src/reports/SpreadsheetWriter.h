#pragma once
#include <QList>
#include <QString>
#include <QStringList>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A column of an exported sheet.
struct SpreadsheetColumn {
    QString header;
    bool amount = false; // whole rials: written as a number with grouped thousands
    double width = 14;   // in characters
};

// Writes one right-to-left sheet to an .xlsx file: a bold, frozen header row, then the rows as
// they come (memory stays flat however many there are). The file is written under a temporary
// name beside the final one and renamed only when complete, so the final name never holds half a
// file. Every failure comes back as a Persian message; nothing throws.
class SpreadsheetWriter
{
public:
    SpreadsheetWriter(const QString &finalPath, const QString &sheetName, const QList<SpreadsheetColumn> &columns);
    ~SpreadsheetWriter(); // an unfinished file is removed
    SpreadsheetWriter(const SpreadsheetWriter &) = delete;
    SpreadsheetWriter &operator=(const SpreadsheetWriter &) = delete;

    // The base name of the reports screen's export, and its full path in the export folder.
    static QString baseName() { return QStringLiteral("vxxlsReport.xlsx"); }
    static QString exportPath();

    // Opens the temporary file and writes the header row. Empty when ready, else why not.
    QString start();
    // Cells as the screen shows them ("1,500,000" in an amount column); missing cells stay empty.
    void addRow(const QStringList &cells);
    // Completes the file and puts it under its final name, replacing an earlier one.
    QString finish();

    // The message for a final file that another program holds open.
    static QString fileInUseMessage(const QString &path);

private:
    void abandon();

    QString m_finalPath, m_tempPath, m_sheetName;
    QList<SpreadsheetColumn> m_columns;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_amount = nullptr;
    unsigned m_row = 0;
};
