/*
 * Streams one right-to-left sheet into an .xlsx file through libxlsxwriter in constant-memory
 * mode. It writes under a hidden temporary name beside the final path and moves the file there
 * only in finish(). Calls must go start(), then addRow() per row, then finish(). abandon() is the
 * one cleanup path, used by the destructor, by a repeated start() and by each failure. Failures
 * come back as Persian text, and an empty string means success.
 */
#include "SpreadsheetWriter.h"
#include "data/PrivateFile.h"
#include "data/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <xlsxwriter.h>

namespace {
// Used by every failure to create, write or move the file; the folder is shown with the platform's
// separators.
QString cantWrite(const QString &folder)
{
    return QStringLiteral("فایل اکسل ساخته نشد: در پوشه «%1» نمی توان نوشت. لطفاً دسترسی نوشتن این پوشه را بررسی نمایید.")
        .arg(QDir::toNativeSeparators(folder));
}

// LibreOffice and Excel leave a lock file beside a document they have open.
bool heldOpenByAnotherProgram(const QFileInfo &file)
{
    const QDir dir = file.absoluteDir();
    // For "a.xlsx" the markers checked are ".~lock.a.xlsx#" and "~$a.xlsx" in the same folder;
    // either one counts as held open.
    return QFileInfo::exists(dir.filePath(QStringLiteral(".~lock.") + file.fileName() + QLatin1Char('#'))) ||
           QFileInfo::exists(dir.filePath(QStringLiteral("~$") + file.fileName()));
}
} // namespace

SpreadsheetWriter::SpreadsheetWriter(const QString &finalPath, const QString &sheetName,
                                     const QList<SpreadsheetColumn> &columns)
    : m_finalPath(finalPath), m_sheetName(sheetName), m_columns(columns)
{
}

SpreadsheetWriter::~SpreadsheetWriter() { abandon(); }

QString SpreadsheetWriter::exportPath() { return AppFolders::ExportFolder() + baseName(); }

QString SpreadsheetWriter::fileInUseMessage(const QString &path)
{
    return QStringLiteral("فایل «%1» در برنامه دیگری باز است. لطفاً آن را ببندید و دوباره تلاش نمایید.")
        .arg(QDir::toNativeSeparators(path));
}

void SpreadsheetWriter::abandon()
{
    if (m_book) {
        // Closing is the only way to free the workbook; what it wrote is removed below.
        workbook_close(m_book);
        m_book = nullptr;
    }
    if (!m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
    m_tempPath.clear();
}

QString SpreadsheetWriter::start()
{
    // Drops any workbook and temporary file left from an earlier start(), so starting again begins
    // from nothing.
    abandon();
    const QFileInfo final(m_finalPath);
    if (!QDir().mkpath(final.absolutePath()))
        return cantWrite(final.absolutePath());
    if (final.exists() && heldOpenByAnotherProgram(final))
        return fileInUseMessage(m_finalPath);
    // A hidden name unique per start: for "vxxlsReport.xlsx" it is ".vxxlsReport-", then the first
    // 12 hex digits of a fresh UUID, then ".xlsx.part".
    m_tempPath = final.absoluteDir().filePath(QStringLiteral(".") + final.completeBaseName() + QLatin1Char('-') +
                                              QUuid::createUuid().toString(QUuid::Id128).left(12) +
                                              QStringLiteral(".xlsx.part"));
    // Each row goes to a temporary file as it comes: a list of 100,000s of rows stays out of memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(m_tempPath);
    // Made private before a byte is written: the writer truncates the file and keeps its mode.
    PrivateFile::createEmpty(m_tempPath);
    m_book = workbook_new_opt(path.constData(), &options);
    if (!m_book) {
        m_tempPath.clear();
        return cantWrite(final.absolutePath());
    }
    // Sheet names are cut to 31 characters, the .xlsx limit; an empty name passes null so the
    // library picks its default name.
    const QByteArray name = m_sheetName.left(31).toUtf8();
    m_sheet = workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : name.constData());
    if (!m_sheet) {
        abandon();
        return cantWrite(final.absolutePath());
    }
    worksheet_right_to_left(m_sheet);
    lxw_format *bold = workbook_add_format(m_book);
    format_set_bold(bold);
    format_set_bg_color(bold, 0xDDEBF7);
    format_set_border(bold, LXW_BORDER_THIN);
    m_amount = workbook_add_format(m_book);
    format_set_num_format(m_amount, "#,##0");
    // Column widths go before the first row in this writing mode.
    for (int c = 0; c < m_columns.size(); ++c)
        worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), m_columns.at(c).width, nullptr);
    for (int c = 0; c < m_columns.size(); ++c) {
        const QByteArray h = m_columns.at(c).header.toUtf8();
        worksheet_write_string(m_sheet, 0, lxw_col_t(c), h.constData(), bold);
    }
    // Freezing below row 0 keeps the header in view while scrolling, and data rows start at 1.
    worksheet_freeze_panes(m_sheet, 1, 0);
    m_row = 1;
    return QString();
}

void SpreadsheetWriter::addRow(const QStringList &cells)
{
    if (!m_book)
        return;
    // Cells past the column count are dropped, and a short list leaves the rest of the row empty.
    for (int c = 0; c < m_columns.size() && c < cells.size(); ++c) {
        const QString text = cells.at(c).trimmed();
        if (text.isEmpty())
            continue;
        // In an amount column "1,500,000" loses its commas, parses as 1500000 and is written as a
        // number in the grouped-thousands format; text that does not parse, such as "1.5", falls
        // through and is written as a string.
        if (m_columns.at(c).amount) {
            QString digits = text;
            digits.remove(QLatin1Char(','));
            bool ok = false;
            const qint64 n = digits.toLongLong(&ok);
            if (ok) {
                worksheet_write_number(m_sheet, m_row, lxw_col_t(c), double(n), m_amount);
                continue;
            }
        }
        const QByteArray utf8 = text.toUtf8();
        worksheet_write_string(m_sheet, m_row, lxw_col_t(c), utf8.constData(), nullptr);
    }
    // The row advances even when every cell was empty, so a blank line keeps its place.
    ++m_row;
}

QString SpreadsheetWriter::finish()
{
    const QFileInfo final(m_finalPath);
    if (!m_book)
        return cantWrite(final.absolutePath());
    const lxw_error closed = workbook_close(m_book);
    m_book = nullptr;
    if (closed != LXW_NO_ERROR) {
        abandon();
        return cantWrite(final.absolutePath());
    }
    if (final.exists()) {
        // QFile::rename does not overwrite, so the earlier file is removed first; a lock marker or
        // a failed removal is reported as the file being in use.
        if (heldOpenByAnotherProgram(final) || !QFile::remove(m_finalPath)) {
            abandon();
            return fileInUseMessage(m_finalPath);
        }
    }
    PrivateFile::restrict(m_tempPath);
    if (!QFile::rename(m_tempPath, m_finalPath)) {
        abandon();
        return cantWrite(final.absolutePath());
    }
    // After the rename nothing is left under the temporary name; clearing it keeps the
    // destructor's abandon() away from the finished file.
    m_tempPath.clear();
    return QString();
}
