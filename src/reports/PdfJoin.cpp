/*
 * Joins two PDF files by cutting each into objects at the offsets in its cross-reference table,
 * then writing a new file. The first file's objects are kept as they are, apart from its page
 * tree. The second file's objects are renumbered after them, and a fresh table and trailer close
 * the file. parse() finds each file's objects, catalog, information dictionary and the page tree's
 * direct kids. renumbered() rewrites the references in an object's dictionary, and withKids()
 * rewrites the tree's list and count. joined() writes nothing unless both files parse.
 */
#include "PdfJoin.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// A whole number at `at` (spaces before it skipped); -1 when there is none. `at` moves past it.
qint64 readNumber(QByteArrayView text, qsizetype &at)
{
    while (at < text.size() && isSpace(text.at(at)))
        ++at;
    if (at >= text.size() || !isDigit(text.at(at)))
        return -1;
    qint64 n = 0;
    // Reading stops once the value reaches 2^40, so no run of digits overflows qint64; any digits
    // left stay at `at`.
    while (at < text.size() && isDigit(text.at(at)) && n < (qint64(1) << 40))
        n = n * 10 + (text.at(at++) - '0');
    return n;
}

// The object number of the reference "n 0 R" that follows `key` in `text`; -1 when none does.
int referenceAfter(QByteArrayView text, QByteArrayView key)
{
    const qsizetype found = text.indexOf(key);
    if (found < 0)
        return -1;
    qsizetype at = found + key.size();
    const qint64 n = readNumber(text, at);
    // The reference must follow at once with generation 0, e.g. "/Root 1 0 R" gives 1; only the
    // first occurrence of `key` is tried.
    if (n < 0 || !text.sliced(at).startsWith(" 0 R"))
        return -1;
    return int(n);
}

// An object's dictionary, before the bytes of its stream (a font file, compressed contents), which
// are copied as they are.
qsizetype streamStart(QByteArrayView object)
{
    // Only a "stream" followed by a line end and preceded by a space, '>' or nothing counts, so
    // the "stream" inside "endstream" is passed over because of the 'd' before it.
    for (qsizetype at = object.indexOf("stream"); at >= 0; at = object.indexOf("stream", at + 6)) {
        const qsizetype after = at + 6;
        if (after < object.size() && (object.at(after) == '\n' || object.at(after) == '\r') &&
            (at == 0 || isSpace(object.at(at - 1)) || object.at(at - 1) == '>'))
            return at;
    }
    return object.size();
}

// size is the table's entry count, which the joined numbering starts from; root, info and pageTree
// stay -1 when not found; kids holds the page tree's direct kids in order.
struct Parsed {
    QByteArrayView header; // before the first object
    QList<std::pair<int, QByteArrayView>> objects; // in file order
    QHash<int, QByteArrayView> byNumber;
    int size = 0;
    int root = -1, info = -1, pageTree = -1;
    QList<int> kids;
};

bool parse(const QByteArray &pdf, Parsed *out)
{
    const QByteArrayView text(pdf);
    const qsizetype startXref = text.lastIndexOf("startxref");
    if (startXref < 0)
        return false;
    qsizetype at = startXref + 9;
    const qint64 xrefAt = readNumber(text, at);
    if (xrefAt <= 0 || xrefAt >= startXref || !text.sliced(xrefAt).startsWith("xref"))
        return false;
    at = xrefAt + 4;
    const qint64 first = readNumber(text, at);
    const qint64 count = readNumber(text, at);
    // A single table section starting at object 0 is read, with at least the free entry and one
    // object.
    if (first != 0 || count < 2 || count > 10'000'000)
        return false;
    QList<std::pair<qint64, int>> offsets;
    for (int n = 0; n < count; ++n) {
        const qint64 offset = readNumber(text, at);
        const qint64 generation = readNumber(text, at);
        while (at < text.size() && isSpace(text.at(at)))
            ++at;
        if (offset < 0 || generation < 0 || at >= text.size())
            return false;
        const char kind = text.at(at++);
        // Object 0 and free entries add no object; an in-use entry must have generation 0 and lie
        // before the table.
        if (kind == 'n' && n > 0) {
            if (generation != 0 || offset >= xrefAt)
                return false;
            offsets.append({offset, n});
        } else if (kind != 'n' && kind != 'f') {
            return false;
        }
    }
    if (offsets.isEmpty() || at > startXref)
        return false;
    const QByteArrayView trailer = text.sliced(at, startXref - at);
    out->root = referenceAfter(trailer, "/Root");
    out->info = referenceAfter(trailer, "/Info");
    out->size = int(count);
    // Sorted by offset, each object runs up to the next object's offset, and the last one up to
    // the table, so bytes between objects travel with the object before them.
    std::sort(offsets.begin(), offsets.end());
    out->header = text.first(offsets.first().first);
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        const qint64 from = offsets.at(i).first;
        const qint64 to = i + 1 < offsets.size() ? offsets.at(i + 1).first : xrefAt;
        const QByteArrayView object = text.sliced(from, to - from);
        const int number = offsets.at(i).second;
        if (!object.startsWith(QByteArray::number(number) + " 0 obj"))
            return false;
        out->objects.append({number, object});
        out->byNumber.insert(number, object);
    }
    if (!out->byNumber.contains(out->root))
        return false;
    const QByteArrayView catalog = out->byNumber.value(out->root);
    // /Pages is looked for only in the catalog's dictionary, never in stream bytes.
    out->pageTree = referenceAfter(catalog.first(streamStart(catalog)), "/Pages");
    if (!out->byNumber.contains(out->pageTree))
        return false;
    const QByteArrayView tree = out->byNumber.value(out->pageTree);
    const qsizetype kids = tree.indexOf("/Kids");
    const qsizetype open = kids < 0 ? -1 : tree.indexOf('[', kids);
    const qsizetype close = open < 0 ? -1 : tree.indexOf(']', open);
    if (close < 0)
        return false;
    at = open + 1;
    // Only the direct kids are collected; the loop ends at the first token that is not a number,
    // which must lie at or before the ']'.
    for (qint64 n = readNumber(tree, at); n >= 0; n = readNumber(tree, at)) {
        if (!tree.sliced(at).startsWith(" 0 R") || !out->byNumber.contains(int(n)))
            return false;
        out->kids.append(int(n));
        at += 4;
    }
    return at <= close;
}

// `object` under `number`, its references to other objects renumbered by `numbers`; empty when
// it refers to an object that has no new number.
QByteArray renumbered(QByteArrayView object, int number, const QHash<int, int> &numbers)
{
    // Copying restarts at " 0 obj" after the new number, and only the head is searched, so stream
    // bytes pass unchanged. E.g. "12 0 obj << /Parent 3 0 R /Contents 13 0 R >>" with 3→2, 13→40
    // and number 39 gives "39 0 obj << /Parent 2 0 R /Contents 40 0 R >>".
    const qsizetype bodyAt = object.indexOf(" 0 obj");
    const qsizetype streamAt = streamStart(object);
    const QByteArrayView head = object.first(streamAt);
    QByteArray out = QByteArray::number(number);
    out.reserve(object.size() + 16);
    qsizetype from = bodyAt;
    for (qsizetype at = head.indexOf(" 0 R", bodyAt + 6); at >= 0; at = head.indexOf(" 0 R", at + 4)) {
        const qsizetype end = at + 4;
        // "12 0 R" standing alone: not the end of a longer number, nor followed by a name's letters.
        if (end < head.size() && !isSpace(head.at(end)) && head.at(end) != ']' && head.at(end) != '>' && head.at(end) != '/')
            continue;
        qsizetype start = at;
        while (start > 0 && isDigit(head.at(start - 1)))
            --start;
        if (start == at || (start > 0 && !isSpace(head.at(start - 1)) && head.at(start - 1) != '[' && head.at(start - 1) != '<'))
            continue;
        qsizetype digits = start;
        const qint64 old = readNumber(head, digits);
        const auto found = numbers.constFind(int(old));
        // A reference to an object with no new number (the second file's catalog or information)
        // makes the whole object unusable.
        if (found == numbers.cend())
            return {};
        out += head.sliced(from, start - from);
        out += QByteArray::number(*found);
        from = at;
    }
    out += object.sliced(from);
    return out;
}

// The page tree of `tree` listing `kids`.
QByteArray withKids(QByteArrayView tree, const QList<int> &kids)
{
    // The list between the first '[' after /Kids and the next ']' is replaced whole, then the
    // digits after the first /Count get the number of kids; e.g. 3 + 4 kids give /Count 7.
    QByteArray out = tree.toByteArray();
    const qsizetype open = out.indexOf('[', out.indexOf("/Kids"));
    const qsizetype close = out.indexOf(']', open);
    QByteArray list = "[\n";
    for (const int kid : kids)
        list += QByteArray::number(kid) + " 0 R\n";
    list += ']';
    out.replace(open, close - open + 1, list);
    const qsizetype countKey = out.indexOf("/Count");
    if (countKey < 0)
        return {};
    qsizetype at = countKey + 6;
    while (at < out.size() && isSpace(out.at(at)))
        ++at;
    qsizetype end = at;
    while (end < out.size() && isDigit(out.at(end)))
        ++end;
    if (end == at)
        return {};
    out.replace(at, end - at, QByteArray::number(kids.size()));
    return out;
}
} // namespace

// Counts the references in the page tree's /Kids array rather than reading its /Count.
int PdfJoin::pageCount(const QByteArray &pdf)
{
    Parsed parsed;
    return parse(pdf, &parsed) ? int(parsed.kids.size()) : -1;
}

QByteArray PdfJoin::joined(const QByteArray &first, const QByteArray &second, Order secondOrder, QString *error)
{
    Parsed front, back;
    if (!parse(first, &front) || !parse(second, &back)) {
        if (error)
            *error = QStringLiteral("not a PDF file of the expected structure");
        return {};
    }
    // The second file's catalog, information and page tree give way to the first's; its other
    // objects are numbered after the first's, in their order.
    QHash<int, int> numbers;
    // New numbers start at the first file's table size, so they never clash with its own. E.g.
    // size 30 and a second file of objects 1 to 25, three of them catalog, information and tree,
    // give 30..51 and next 52.
    int next = front.size;
    for (const auto &[number, object] : std::as_const(back.objects)) {
        if (number != back.root && number != back.info && number != back.pageTree)
            numbers.insert(number, next++);
    }
    // Mapping the second page tree onto the first makes each moved page's /Parent point at the
    // joined tree.
    numbers.insert(back.pageTree, front.pageTree);

    QList<int> kids = front.kids;
    QList<int> added;
    for (const int kid : std::as_const(back.kids))
        added.append(numbers.value(kid));
    // A file painted backwards lists its last sheet first; reversing puts its pages in sheet order
    // after the first file's.
    if (secondOrder == Order::Reversed)
        std::reverse(added.begin(), added.end());
    kids += added;
    const QByteArray tree = withKids(front.byNumber.value(front.pageTree), kids);
    if (tree.isEmpty()) {
        if (error)
            *error = QStringLiteral("the first file's page tree has no page count");
        return {};
    }

    QByteArray out;
    out.reserve(first.size() + second.size() + 64 * next);
    out += front.header;
    // An offset left 0 marks a number with no object, written as a free entry below.
    QList<qint64> offsets(next, 0);
    for (const auto &[number, object] : std::as_const(front.objects)) {
        offsets[number] = out.size();
        out += number == front.pageTree ? QByteArrayView(tree) : object;
    }
    for (const auto &[number, object] : std::as_const(back.objects)) {
        const auto found = numbers.constFind(number);
        if (found == numbers.cend() || number == back.pageTree)
            continue;
        const QByteArray moved = renumbered(object, *found, numbers);
        if (moved.isEmpty()) {
            if (error)
                *error = QStringLiteral("object %1 of the second file refers to its catalog").arg(number);
            return {};
        }
        offsets[*found] = out.size();
        out += moved;
    }
    const qint64 xrefAt = out.size();
    // Each table entry is 20 bytes: a ten-digit offset, a generation, the kind and a two-character
    // line end.
    out += "xref\n0 " + QByteArray::number(next) + "\n0000000000 65535 f \n";
    for (int n = 1; n < next; ++n) {
        if (offsets.at(n) == 0)
            out += "0000000000 65535 f \n";
        else
            out += QByteArray::number(offsets.at(n)).rightJustified(10, '0') + " 00000 n \n";
    }
    out += "trailer\n<<\n/Size " + QByteArray::number(next) + '\n';
    // The first file's information dictionary is named only when its trailer named one.
    if (front.info > 0)
        out += "/Info " + QByteArray::number(front.info) + " 0 R\n";
    out += "/Root " + QByteArray::number(front.root) + " 0 R\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}
