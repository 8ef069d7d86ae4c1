/*
 * Finds the table that can be laid out a run of rows at a time, rebuilds it from its pieces, and
 * makes probe rows for its column widths. find scans every table of the page with regular
 * expressions, keeps the qualifying one with the most body rows and cuts the html around it.
 * html() joins those pieces back around any chosen body rows inside a new tbody. widestRows reads
 * the body cells column by column and returns rows holding only the cells that decide each
 * column's width.
 */
#include "LongListTable.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>

std::optional<LongListTable> LongListTable::find(const QString &html, int minimumRows, int listMinimumRows)
{
    // The class attribute, quoted or not, up to the first quote or '>'; its space-separated words
    // are checked for "list".
    static const QRegularExpression listClass(QStringLiteral("\\bclass\\s*=\\s*[\"']?([^\"'>]*)"), QRegularExpression::CaseInsensitiveOption);
    // Lazy, so a table's content runs to the first </table> after it; an inner table's opening tag
    // then shows up in that content and `nested` rejects the match.
    static const QRegularExpression table(QStringLiteral("<table\\b([^>]*)>(.*?)</table>"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression nested(QStringLiteral("<table\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression head(QStringLiteral("<thead\\b[^>]*>.*?</thead>"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression row(QStringLiteral("<tr\\b[^>]*>.*?</tr>"),
                                        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression span(QStringLiteral("\\b(rowspan|colspan)\\s*="), QRegularExpression::CaseInsensitiveOption);
    std::optional<LongListTable> found;
    int index = 0;
    // `index` counts every matched table, qualifying or not, so tablesBefore is the number of
    // tables that precede the chosen one.
    for (auto t = table.globalMatch(html); t.hasNext(); ++index) {
        const QRegularExpressionMatch tm = t.next();
        const QString inner = tm.captured(2);
        const bool list = listClass.match(tm.capturedView(1)).captured(1).split(QLatin1Char(' ')).contains(QLatin1String("list"));
        const QRegularExpressionMatch hm = head.match(inner);
        if (!hm.hasMatch() || nested.match(inner).hasMatch())
            continue;
        // Body rows are every <tr> after the </thead>; a <tbody> tag or other markup between rows
        // is not kept, and html() writes its own <tbody>.
        const QString body = inner.mid(hm.capturedEnd());
        QStringList rows;
        for (auto r = row.globalMatch(body); r.hasNext();)
            rows << r.next().captured(0);
        // A later table must have strictly more rows to replace the one found, so a tie keeps the
        // earlier one. Example: with minimumRows 50 and listMinimumRows 20, a class="list" table
        // of 30 rows qualifies and a plain one of 30 does not.
        if (rows.size() < (list ? listMinimumRows : minimumRows) || (found && found->rows.size() >= rows.size()) || span.match(body).hasMatch())
            continue;
        LongListTable lt;
        lt.before = html.left(tm.capturedStart());
        lt.open = html.mid(tm.capturedStart(), tm.capturedStart(2) - tm.capturedStart());
        lt.head = hm.captured(0);
        lt.after = html.mid(tm.capturedEnd());
        lt.rows = rows;
        for (auto r = row.globalMatch(lt.head); r.hasNext(); r.next())
            ++lt.headRows;
        lt.tablesBefore = index;
        found = lt;
    }
    // If the winner's thead holds no <tr>, no table is returned at all; the other tables are not
    // tried again.
    if (found && found->headRows == 0)
        return std::nullopt;
    return found;
}

QString LongListTable::html(const QStringList &bodyRows, bool withBefore, bool withAfter) const
{
    QString out = withBefore ? before : QString();
    out += open + head + QStringLiteral("<tbody>") + bodyRows.join(QLatin1Char('\n')) + QStringLiteral("</tbody></table>");
    if (withAfter)
        out += after;
    return out;
}

QStringList LongListTable::widestRows(const QFontMetricsF &metrics) const
{
    static const QRegularExpression cellRx(QStringLiteral("<t([dh])\\b[^>]*>(.*?)</t\\1>"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression entity(QStringLiteral("&[#A-Za-z0-9]+;"));
    using Cells = QHash<QString, QString>; // text or word: the first cell holding it
    QList<std::array<Cells, 2>> columns;  // per column: texts, words
    for (const QString &r : rows) {
        int c = 0;
        for (auto it = cellRx.globalMatch(r); it.hasNext(); ++c) {
            const QRegularExpressionMatch m = it.next();
            if (c >= columns.size())
                columns.append(std::array<Cells, 2>{});
            QString text = m.captured(2);
            // Each entity counts as the single letter "x", so "&amp;" is measured as one letter,
            // not five.
            text.remove(tag).replace(entity, QStringLiteral("x"));
            text = text.simplified();
            // The value is the whole cell html, attributes included; insert replaces an existing
            // key's value, so a repeated text or word maps to the last cell seen with it.
            columns[c][0].insert(text, m.captured(0));
            for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                columns[c][1].insert(word, m.captured(0));
        }
    }
    // The cells of the two widest texts (or words). Texts are measured from the most letters
    // down, until a text could not be wider than the second widest even if all its letters were
    // the font's widest.
    const double widestLetter = 1.5 * metrics.maxWidth();
    // Example: with the second widest at 90 and widestLetter 15, a 5-letter text could reach only
    // 75, so the loop stops there and skips every shorter text.
    auto twoWidest = [widestLetter, &metrics](const Cells &cells) {
        QStringList texts = cells.keys();
        std::sort(texts.begin(), texts.end(), [](const QString &x, const QString &y) {
            return x.size() != y.size() ? x.size() > y.size() : x < y;
        });
        std::array<std::pair<double, QString>, 2> best{std::pair{-1.0, QString()}, std::pair{-1.0, QString()}};
        for (const QString &t : std::as_const(texts)) {
            if (best[1].first >= 0 && t.size() * widestLetter < best[1].first)
                break;
            const double w = metrics.horizontalAdvance(t);
            if (w > best[0].first) {
                best[1] = best[0];
                best[0] = {w, t};
            } else if (w > best[1].first) {
                best[1] = {w, t};
            }
        }
        const QString none = QStringLiteral("<td></td>");
        const QString first = best[0].first >= 0 ? cells.value(best[0].second) : none;
        // A column with a single distinct entry gives its cell twice; a column with none, such as
        // one without words, gives an empty cell.
        return QStringList{first, best[1].first >= 0 ? cells.value(best[1].second) : first};
    };
    // Four probe rows, holding the widest texts, the second widest texts, the widest words and the
    // second widest words, with one cell per column in column order.
    QStringList probe(4, QStringLiteral("<tr>"));
    for (const auto &column : std::as_const(columns)) {
        const QStringList texts = twoWidest(column[0]), words = twoWidest(column[1]);
        probe[0] += texts.at(0);
        probe[1] += texts.at(1);
        probe[2] += words.at(0);
        probe[3] += words.at(1);
    }
    QString measure = QStringLiteral("<tr>");
    for (qsizetype c = 0; c < columns.size(); ++c)
        measure += QStringLiteral("<td></td>");
    probe << measure;
    for (QString &r : probe)
        r += QStringLiteral("</tr>");
    return probe;
}
