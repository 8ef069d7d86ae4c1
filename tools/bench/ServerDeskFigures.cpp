/*
 * Measures three desk actions on the server next to hand-written libpq queries: opening the record
 * picker at a family name, one find-bar search, and the first screen of stock on hand. measure
 * picks a family name from the middle of the customers table. It then hands each action's program
 * side and raw side to the caller's Figure, which times both and compares their rows by the number
 * in each first cell. pickerAt and searchHits repeat the program's work in SQL, so each side
 * should give the same key: the picker's customer code, or the search's hit count.
 */
#include "ServerDeskFigures.h"
#include "BenchRun.h"
#include "ProgramSide.h"
#include "RawServer.h"

#include "common/JalaliDate.h"
#include "common/SearchFold.h"
#include "data/DatabaseSchema.h"
#include "sales/InstallmentPayment.h"

namespace ServerDeskFigures {

using BenchRun::say;

namespace {

// The customer the picker opens at, as figure 3 finds it: one look-up per column through its own
// index (the last customer in list order of all matches), then a screenful from there with balances.
QStringList pickerAt(RawServer &raw, const QStringList &columns, const QString &name, int rows)
{
    // Installments with the paid status are left out of both balances ($1); today ($2) bounds the
    // overdue balance.
    const QByteArray paid = InstallmentPayment::paidStatus().toUtf8();
    const QByteArray today = JalaliDate::today().toUtf8();
    bool isNumber = false;
    // isNumber is set only when the whole name parses as a number, so a family name skips the code
    // look-up.
    const qint64 code = name.toLongLong(&isNumber);
    qint64 foundCode = 0, rowid = 0;
    bool found = false;
    // Every match of each look-up, the last in list order kept, as the program reads them.
    auto consider = [&](const QStringList &hits) {
        for (const QString &hit : hits) {
            const qint64 c = hit.section(QLatin1Char('|'), 0, 0).toLongLong();
            const qint64 r = hit.section(QLatin1Char('|'), 1, 1).toLongLong();
            // Keeps the greatest (code, rowid) pair over all hits, which is the last match in list
            // order. For example, hits "3|40", "5|10" and "5|12" leave foundCode 5 and rowid 12.
            // The !found test makes the first hit always taken.
            if (!found || c > foundCode || (c == foundCode && r > rowid)) {
                foundCode = c;
                rowid = r;
                found = true;
            }
        }
    };
    if (isNumber)
        consider(raw.rows("picker_code", "SELECT cust_code, rowid FROM customers WHERE cust_type = 'CUSTOMER' AND cust_code = $1",
                          {QByteArray::number(code)}));
    consider(raw.rows("picker_name", "SELECT cust_code, rowid FROM customers WHERE cust_name = $1 AND cust_type = 'CUSTOMER'",
                      {name.toUtf8()}));
    consider(raw.rows("picker_family", "SELECT cust_code, rowid FROM customers WHERE cust_family = $1 AND cust_type = 'CUSTOMER'",
                      {name.toUtf8()}));
    // When no column matches, the result is empty, which is what the program side returns for an
    // empty screen.
    if (!found)
        return {};
    QStringList shown;
    for (const QString &c : columns)
        shown << QStringLiteral("c.") + c.toLower();
    // Unpaid remainder per installment: fee minus (paid minus delay fee), floored at zero. NULLIF
    // then COALESCE turn empty paid or delay texts into '0' before the cast.
    const QByteArray left = "COALESCE(SUM(GREATEST(0, s.insm_fee - (CAST(COALESCE(NULLIF(s.insm_payed_fee, ''), '0') AS NUMERIC) - "
                            "CAST(COALESCE(NULLIF(s.insm_delay_fee, ''), '0') AS NUMERIC)))), 0)";
    // The keyset condition starts the screen at the found row: codes above foundCode, or the same
    // code with a rowid of at least rowid, in the list's own order.
    const QStringList screen = raw.rows(
        "picker_screen",
        "SELECT " + shown.join(QStringLiteral(", ")).toUtf8() + ", (SELECT " + left +
            " FROM installments s WHERE s.insm_cust_code = c.cust_code AND s.insm_status <> $1), (SELECT " + left +
            " FROM installments s WHERE s.insm_cust_code = c.cust_code AND s.insm_status <> $1 AND s.insm_tdate < $2) "
            "FROM customers c WHERE c.cust_type = 'CUSTOMER' AND c.cust_code >= $3 AND (c.cust_code > $3 OR c.rowid >= $4) "
            "ORDER BY c.cust_code, c.rowid LIMIT $5",
        {paid, today, QByteArray::number(foundCode), QByteArray::number(rowid), QByteArray::number(rows)});
    // The screen is fetched so the timed work matches the program's. Only the found code is
    // returned, and only when the screen has rows, mirroring the program side's test on
    // screen.rows.
    return screen.isEmpty() ? QStringList() : QStringList{QString::number(foundCode)};
}

// The customers whose shown fields hold the word, as the find bar's search reads them: the
// trigram index on the search table's text finds the candidates, each shown field is tested.
QStringList searchHits(RawServer &raw, const QStringList &columns, const QString &word)
{
    // The first of the schema's search tables; its rows are joined to customers by rowid below.
    const DatabaseSchema::SearchTable table = DatabaseSchema::searchTables().value(0);
    QStringList tested;
    // Only shown columns that the search table also holds are tested individually.
    for (const QString &c : columns)
        if (table.columns.contains(c, Qt::CaseInsensitive))
            tested << QStringLiteral("s.%1 LIKE $1").arg(c.toLower());
    const QByteArray sql = "SELECT c.rowid, c.cust_code FROM " + table.name.toLower().toUtf8() + " s JOIN customers c ON c.rowid = s.rowid WHERE " +
                           DatabaseSchema::searchTextExpression(table, QStringLiteral("s.")).toLower().toUtf8() + " LIKE $1 AND (" +
                           tested.join(QStringLiteral(" OR ")).toUtf8() + ") AND c.cust_type = 'CUSTOMER'";
    // The word is folded with SearchFold, as the search text is, then wrapped in % for a substring
    // match. The same $1 serves the indexed expression and each column test.
    const QStringList hits = raw.rows("search", sql, {(QLatin1Char('%') + SearchFold::fold(word) + QLatin1Char('%')).toUtf8()});
    // Only the hit count is returned, as one cell, to compare with searchOnce's count.
    return {QString::number(hits.size())};
}

} // namespace

// The family is the first non-empty one at or past half the highest rowid; value(0) gives an empty
// string when no row qualifies.
void measure(RawServer &raw, int screenRows, const Figure &figure)
{
    // A family name from the middle of the file, as figure 3 takes the middle customer's.
    const QString family =
        raw.rows("middle_family",
                 "SELECT cust_family FROM customers WHERE cust_type = 'CUSTOMER' AND cust_family <> '' "
                 "AND rowid >= (SELECT MAX(rowid) / 2 FROM customers) ORDER BY rowid LIMIT 1",
                 {})
            .value(0);
    // The same visible columns feed pickerAt and searchHits, so the raw side reads what the
    // program shows.
    const QStringList columns = ProgramSide::visibleListColumns();
    say(QStringLiteral("server: record picker ..."));
    figure(QStringLiteral("18. Server: record picker opened at a family name"),
           [&] {
               const ProgramSide::PickerScreen screen = ProgramSide::customerPickerAt(family, screenRows);
               return screen.rows.isEmpty() ? QStringList() : QStringList{screen.code};
           },
           [&] { return pickerAt(raw, columns, family, screenRows); }, QStringLiteral("libpq, prepared once, find + screenful"), 2);

    say(QStringLiteral("server: find bar ..."));
    // The search bench lives across every repetition of the figure and is finished only after it.
    ProgramSide::SearchBench *search = ProgramSide::prepareSearch();
    const QString word = QStringLiteral("مهرداد");
    figure(QStringLiteral("18. Server: find bar, one search for \"%1\" as its worker runs it").arg(word),
           [&] { return QStringList{QString::number(ProgramSide::searchOnce(search, word))}; },
           [&] { return searchHits(raw, columns, word); }, QStringLiteral("libpq, prepared once, the same trigram search"), 2);
    ProgramSide::finishSearch(search);

    say(QStringLiteral("server: stock on hand ..."));
    // On the raw side, stock rows are grouped per article with their summed quantity; the article
    // code in the first cell is the compared key.
    ProgramSide::ListBench *bench = ProgramSide::prepareList();
    figure(QStringLiteral("18. Server: stock on hand by article, first %1 rows").arg(screenRows),
           [&] { return ProgramSide::stockOnHandFirstScreen(bench, screenRows); },
           [&] {
               return raw.rows("stock_on_hand",
                               "SELECT s.stok_art_code, a.art_name, SUM(s.stok_qty), a.art_scale FROM stocks s "
                               "INNER JOIN articles a ON s.stok_art_code = a.art_code "
                               "GROUP BY s.stok_art_code, a.art_name, a.art_scale ORDER BY s.stok_art_code LIMIT $1",
                               {QByteArray::number(screenRows)});
           },
           QStringLiteral("libpq, prepared once, grouped query, LIMIT %1").arg(screenRows), 2);
    ProgramSide::finishList(bench);
}

} // namespace ServerDeskFigures
