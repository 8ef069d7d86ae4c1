/*
 * Measures the program against raw libpq on a PostgreSQL server started for the run. measure
 * starts the server, creates a database and writes a settings file that names it. It lets the
 * program open that database once, copies the seeded SQLite file into the resulting tables with
 * copyFile, then reopens it and rebuilds the customer search index. Each figure runs the program's
 * side and the raw side in turns, after waiting for the server to go idle, then adds a timing row
 * and notes whether both returned the same row keys. The list figures here run first; the desk,
 * follow-up and ledger groups then reuse the same figure and settled helpers.
 */
#include "ServerFigures.h"
#include "BenchRun.h"
#include "PgTestServer.h"
#include "ProgramSide.h"
#include "RawServer.h"
#include "ServerDeskFigures.h"
#include "ServerFollowUpFigures.h"
#include "ServerLedgerFigures.h"

#include "data/DatabaseSettings.h"
#include "data/TDM.h"
#include "masterdata/CustomerSearchIndex.h"
#include "common/JalaliDate.h"
#include "sales/InstallmentPayment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <sqlite3.h>
#include <stdexcept>

namespace ServerFigures {

using BenchRun::say;

namespace {

// A text cell in COPY's text format: backslash, tab, newline and carriage return escaped.
void appendEscaped(QByteArray &out, const char *text, int length)
{
    // COPY's text format gives these four bytes special meaning. Every other byte is copied as is,
    // so UTF-8 text passes through unchanged; for example, "a<tab>b" becomes a, backslash, t, b.
    for (int i = 0; i < length; ++i) {
        const char ch = text[i];
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
}

// The text is trimmed and parsed as a double, so " 3.5 " passes while "" and "abc" fail; an empty
// text in a number column is therefore copied as NULL.
bool isNumber(const char *text, int length)
{
    bool ok = false;
    QByteArray(text, length).trimmed().toDouble(&ok);
    return ok;
}

// Tallies reported in the copy note in measure.
struct CopyResult {
    qint64 rows = 0;
    qint64 blankedNumbers = 0; // text cells in number columns that are not numbers, copied as NULL
    QStringList tables;
};

// Every table both databases hold, its common columns and SQLite's rowid, streamed by COPY in
// blocks, in one server transaction; then the row keys' sequences moved past the copied keys.
CopyResult copyFile(const QString &file, RawServer &server)
{
    // The file is opened read-only; a failure throws, and measure catches it and notes the reason.
    sqlite3 *lite = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &lite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("open " + file.toStdString());
    // Closes the SQLite handle on every return and on a throw.
    auto closeLite = qScopeGuard([lite] { sqlite3_close(lite); });
    CopyResult result;
    // All copies and sequence moves in the loop are committed together at the COMMIT below.
    server.exec("BEGIN");
    // The server's tables drive the loop, so a table that exists only in SQLite is never copied.
    const QStringList serverTables =
        server.rows("tables", "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
                              "AND table_type = 'BASE TABLE'", {});
    for (const QString &table : serverTables) {
        // The server's columns and which of them hold numbers.
        QMap<QString, bool> serverColumns;
        // A column counts as numeric when its data_type contains "numeric" or "int" (integer,
        // bigint and smallint all do).
        for (const QString &row : server.rows("columns", "SELECT column_name, data_type FROM information_schema.columns "
                                                         "WHERE table_schema = 'public' AND table_name = $1",
                                              {table.toUtf8()}))
            serverColumns.insert(row.section(QLatin1Char('|'), 0, 0),
                                 row.section(QLatin1Char('|'), 1).contains(QLatin1String("numeric")) ||
                                     row.section(QLatin1Char('|'), 1).contains(QLatin1String("int")));
        // SQLite's columns of the same table, by name without case.
        sqlite3_stmt *info = nullptr;
        const QByteArray pragma = "SELECT name FROM pragma_table_info(?1)";
        // Prepared before the table look-up; each path below finalizes it.
        sqlite3_prepare_v2(lite, pragma.constData(), -1, &info, nullptr);
        // SQLite's table of that name, whatever case it was written in.
        QString liteTable;
        {
            sqlite3_stmt *find = nullptr;
            // SQLite's lower() matches the server's table name whatever case SQLite stored it in;
            // for example, "Customers" is found for "customers".
            sqlite3_prepare_v2(lite, "SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = ?1", -1, &find, nullptr);
            const QByteArray t = table.toUtf8();
            sqlite3_bind_text(find, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(find) == SQLITE_ROW)
                liteTable = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(find, 0)));
            sqlite3_finalize(find);
        }
        // Tables the SQLite file lacks are skipped and left out of result.tables.
        if (liteTable.isEmpty()) {
            sqlite3_finalize(info);
            continue;
        }
        const QByteArray lt = liteTable.toUtf8();
        sqlite3_bind_text(info, 1, lt.constData(), int(lt.size()), SQLITE_TRANSIENT);
        QStringList columns;
        QList<bool> numeric;
        // Only columns both sides hold are kept, lower-cased. rowid is excluded here because it is
        // added as the first column when the server has it.
        while (sqlite3_step(info) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 0))).toLower();
            if (serverColumns.contains(name) && name != QLatin1String("rowid")) {
                columns << name;
                numeric << serverColumns.value(name);
            }
        }
        sqlite3_finalize(info);
        if (columns.isEmpty())
            continue;
        // When the server table has a rowid column, SQLite's implicit rowid is copied into it, so
        // row keys keep their values across the copy.
        const bool withRowKey = serverColumns.contains(QStringLiteral("rowid"));
        QStringList selected = columns;
        if (withRowKey)
            selected.prepend(QStringLiteral("rowid"));
        // The table name is quoted as SQLite spells it; the column names are lower-case and
        // unquoted.
        const QByteArray select = QStringLiteral("SELECT %1 FROM \"%2\"").arg(selected.join(QStringLiteral(", ")), liteTable).toUtf8();
        sqlite3_stmt *rows = nullptr;
        if (sqlite3_prepare_v2(lite, select.constData(), -1, &rows, nullptr) != SQLITE_OK) {
            sqlite3_finalize(rows);
            continue; // a virtual table SQLite cannot read plainly (the search index): rebuilt below
        }
        QByteArray block;
        qint64 inBlock = 0;
        const int count = int(selected.size());
        // The prepended rowid shifts every other column by one in numeric.
        const int offset = withRowKey ? 1 : 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int c = 0; c < count; ++c) {
                if (c)
                    block += '\t';
                const int type = sqlite3_column_type(rows, c);
                // The rowid column always counts as a number.
                const bool number = c < offset || numeric.at(c - offset);
                if (type == SQLITE_NULL) {
                    block += "\\N";
                } else if (type == SQLITE_BLOB) {
                    // The doubled backslash reaches the server as one, giving bytea's hex input
                    // form.
                    const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(rows, c)), sqlite3_column_bytes(rows, c));
                    block += "\\\\x" + bytes.toHex();
                } else {
                    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(rows, c));
                    const int length = sqlite3_column_bytes(rows, c);
                    // Integer and real cells are read through sqlite3_column_text as digits. Only
                    // true text cells in number columns are tested, and those that do not parse
                    // become NULL and are counted.
                    if (number && type == SQLITE_TEXT && !isNumber(text, length)) {
                        block += "\\N";
                        ++result.blankedNumbers;
                    } else {
                        appendEscaped(block, text, length);
                    }
                }
            }
            block += '\n';
            ++result.rows;
            // Sends a block every 20000 rows so memory stays bounded; the rest goes after the
            // loop.
            if (++inBlock == 20000) {
                server.copyIn(table, selected, block);
                block.clear();
                inBlock = 0;
            }
        }
        sqlite3_finalize(rows);
        if (inBlock)
            server.copyIn(table, selected, block);
        // setval with false makes the next generated rowid MAX + 1. For example, a highest rowid
        // of 300000 gives 300001 next; an empty table gives 1.
        if (withRowKey)
            server.rows(qPrintable(QStringLiteral("seq_") + table),
                        QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'rowid'), COALESCE(MAX(rowid), 0) + 1, false) FROM %1")
                            .arg(table)
                            .toUtf8(),
                        {});
        result.tables << table;
    }
    server.exec("COMMIT");
    // As autovacuum leaves a settled database: statistics, and the visibility map that lets counts
    // and sums read an index without visiting the rows.
    server.exec("VACUUM ANALYZE");
    return result;
}

// What the customers list shows of each customer and his balances, the least the server needs:
// by the customer index in list order, the balances summed per shown row (paid amounts are texts).
QByteArray customersScreen()
{
    // The shown columns, then two balances per customer: every unpaid installment ($1 is the paid
    // status), and those due before $2. The screen is in code then rowid order and limited to $3
    // rows.
    QStringList columns;
    for (const QString &c : ProgramSide::visibleListColumns())
        columns << QStringLiteral("c.") + c.toLower();
    return "SELECT " + columns.join(QStringLiteral(", ")).toUtf8() + ", "
    "(SELECT COALESCE(SUM(GREATEST(0, s.insm_fee - (CAST(COALESCE(NULLIF(s.insm_payed_fee, ''), '0') AS NUMERIC) - "
    "CAST(COALESCE(NULLIF(s.insm_delay_fee, ''), '0') AS NUMERIC)))), 0) FROM installments s "
    "WHERE s.insm_cust_code = c.cust_code AND s.insm_status <> $1), "
    "(SELECT COALESCE(SUM(GREATEST(0, s.insm_fee - (CAST(COALESCE(NULLIF(s.insm_payed_fee, ''), '0') AS NUMERIC) - "
    "CAST(COALESCE(NULLIF(s.insm_delay_fee, ''), '0') AS NUMERIC)))), 0) FROM installments s "
    "WHERE s.insm_cust_code = c.cust_code AND s.insm_status <> $1 AND s.insm_tdate < $2) "
           "FROM customers c WHERE c.cust_type = 'CUSTOMER' ORDER BY c.cust_code, c.rowid LIMIT $3";
}

// Invoices whose customer exists as a CUSTOMER, with that customer's name, in number then rowid
// order; $1 is the row limit.
const QByteArray kInvoicesScreen =
    "SELECT i.invl_no, i.invl_date, i.invl_cust_code, "
    "(SELECT COALESCE(c.cust_name, '') || ' ' || COALESCE(c.cust_family, '') FROM customers c "
    "WHERE c.cust_type = 'CUSTOMER' AND c.cust_code = i.invl_cust_code LIMIT 1), "
    "i.invl_total_price, i.invl_pay_fee, i.invl_remaining, i.invl_insm_num, i.invl_insm_fee, i.invl_pay_day "
    "FROM invoicelist i WHERE EXISTS (SELECT 1 FROM customers c WHERE c.cust_type = 'CUSTOMER' "
    "AND c.cust_code = i.invl_cust_code) ORDER BY i.invl_no, i.rowid LIMIT $1";

// The arrears list's first rows: unpaid rows due by the day, in installment order, with the
// customer's name (days late and fees are C++ work on both sides, left out here).
const QByteArray kArrearsScreen =
    "SELECT s.insm_invl_no, s.insm_tdate, s.insm_cust_code, "
    "(SELECT COALESCE(c.cust_name, '') || ' ' || COALESCE(c.cust_family, '') FROM customers c "
    "WHERE c.cust_type = 'CUSTOMER' AND c.cust_code = s.insm_cust_code LIMIT 1), "
    "s.insm_row, s.insm_date, s.insm_total_price, s.insm_num, s.insm_fee, s.insm_status, "
    "s.insm_payed_fee, s.insm_delay_fee, s.insm_delay_day "
    "FROM installments s WHERE s.insm_status <> $1 AND EXISTS (SELECT 1 FROM customers c "
    "WHERE c.cust_type = 'CUSTOMER' AND c.cust_code = s.insm_cust_code) AND s.insm_tdate <= $2 "
    "ORDER BY s.insm_id LIMIT $3";

// Sums the fee of every unpaid installment due on or before $2, over the same rows as the arrears
// screen but without a limit.
const QByteArray kArrearsTotal =
    "SELECT COALESCE(SUM(s.insm_fee), 0) FROM installments s WHERE s.insm_status <> $1 AND s.insm_tdate <= $2 "
    "AND EXISTS (SELECT 1 FROM customers c WHERE c.cust_type = 'CUSTOMER' AND c.cust_code = s.insm_cust_code)";

// A row's key for BenchRun::sameKeys: the number in its first cell, digit grouping dropped.
qint64 firstNumber(const QString &row) { return row.section(QLatin1Char('|'), 0, 0).remove(QLatin1Char(',')).toLongLong(); }

} // namespace

// Each failure before the figures writes a note giving the reason and returns, so no figure rows
// are added.
void measure(BenchTable &table, const SeededDatabase &gen, const BenchSizes &sizes, const QString &workFile, int reps, int screenRows)
{
    PgTestServer server;
    if (!server.start()) {
        table.note(QStringLiteral("Server figures not measured: %1").arg(server.skipReason().isEmpty() ? server.error() : server.skipReason()));
        return;
    }
    // An empty name means the database could not be created.
    const QString database = server.createDatabase(QStringLiteral("vx_bench"));
    if (database.isEmpty()) {
        table.note(QStringLiteral("Server figures not measured: %1").arg(server.error()));
        return;
    }
    // A program folder whose settings name the server: the program creates its tables there.
    QTemporaryDir folder;
    // The settings are both written to the folder and made current; the guard below clears the
    // current settings on every return.
    DatabaseSettings settings;
    settings.engine = DatabaseSettings::Engine::PostgreSql;
    settings.host = server.host();
    settings.port = server.port();
    settings.database = database;
    settings.user = server.user();
    QString why;
    if (!settings.save(QDir(folder.path()).filePath(QStringLiteral("Database.ini")), &why)) {
        table.note(QStringLiteral("Server figures not measured: the settings could not be written (%1).").arg(why));
        return;
    }
    DatabaseSettings::setCurrent(settings);
    auto forget = qScopeGuard([] { DatabaseSettings::setCurrent(std::nullopt); });
    // Opening creates the program's tables on the server. The program's connection is closed
    // before the copy, and the error is checked only after closing.
    QString error = ProgramSide::openDatabase(folder.path());
    ProgramSide::closeDatabase();
    if (!error.isEmpty()) {
        table.note(QStringLiteral("Server figures not measured: the program could not open the server (%1).").arg(error));
        return;
    }

    say(QStringLiteral("server: copying the big file ..."));
    // One raw connection serves the copy, the settle checks and every raw side.
    RawServer raw(server.host(), server.port(), database, server.user());
    QElapsedTimer copyClock;
    copyClock.start();
    CopyResult copied;
    try {
        copied = copyFile(workFile, raw);
    } catch (const std::exception &e) {
        table.note(QStringLiteral("Server figures not measured: the copy to the server failed (%1).").arg(QString::fromUtf8(e.what())));
        return;
    }
    // Counted once here; the count appears in the names of the arrears figures.
    const QStringList installmentCount = raw.rows("count_insm", "SELECT COUNT(*) FROM installments", {});
    table.note(QStringLiteral("Server: PostgreSQL %1 on 127.0.0.1, a cluster of its own for the run; the big file copied by COPY "
                              "(%2 rows in %3 tables, %4 text cells in number columns copied as NULL) in %5.")
                   .arg(raw.rows("version", "SHOW server_version", {}).value(0),
                        QLocale::c().toString(copied.rows))
                   .arg(copied.tables.size())
                   .arg(copied.blankedNumbers)
                   .arg(BenchTable::ms(double(copyClock.elapsed()))));

    // The program reopens the database for the figures; the guard closes it when measure returns.
    error = ProgramSide::openDatabase(folder.path());
    if (!error.isEmpty()) {
        table.note(QStringLiteral("Server figures not measured: %1").arg(error));
        return;
    }
    auto close = qScopeGuard([] { ProgramSide::closeDatabase(); });
    try {
        // The copy skips the search index, which SQLite cannot read plainly, so it is rebuilt
        // here. A failure is noted, and the figures still run.
        CustomerSearchIndex::rebuild(TDM::instance().db());
    } catch (...) {
        table.note(QStringLiteral("Server: the customers' search index could not be rebuilt after the copy."));
    }

    const QByteArray paid = InstallmentPayment::paidStatus().toUtf8();
    const QString today = JalaliDate::today();
    const QByteArray rowsText = QByteArray::number(screenRows);
    const QString installments = QLocale::c().toString(installmentCount.value(0).toLongLong());
    // Each turn starts on a server left idle by the turns before it: the lists opened earlier still
    // count their rows on workers, and a pile of those would be measured instead of the turn.
    const MeasurePair settled = [&](int reps, const std::function<void(int)> &program, const std::function<void(int)> &rawSide) {
        // Polls for other active backends on this database every 5 ms, for at most 60 s, then
        // carries on either way. processEvents lets queued program work run while waiting.
        auto settle = [&] {
            QElapsedTimer waited;
            waited.start();
            while (raw.rows("busy",
                            "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state = 'active' "
                            "AND pid <> pg_backend_pid()",
                            {})
                           .value(0)
                           .toInt() > 0 &&
                   waited.elapsed() < 60000) {
                QCoreApplication::processEvents();
                QThread::msleep(5);
            }
            QCoreApplication::processEvents();
        };
        // One untimed warm-up per side, with index -1, before the timed turns.
        settle();
        program(-1);
        settle();
        rawSide(-1);
        QList<double> p, r;
        // Program and raw turns alternate, each after settling, so both see the same server state.
        for (int i = 0; i < reps; ++i) {
            settle();
            p << BenchRun::timeMs([&] { program(i); });
            settle();
            r << BenchRun::timeMs([&] { rawSide(i); });
        }
        return std::pair{Timing::of(p), Timing::of(r)};
    };
    // The rows kept are those of the last turn. When a turn throws, no timing row is added; only
    // the failure note is written.
    auto figure = [&](const QString &name, const std::function<QStringList()> &program, const std::function<QStringList()> &rawSide,
                      const QString &rawWhat, double aim) {
        QStringList programRows, rawRows;
        QString failure;
        try {
            auto [p, r] = settled(
                reps, [&](int) { programRows = program(); }, [&](int) { rawRows = rawSide(); });
            // The figure passes when the program's worst time is within aim times raw's timing.
            table.add({name, p, r, rawWhat, QStringLiteral("≤ %1x raw").arg(aim), p.worst <= aim * r});
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // sameKeys compares the two sides' rows by firstNumber, the number in the first cell with
        // digit grouping removed.
        if (!failure.isEmpty())
            table.note(QStringLiteral("Check: %1 failed on the server (%2).").arg(name, failure));
        else if (!BenchRun::sameKeys(programRows, rawRows, firstNumber))
            table.note(QStringLiteral("Check: %1: the program's rows (%2) differ from raw libpq's (%3).")
                           .arg(name)
                           .arg(programRows.size())
                           .arg(rawRows.size()));
        else
            table.note(QStringLiteral("%1: both sides show the same %2 rows in the same order.").arg(name).arg(programRows.size()));
    };

    say(QStringLiteral("server: customers list ..."));
    // One list bench serves the three list figures and is finished before the total, which does
    // not use it.
    ProgramSide::ListBench *bench = ProgramSide::prepareList();
    figure(QStringLiteral("18. Server: customers list, first %1 rows with balances").arg(screenRows),
           [&] { return ProgramSide::customerListFirstScreen(bench, screenRows); },
           [&] { return raw.rows("customers", customersScreen(), {paid, today.toUtf8(), rowsText}); },
           QStringLiteral("libpq, prepared once, LIMIT %1").arg(screenRows), 2);
    say(QStringLiteral("server: invoices list ..."));
    figure(QStringLiteral("18. Server: invoices list, first %1 rows").arg(screenRows),
           [&] { return ProgramSide::invoiceListFirstScreen(bench, screenRows); },
           [&] { return raw.rows("invoices", kInvoicesScreen, {rowsText}); },
           QStringLiteral("libpq, prepared once, LIMIT %1").arg(screenRows), 2);
    say(QStringLiteral("server: arrears list ..."));
    figure(QStringLiteral("18. Server: arrears list, first %1 rows, %2 installment rows").arg(screenRows).arg(installments),
           [&] { return ProgramSide::arrearsFirstScreen(bench, today, screenRows); },
           [&] { return raw.rows("arrears", kArrearsScreen, {paid, today.toUtf8(), rowsText}); },
           QStringLiteral("libpq, prepared once, LIMIT %1").arg(screenRows), 2);
    ProgramSide::finishList(bench);
    // The total is held to 1.5 times raw instead of 2.
    figure(QStringLiteral("18. Server: arrears list's total, %1 installment rows").arg(installments),
           [&] { return QStringList{QString::number(ProgramSide::arrearsTotal(today))}; },
           [&] { return raw.rows("arrears_total", kArrearsTotal, {paid, today.toUtf8()}); }, QStringLiteral("libpq, SUM"), 1.5);
    // The remaining groups use the same raw connection and helpers; the ledger group also receives
    // the generator and sizes.
    ServerDeskFigures::measure(raw, screenRows, figure);
    ServerFollowUpFigures::measure(table, raw, reps, screenRows, settled);
    ServerLedgerFigures::measure(table, gen, sizes, raw, reps, settled);
}

} // namespace ServerFigures
