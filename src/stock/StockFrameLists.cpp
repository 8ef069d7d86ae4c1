/*
 * Builds the four keyset lists of the warehouse screen from SQL fragments over Stocks and
 * Articles. keyset() sets each list's base table, sort and key columns, a filter that keeps one
 * row per document or per opening line, and the function that turns a result row into texts in the
 * order of the field enums. source() pairs that keyset with searchList(), which maps the grid's
 * field numbers to SQL expressions for a contains search. columns() and widths() must agree in
 * count and order for each list, and open() builds the model and fills it at once.
 */
#include "StockFrameLists.h"
#include "StockDocument.h"
#include "data/Sql.h"
#include "data/SqliteStatement.h"
#include "lists/ListSql.h"

#include <QLocale>
#include <cmath>

namespace {
QList<QPair<QString, QString>> documentColumns()
{
    // The three columns that make rows one document; firstOfDocument adds STOK_ID to them for its
    // tie-break.
    return {{QStringLiteral("t.STOK_DOC_Type"), QStringLiteral("s.STOK_DOC_Type")},
            {QStringLiteral("t.STOK_DOC_No"), QStringLiteral("s.STOK_DOC_No")},
            {QStringLiteral("t.STOK_DOC_Date"), QStringLiteral("s.STOK_DOC_Date")}};
}
// The rows of s's document (same type, number and date); IS lets rows without a date group too.
QString sameDocument(const SqlDialect &d)
{
    return d.sameValues(documentColumns());
}
// s is its document's first row: none with a lower STOK_ID, nor an earlier one with the same.
// Both probes are seeks in the index on (type, number, date, STOK_ID, quantity).
QString firstOfDocument(const SqlDialect &d)
{
    // Two probes keep exactly one row per document. With STOK_IDs 5, 5 and 7 in one document, the
    // first probe drops the 7 because a 5 is lower, and the second drops whichever 5 has the
    // higher rowid.
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM Stocks t WHERE %1 AND t.STOK_ID < s.STOK_ID) AND "
                          "NOT EXISTS (SELECT 1 FROM Stocks t WHERE %2 AND t.rowid < s.rowid)")
        .arg(sameDocument(d), d.sameValues(documentColumns() << qMakePair(QStringLiteral("t.STOK_ID"), QStringLiteral("s.STOK_ID"))));
}
QString documentQuantity(const SqlDialect &d)
{
    // Deliveries and returns are stored with signed quantities, so abs() of the sum shows the
    // document's size: lines of -2 and -3 sum to -5 and show as 5.
    return QStringLiteral("(SELECT abs(SUM(t.STOK_QTY)) FROM Stocks t WHERE %1)").arg(sameDocument(d));
}
// Turns the stored type codes into the names the Documents list shows, so a search on the type
// column matches the shown name, not the code; an unknown code shows as itself.
const QString kTypeName = QStringLiteral(
    "(CASE s.STOK_DOC_Type WHEN 'BUY' THEN 'خرید' WHEN 'BACK' THEN 'برگشت از خرید' WHEN 'FIRST' THEN 'موجودی اول دوره' "
    "WHEN 'DELIVERY' THEN 'تحویل به مشتری' ELSE s.STOK_DOC_Type END)");
// Articles may hold more than one row under a code; the one with the lowest rowid gives the name,
// and kArticleScale picks the scale the same way.
const QString kArticleName = QStringLiteral(
    "(SELECT a.ART_Name FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code ORDER BY a.rowid LIMIT 1)");
const QString kArticleScale = QStringLiteral(
    "(SELECT a.ART_Scale FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code ORDER BY a.rowid LIMIT 1)");

QString cell(const SqliteStatement &q, int at) { return Sql::text(q.value(at)).trimmed(); }

// Each list's searchable field numbers become SQL expressions; fields without a case here, such as
// the quantity columns and the hidden type, are left out of the search.
QList<ListPosition> searchList(StockFrameLists::List list, const QSqlDatabase &db, const QString &text, bool matchCase,
                               const QList<int> &fields)
{
    QStringList names;
    for (int f : fields) {
        switch (list) {
        case StockFrameLists::Documents:
        case StockFrameLists::Returns:
            if (f == StockFrameLists::DocTypeName)
                names << kTypeName;
            else if (f == StockFrameLists::DocNumber)
                names << QStringLiteral("s.STOK_DOC_No");
            else if (f == StockFrameLists::DocDate)
                names << QStringLiteral("s.STOK_DOC_Date");
            break;
        case StockFrameLists::Opening:
            if (f == StockFrameLists::OpenArticleCode)
                names << QStringLiteral("s.STOK_ART_Code");
            else if (f == StockFrameLists::OpenArticleName)
                names << kArticleName;
            else if (f == StockFrameLists::OpenNumber)
                names << QStringLiteral("s.STOK_DOC_No");
            else if (f == StockFrameLists::OpenDate)
                names << QStringLiteral("s.STOK_DOC_Date");
            else if (f == StockFrameLists::OpenScale)
                names << kArticleScale;
            break;
        case StockFrameLists::OnHand:
            if (f == StockFrameLists::HandArticleCode)
                names << QStringLiteral("a.ART_Code");
            else if (f == StockFrameLists::HandArticleName)
                names << QStringLiteral("a.ART_Name");
            else if (f == StockFrameLists::HandScale)
                names << QStringLiteral("a.ART_Scale");
            break;
        }
    }
    QVariantList values;
    // The contains clause appends its bound values to `values` in placeholder order, and they go
    // to matching() together with the clause.
    const QString where = ListSql::containsClause(names, text, matchCase, values, SqlDialect::of(db));
    return StockFrameLists::keyset(list).matching(db, where, values);
}
} // namespace

QString StockFrameLists::quantityText(const QVariant &stored)
{
    // A NULL quantity, as SUM gives for no rows, shows as an empty cell.
    if (!stored.isValid() || stored.isNull())
        return QString();
    bool ok = false;
    qint64 n = stored.toLongLong(&ok);
    // A double such as 12.6 also passes toLongLong, so its type is checked as well; it is rounded
    // to 13 rather than cut to 12.
    if (!ok || stored.typeId() == QMetaType::Double) {
        const double d = stored.toDouble(&ok);
        // Text that is no number, NaN, infinity, or a magnitude beyond what llround can return as
        // qint64 is shown as the stored text.
        if (!ok || !std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return Sql::text(stored);
        n = std::llround(d);
    }
    QLocale c = QLocale::c();
    // QLocale::c() omits group separators by default; resetting the options turns them on, so
    // 1234567 shows as 1,234,567.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(n);
}

KeysetList StockFrameLists::keyset(List list)
{
    const SqlDialect d = SqlDialect::ofProgramDatabase();
    KeysetList k;
    switch (list) {
    case Documents:
    case Returns:
        k.base = QStringLiteral("Stocks s");
        // Documents appear in order of their first row's STOK_ID, with rowid as the unique key for
        // the keyset's position.
        k.sortColumn = QStringLiteral("s.STOK_ID");
        k.keyColumn = QStringLiteral("s.rowid");
        k.filter = firstOfDocument(d);
        if (list == Returns) {
            // The bound type's placeholder comes first in the filter, matching the single value in
            // filterValues.
            k.filter = QStringLiteral("s.STOK_DOC_Type = ? AND ") + k.filter;
            k.filterValues = {StockDocument::typeOf(StockKind::Return)};
        }
        k.columns = {QStringLiteral("s.STOK_DOC_Type"), QStringLiteral("s.STOK_DOC_No"), QStringLiteral("s.STOK_DOC_Date"),
                     documentQuantity(d)};
        k.rowTexts = [](const SqliteStatement &q, int first) {
            const QString type = cell(q, first);
            // The texts follow DocumentField: shown name, number, date, unsigned quantity, and
            // last the stored type code for the hidden column.
            return QStringList{StockDocument::displayName(type), cell(q, first + 1), cell(q, first + 2),
                               quantityText(q.value(first + 3)), type};
        };
        break;
    case Opening:
        k.base = QStringLiteral("Stocks s");
        k.sortColumn = QStringLiteral("s.STOK_ART_Code");
        k.keyColumn = QStringLiteral("s.rowid");
        // One line per distinct (article, document, date, quantity): the first stored row of each.
        k.filter = QStringLiteral(
            "s.STOK_DOC_Type = ? AND EXISTS (SELECT 1 FROM Articles a WHERE a.ART_Code = s.STOK_ART_Code) AND "
            "NOT EXISTS (SELECT 1 FROM Stocks t WHERE t.STOK_ART_Code = s.STOK_ART_Code AND t.STOK_DOC_Type = s.STOK_DOC_Type "
            "AND %1 AND t.rowid < s.rowid)")
                       .arg(d.sameValues({{QStringLiteral("t.STOK_DOC_No"), QStringLiteral("s.STOK_DOC_No")},
                                          {QStringLiteral("t.STOK_DOC_Date"), QStringLiteral("s.STOK_DOC_Date")},
                                          {QStringLiteral("t.STOK_QTY"), QStringLiteral("s.STOK_QTY")}}));
        // Fills the filter's only placeholder, the opening-stock type.
        k.filterValues = {StockDocument::typeOf(StockKind::Opening)};
        k.columns = {QStringLiteral("s.STOK_ART_Code"), kArticleName, QStringLiteral("s.STOK_DOC_No"),
                     QStringLiteral("s.STOK_DOC_Date"), QStringLiteral("s.STOK_QTY"), kArticleScale};
        k.rowTexts = [](const SqliteStatement &q, int first) {
            return QStringList{cell(q, first),     cell(q, first + 1), cell(q, first + 2),
                               cell(q, first + 3), quantityText(q.value(first + 4)), cell(q, first + 5)};
        };
        break;
    case OnHand:
        // Article by article through the index on ART_Code; each sum reads only that article's
        // entries of the index on (article, serial, STOK_ID, quantity).
        k.base = QStringLiteral("Articles a");
        k.sortColumn = QStringLiteral("a.ART_Code");
        k.keyColumn = QStringLiteral("a.rowid");
        // Articles without any stock row are not listed.
        k.filter = QStringLiteral("EXISTS (SELECT 1 FROM Stocks s WHERE s.STOK_ART_Code = a.ART_Code)");
        // This sum keeps its sign, unlike the documents' quantity, so the list shows the net
        // stock, which can be negative.
        k.columns = {QStringLiteral("a.ART_Code"), QStringLiteral("a.ART_Name"),
                     QStringLiteral("(SELECT SUM(s.STOK_QTY) FROM Stocks s WHERE s.STOK_ART_Code = a.ART_Code)"),
                     QStringLiteral("a.ART_Scale")};
        k.rowTexts = [](const SqliteStatement &q, int first) {
            return QStringList{cell(q, first), cell(q, first + 1), quantityText(q.value(first + 2)), cell(q, first + 3)};
        };
        break;
    }
    return k;
}

KeyedTableModel::Source StockFrameLists::source(List list)
{
    KeyedTableModel::Source s;
    s.list = keyset(list);
    s.search = [list](const QSqlDatabase &db, const QString &text, bool matchCase, const QList<int> &fields) {
        return searchList(list, db, text, matchCase, fields);
    };
    return s;
}

QList<KeyedTableModel::Column> StockFrameLists::columns(List list)
{
    using C = KeyedTableModel::Column;
    // Lists with a row number put this special field first; Opening has none.
    const int line = KeyedTableModel::RowNumberField;
    switch (list) {
    case Documents:
        return {C{QStringLiteral("ردیف"), line},          C{QStringLiteral("نوع سند"), DocTypeName},
                C{QStringLiteral("شماره سند"), DocNumber}, C{QStringLiteral("تاریخ"), DocDate},
                C{QStringLiteral("مقدار"), DocQuantity},   C{QStringLiteral("نوع"), DocType, true}};
    case Returns:
        // Returns hold one type only, so the type columns are left out.
        return {C{QStringLiteral("ردیف"), line}, C{QStringLiteral("شماره سند"), DocNumber}, C{QStringLiteral("تاریخ"), DocDate},
                C{QStringLiteral("مقدار"), DocQuantity}};
    case Opening:
        return {C{QStringLiteral("کد کالا"), OpenArticleCode}, C{QStringLiteral("نام کالا"), OpenArticleName},
                C{QStringLiteral("شماره سند"), OpenNumber},     C{QStringLiteral("تاریخ"), OpenDate},
                C{QStringLiteral("مقدار"), OpenQuantity},       C{QStringLiteral("مقیاس"), OpenScale}};
    case OnHand:
        return {C{QStringLiteral("ردیف"), line}, C{QStringLiteral("کد کالا"), HandArticleCode},
                C{QStringLiteral("نام کالا"), HandArticleName}, C{QStringLiteral("مقدار"), HandQuantity},
                C{QStringLiteral("مقیاس"), HandScale}};
    }
    return {};
}

QList<int> StockFrameLists::widths(List list)
{
    switch (list) {
    // A date needs 100 pixels in the program's font, the longest kind's name 130.
    case Documents: return {80, 130, 100, 100, 100, 0};
    case Returns: return {80, 100, 100, 100};
    case Opening: return {80, 250, 100, 100, 100, 100};
    case OnHand: return {80, 100, 250, 100, 100};
    }
    return {};
}

KeyedTableModel *StockFrameLists::open(List list, const QSqlDatabase &db, QObject *parent)
{
    // The model is filled before it is returned, so the grid shows rows as soon as it is attached;
    // the parent owns it.
    auto *model = new KeyedTableModel(columns(list), source(list), db, parent);
    model->reload();
    return model;
}
