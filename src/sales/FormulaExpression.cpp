/*
 * Reads an installment formula into a tree of nodes once, then computes that tree any number of
 * times with spreadsheet rules. The constructor trims the text. A recursive-descent reader then
 * takes one lexeme at a time through advance(), with m_current holding it and m_next marking where
 * the following one starts. Nodes are built bottom-up into m_nodes through add(), so a child
 * always comes before its parent, and the root's index is kept in m_root. Each parse level calls
 * the next, tighter-binding one, while m_depth and each node's height cap the recursion of both
 * reading and computing. evaluate() walks from m_root with values indexed like the token list and
 * throws FormulaError on the first fault.
 */
#include "FormulaExpression.h"

#include "common/DecimalNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

// Reading recurses once per bracket or sign and computing once per level of the tree, so
// deeper formulas are refused rather than risking the stack. Real formulas stay far below.
constexpr int kMaxDepth = 200;
// Caps a node's height, which is the recursion depth of value(). A chain such as 1+1+...+1 is read
// in a loop without calling enter(), but every term adds a level, so a sum of 2001 terms has
// height 2001 and is refused.
constexpr int kMaxHeight = 2000;

// The one message shared by both limits, built once.
const QString &tooDeep()
{
    static const QString message = QStringLiteral("فرمول بیش از حد طولانی یا تو در تو است.");
    return message;
}

// Gives the 1-based position, which failAt() produces from the 0-based index it is passed.
QString positionSuffix(int position) { return QStringLiteral(" (نویسه %1 فرمول)").arg(position); }

// Blanks between the parts of a formula: spaces, line breaks, and the invisible marks a Persian
// keyboard types (zero-width non-joiner, direction marks).
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return c.isSpace() || u == 0x200C || u == 0x200D || u == 0x200E || u == 0x200F || u == 0x061C || u == 0xFEFF;
}

// What is trimmed from both ends of a formula.
bool isEdgeJunk(QChar c) { return isBlank(c) || c.unicode() < 0x20 || c.category() == QChar::Other_Control; }

// The digit's value for ASCII, Persian and Arabic-Indic digits; -1 for any other character.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    // Persian digits come first here. For example, U+06F5 gives 5, as U+0665 does in the
    // Arabic-Indic range.
    if (u >= 0x06F0 && u <= 0x06F9)
        return u - 0x06F0;
    if (u >= 0x0660 && u <= 0x0669)
        return u - 0x0660;
    return -1;
}

// A comma is never a decimal point. It lexes as a Separator, so 0,3 is rejected later rather than
// read as a number.
bool isDecimalPoint(QChar c) { return c == QLatin1Char('.') || c.unicode() == 0x066B; }
// Only ASCII letters start a name, so a word in Persian letters fails as a character that is not
// allowed.
bool isAsciiLetter(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')); }

} // namespace

FormulaExpression::FormulaExpression(const QString &formula, const QStringList &tokens)
    : m_text(formula), m_tokens(tokens)
{
    // m_begin and m_end bound every later scan, so trailing blanks and control marks are never
    // seen by the lexer, lexToken() or the unfinished-formula position.
    m_begin = 0;
    m_end = int(formula.size());
    while (m_begin < m_end && isEdgeJunk(formula.at(m_begin)))
        ++m_begin;
    while (m_end > m_begin && isEdgeJunk(formula.at(m_end - 1)))
        --m_end;
    // A formula typed with its own leading "=", as in a spreadsheet cell, means the same.
    m_next = m_begin;
    // Only one "=" is skipped. In "==1" the second "=" becomes an Equal lexeme and parsePrimary
    // refuses it as an operator out of place.
    if (m_next < m_end && formula.at(m_next) == QLatin1Char('='))
        ++m_next;
    // Primes m_current. A text that is empty after trimming and the optional "=" throws the
    // empty-formula error with position 0.
    advance();
    if (m_current.kind == Lex::End)
        throw FormulaError(QStringLiteral("فرمول خالی است."), 0);
    m_root = parseComparison(Context::Formula);
    // Anything left over after a complete expression is a fault. For example, "1<2<3" stops at the
    // second "<" and gets the two-comparisons message.
    if (m_current.kind != Lex::End)
        failAfterOperand(Context::Formula);
}

// ---- Reading ---------------------------------------------------------------------------------

void FormulaExpression::failAt(const QString &message, int pos) const
{
    throw FormulaError(message + positionSuffix(pos + 1), pos + 1);
}

QString FormulaExpression::pieceOf(const Lexeme &l) const { return m_text.mid(l.pos, l.length); }

void FormulaExpression::advance()
{
    // Blanks are skipped before every lexeme, so spaces between a function name and its bracket,
    // or around operators, do not matter.
    int i = m_next;
    while (i < m_end && isBlank(m_text.at(i)))
        ++i;
    Lexeme l;
    l.pos = i;
    l.length = 1;
    if (i >= m_end) {
        l.kind = Lex::End;
        l.length = 0;
        m_current = l;
        m_next = i;
        return;
    }
    const QChar c = m_text.at(i);
    const QChar next = i + 1 < m_end ? m_text.at(i + 1) : QChar();
    const char16_t u = c.unicode();
    // ".5" is a number because a digit follows the point. A lone "." has no branch below and fails
    // as a character that is not allowed.
    if (digitValue(c) >= 0 || (isDecimalPoint(c) && digitValue(next) >= 0)) {
        l = lexNumber(i);
    } else if (c == QLatin1Char('[')) {
        l = lexToken(i);
    } else if (isAsciiLetter(c)) {
        // A name runs over letters, digits of any script and "_". "E" alone, as in "2E", also
        // lexes as a name, because lexNumber() takes the E only when digits follow it.
        int j = i + 1;
        while (j < m_end && (isAsciiLetter(m_text.at(j)) || digitValue(m_text.at(j)) >= 0 || m_text.at(j) == QLatin1Char('_')))
            ++j;
        l.kind = Lex::Name;
        l.length = j - i;
    } else if (u == '(') {
        l.kind = Lex::Open;
    } else if (u == ')') {
        l.kind = Lex::Close;
    } else if (u == ',' || u == ';' || u == 0x060C || u == 0x061B) {
        l.kind = Lex::Separator;
    } else if (u == '+') {
        l.kind = Lex::Plus;
    } else if (u == '-' || u == 0x2212) {
        l.kind = Lex::Minus;
    } else if (u == '*' || u == 0x00D7) {
        l.kind = Lex::Times;
    } else if (u == '/' || u == 0x00F7) {
        l.kind = Lex::Divide;
    } else if (u == '^') {
        l.kind = Lex::Power;
    } else if (u == '%' || u == 0x066A) {
        l.kind = Lex::Percent;
    } else if (u == '=') {
        l.kind = Lex::Equal;
        // "==" is the same lexeme kind as "=", only two characters long. A lone "!" falls through
        // to the error branch.
        if (next == QLatin1Char('='))
            l.length = 2;
    } else if (u == '<') {
        l.kind = Lex::Less;
        if (next == QLatin1Char('>')) {
            l.kind = Lex::NotEqual;
            l.length = 2;
        } else if (next == QLatin1Char('=')) {
            l.kind = Lex::LessEqual;
            l.length = 2;
        }
    } else if (u == '>') {
        l.kind = Lex::Greater;
        if (next == QLatin1Char('=')) {
            l.kind = Lex::GreaterEqual;
            l.length = 2;
        }
    } else if (u == '!' && next == QLatin1Char('=')) {
        l.kind = Lex::NotEqual;
        l.length = 2;
    } else {
        failAt(QStringLiteral("نویسه «%1» در فرمول مجاز نیست.").arg(c), i);
    }
    m_current = l;
    // m_next is set from the lexeme's own length, so two-character operators and whole numbers or
    // tokens are consumed in one step.
    m_next = l.pos + l.length;
}

FormulaExpression::Lexeme FormulaExpression::lexNumber(int start) const
{
    // Each digit is rewritten as ASCII so that std::from_chars can read it. For example, "۱٫۵"
    // becomes "1.5" and "2e+3" stays "2e+3".
    std::string ascii;
    int i = start;
    while (i < m_end && digitValue(m_text.at(i)) >= 0)
        ascii.push_back(char('0' + digitValue(m_text.at(i++))));
    if (i < m_end && isDecimalPoint(m_text.at(i))) {
        ascii.push_back('.');
        ++i;
        while (i < m_end && digitValue(m_text.at(i)) >= 0)
            ascii.push_back(char('0' + digitValue(m_text.at(i++))));
    }
    // An exponent (1E6) only when digits follow the E.
    if (i < m_end && (m_text.at(i) == QLatin1Char('e') || m_text.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        std::string exponent = "e";
        if (j < m_end && (m_text.at(j) == QLatin1Char('+') || m_text.at(j) == QLatin1Char('-')))
            exponent.push_back(char(m_text.at(j++).unicode()));
        if (j < m_end && digitValue(m_text.at(j)) >= 0) {
            while (j < m_end && digitValue(m_text.at(j)) >= 0)
                exponent.push_back(char('0' + digitValue(m_text.at(j++))));
            ascii += exponent;
            i = j;
        }
    }
    Lexeme l;
    l.kind = Lex::Number;
    l.pos = start;
    l.length = i - start;
    // A value too large for a double, such as 1e400, sets an error code and is refused with the
    // number's own spelling.
    const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), l.number);
    if (r.ec != std::errc() || !std::isfinite(l.number))
        failAt(QStringLiteral("عدد «%1» بیرون از حد عددهای قابل محاسبه است.").arg(pieceOf(l)), start);
    return l;
}

FormulaExpression::Lexeme FormulaExpression::lexToken(int start) const
{
    // The "]" must lie inside the trimmed text, so a bracket closed only by trailing junk still
    // counts as unclosed.
    const int close = m_text.indexOf(QLatin1Char(']'), start);
    if (close < 0 || close >= m_end)
        failAt(QStringLiteral("کروشه «[» بسته نشده است."), start);
    Lexeme l;
    l.kind = Lex::Token;
    l.pos = start;
    l.length = close - start + 1;
    const QString piece = pieceOf(l);
    // The whole bracketed piece, brackets included, is matched in any letter case. If a token is
    // listed twice, the first index wins, and that index selects values[k] in evaluate().
    for (int k = 0; k < m_tokens.size(); ++k) {
        if (piece.compare(m_tokens.at(k), Qt::CaseInsensitive) == 0) {
            l.token = k;
            return l;
        }
    }
    failAt(QStringLiteral("عبارت «%1» در این فرمول تعریف نشده است.").arg(piece), start);
}

int FormulaExpression::add(Node node)
{
    // Children are always added before their parent, so their indexes are already valid. For
    // example, in 1+2 each leaf has height 1, so the Add node gets height 2.
    for (int child : node.args)
        node.height = std::max(node.height, m_nodes[size_t(child)].height + 1);
    if (node.height > kMaxHeight)
        failAt(tooDeep(), node.pos);
    m_nodes.push_back(std::move(node));
    return int(m_nodes.size()) - 1;
}

void FormulaExpression::enter()
{
    // enter() is called once per bracket, sign and function call, and the matching "--m_depth"
    // follows when that construct is read. A throw skips the decrement, but the object is then
    // never finished.
    if (++m_depth > kMaxDepth)
        failAt(tooDeep(), m_current.pos);
}

// A complete operand is followed by something that cannot follow it here.
void FormulaExpression::failAfterOperand(Context context) const
{
    const Lexeme &l = m_current;
    const QString piece = pieceOf(l);
    switch (l.kind) {
    case Lex::End:
        // Only inside brackets: the callers report the bracket left open.
        failAt(QStringLiteral("پرانتز باز شده بسته نشده است."), l.pos);
    case Lex::Number:
    case Lex::Token:
    case Lex::Name:
        failAt(QStringLiteral("عدد یا عبارت «%1» در این جا نابجاست؛ احتمالاً یک عملگر جا افتاده است.").arg(piece), l.pos);
    case Lex::Open:
        failAt(QStringLiteral("پرانتز «%1» در این جا نابجاست؛ احتمالاً یک عملگر جا افتاده است.").arg(piece), l.pos);
    case Lex::Close:
        failAt(QStringLiteral("پرانتز «%1» در این جا نابجاست.").arg(piece), l.pos);
    case Lex::Separator:
        if (context == Context::Arguments)
            failAt(QStringLiteral("جداکننده «%1» در این جا نابجاست.").arg(piece), l.pos);
        // Most likely a decimal comma (0,3 for 0.3) or a thousands separator (1,000): taking it
        // as the end of the formula would give a wrong amount without a word.
        failAt(QStringLiteral("جداکننده «%1» تنها میان آرگومان های یک تابع به کار می رود؛ "
                              "عدد را بی جداکننده هزارگان و با ممیز نقطه بنویسید (مثلاً 0.3 به جای 0,3).")
                   .arg(piece),
               l.pos);
    case Lex::Equal:
    case Lex::NotEqual:
    case Lex::Less:
    case Lex::Greater:
    case Lex::LessEqual:
    case Lex::GreaterEqual:
        failAt(QStringLiteral("عملگر «%1» در این جا نابجاست؛ دو مقایسه را نمی توان پشت سر هم نوشت.").arg(piece), l.pos);
    default:
        failAt(QStringLiteral("عملگر «%1» در این جا نابجاست.").arg(piece), l.pos);
    }
}

int FormulaExpression::parseComparison(Context context)
{
    const int left = parseSum(context);
    // At most one comparison is taken, so comparisons do not chain. The node's position is the
    // operator's, which checked() and failAt() use for their messages.
    Op op;
    switch (m_current.kind) {
    case Lex::Equal: op = Op::Equal; break;
    case Lex::NotEqual: op = Op::NotEqual; break;
    case Lex::Less: op = Op::Less; break;
    case Lex::Greater: op = Op::Greater; break;
    case Lex::LessEqual: op = Op::LessEqual; break;
    case Lex::GreaterEqual: op = Op::GreaterEqual; break;
    default: return left;
    }
    const int pos = m_current.pos;
    advance();
    const int right = parseSum(context);
    return add({op, pos, 0, -1, {left, right}});
}

int FormulaExpression::parseSum(Context context)
{
    int left = parseProduct(context);
    // The loop makes the operators left-associative: 10-3-2 becomes (10-3)-2, which is 5.
    while (m_current.kind == Lex::Plus || m_current.kind == Lex::Minus) {
        const Op op = m_current.kind == Lex::Plus ? Op::Add : Op::Subtract;
        const int pos = m_current.pos;
        advance();
        const int right = parseProduct(context);
        left = add({op, pos, 0, -1, {left, right}});
    }
    return left;
}

int FormulaExpression::parseProduct(Context context)
{
    int left = parsePower(context);
    while (m_current.kind == Lex::Times || m_current.kind == Lex::Divide) {
        const Op op = m_current.kind == Lex::Times ? Op::Multiply : Op::Divide;
        const int pos = m_current.pos;
        advance();
        const int right = parsePower(context);
        left = add({op, pos, 0, -1, {left, right}});
    }
    return left;
}

int FormulaExpression::parsePower(Context context)
{
    // Operands come from parsePercent(), which reads signs below it, so -2^2 is (-2)^2, giving 4,
    // and 50%^2 is 0.25.
    int left = parsePercent(context);
    while (m_current.kind == Lex::Power) { // left to right, as in a spreadsheet
        const int pos = m_current.pos;
        advance();
        const int right = parsePercent(context);
        left = add({Op::Power, pos, 0, -1, {left, right}});
    }
    return left;
}

int FormulaExpression::parsePercent(Context context)
{
    int operand = parseSigned(context);
    // Repeated "%" divides again each time, so 50%% is 0.005.
    while (m_current.kind == Lex::Percent) {
        operand = add({Op::Percent, m_current.pos, 0, -1, {operand}});
        advance();
    }
    return operand;
}

int FormulaExpression::parseSigned(Context context)
{
    if (m_current.kind != Lex::Plus && m_current.kind != Lex::Minus)
        return parsePrimary(context);
    const bool negate = m_current.kind == Lex::Minus;
    const int pos = m_current.pos;
    enter();
    advance();
    // Signs nest by recursion: "--3" is Negate(Negate(3)), and a "+" adds no node at all.
    const int operand = parseSigned(context);
    --m_depth;
    return negate ? add({Op::Negate, pos, 0, -1, {operand}}) : operand;
}

int FormulaExpression::parsePrimary(Context context)
{
    const Lexeme l = m_current;
    switch (l.kind) {
    case Lex::Number:
        advance();
        return add({Op::Number, l.pos, l.number, -1, {}});
    case Lex::Token:
        advance();
        return add({Op::Token, l.pos, 0, l.token, {}});
    case Lex::Name:
        return parseFunction();
    case Lex::Open: {
        enter();
        advance();
        // Empty brackets "()" are refused at the closing bracket instead of being read as a
        // missing operand.
        if (m_current.kind == Lex::Close)
            failAt(QStringLiteral("پرانتز «%1» در این جا نابجاست.").arg(pieceOf(m_current)), m_current.pos);
        const int inner = parseComparison(Context::Brackets);
        if (m_current.kind == Lex::End)
            failAt(QStringLiteral("پرانتز باز شده بسته نشده است."), l.pos);
        if (m_current.kind != Lex::Close)
            failAfterOperand(Context::Brackets);
        advance();
        --m_depth;
        return inner;
    }
    // For example, in "2+" the position is that of the "+". The max() keeps it at or after
    // m_begin.
    case Lex::End: {
        // Points at the last character written: the operator or bracket that waits for more.
        failAt(QStringLiteral("فرمول ناتمام است؛ پس از آخرین عملگر یا پرانتز، عدد یا عبارتی لازم است."),
               std::max(m_begin, m_end - 1));
    }
    case Lex::Close:
        failAt(QStringLiteral("پرانتز «%1» در این جا نابجاست.").arg(pieceOf(l)), l.pos);
    case Lex::Separator:
        failAfterOperand(context); // an empty argument, or a comma out of place
    default:
        failAt(QStringLiteral("عملگر «%1» در این جا نابجاست.").arg(pieceOf(l)), l.pos);
    }
}

// The table is searched linearly and case-insensitively. MIN and MAX take 1 to 255 arguments, and
// every other function takes a fixed count.
const FormulaExpression::Function *FormulaExpression::findFunction(const QString &name)
{
    static const Function functions[] = {
        {"IF", Op::If, 3, 3},         {"MIN", Op::Min, 1, 255},         {"MAX", Op::Max, 1, 255},
        {"ABS", Op::Abs, 1, 1},       {"ROUND", Op::Round, 2, 2},       {"ROUNDUP", Op::RoundUp, 2, 2},
        {"ROUNDDOWN", Op::RoundDown, 2, 2},
    };
    for (const Function &f : functions) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

int FormulaExpression::parseFunction()
{
    const Lexeme name = m_current;
    const QString spelled = pieceOf(name);
    const Function *f = findFunction(spelled);
    if (!f)
        failAt(QStringLiteral("عبارت «%1» شناخته شده نیست.").arg(spelled), name.pos);
    advance();
    // A name that is not followed by "(" is refused even when it is a known function, so "ABS 3"
    // fails at the name.
    if (m_current.kind != Lex::Open)
        failAt(QStringLiteral("پس از نام تابع «%1» پرانتز لازم است.").arg(spelled), name.pos);
    const int open = m_current.pos;
    enter();
    advance();
    Node node{f->op, name.pos, 0, -1, {}};
    // The arguments are always read in the Arguments context, whatever the caller's context, so a
    // comma separates them here. "MIN(1,)" fails at ")" in parsePrimary, and "MIN(,1)" fails at
    // the comma.
    if (m_current.kind != Lex::Close) {
        for (;;) {
            node.args.push_back(parseComparison(Context::Arguments));
            if (m_current.kind == Lex::Separator) {
                advance();
                continue;
            }
            if (m_current.kind == Lex::Close)
                break;
            if (m_current.kind == Lex::End)
                failAt(QStringLiteral("پرانتز باز شده بسته نشده است."), open);
            failAfterOperand(Context::Arguments);
        }
    }
    advance(); // the closing bracket
    --m_depth;
    const int count = int(node.args.size());
    // The argument counts are checked only after the closing bracket, so "MIN()" gives zero
    // arguments and the too-few error at the function's name.
    if (count < f->minArgs)
        failAt(QStringLiteral("تعداد آرگومان های تابع «%1» کمتر از حد لازم است.").arg(spelled), name.pos);
    if (count > f->maxArgs)
        failAt(QStringLiteral("تعداد آرگومان های تابع «%1» بیش از حد مجاز است.").arg(spelled), name.pos);
    return add(std::move(node));
}

// ---- Computing -------------------------------------------------------------------------------

namespace {

// The value as a spreadsheet holds it for comparing and rounding: 15 significant digits, so that
// the noise of binary fractions (0.1+0.2 is 0.30000000000000004) does not count.
DecimalNumber spreadsheetDigits(double x) { return DecimalNumber::fromDouble(x, 15); }

// Turns binary noise into equality. For example, 0.1+0.2 and 0.3 both become 0.3 at 15 digits, so
// "0.1+0.2=0.3" gives 1.
bool sameAtSpreadsheetPrecision(double a, double b) { return spreadsheetDigits(a) == spreadsheetDigits(b); }

double atSpreadsheetPrecision(double x) { return spreadsheetDigits(x).toDouble(); }

const QString &divisionByZero()
{
    static const QString message = QStringLiteral("تقسیم بر صفر در فرمول رخ داده است.");
    return message;
}

} // namespace

double FormulaExpression::evaluate(const QList<double> &values) const { return value(m_root, values); }

double FormulaExpression::checked(double x, const Node &node) const
{
    // NaN comes from, for example, (-8)^(1/3). Infinity comes from, for example, 1e300*1e300. Both
    // are refused at the operator's position.
    if (std::isnan(x))
        failAt(QStringLiteral("حاصل بخشی از فرمول عدد نیست."), node.pos);
    if (std::isinf(x))
        failAt(QStringLiteral("حاصل بخشی از فرمول بیرون از حد عددهای قابل محاسبه است."), node.pos);
    return x;
}

double FormulaExpression::value(int index, const QList<double> &values) const
{
    const Node &n = m_nodes[size_t(index)];
    auto arg = [&](int k) { return value(n.args[size_t(k)], values); };
    switch (n.op) {
    case Op::Number:
        return n.number;
    case Op::Token: {
        // A token index beyond the values passed counts as 0.
        const double v = n.token < values.size() ? values.at(n.token) : 0.0;
        if (!std::isfinite(v))
            failAt(QStringLiteral("مقدار %1 عدد نیست.").arg(m_tokens.at(n.token)), n.pos);
        return v;
    }
    case Op::Negate:
        return -arg(0);
    case Op::Percent:
        return checked(arg(0) / 100, n);
    case Op::Add:
        return checked(arg(0) + arg(1), n);
    case Op::Subtract:
        return checked(arg(0) - arg(1), n);
    case Op::Multiply:
        return checked(arg(0) * arg(1), n);
    case Op::Divide: {
        const double a = arg(0);
        const double b = arg(1);
        // This is thrown with position 0, so the message carries no character position.
        if (b == 0)
            throw FormulaError(divisionByZero(), 0);
        return checked(a / b, n);
    }
    case Op::Power: {
        const double a = arg(0);
        const double b = arg(1);
        if (a == 0 && b < 0) // 0^-1 is 1/0
            throw FormulaError(divisionByZero(), 0);
        return checked(std::pow(a, b), n);
    }
    case Op::Equal:
        return sameAtSpreadsheetPrecision(arg(0), arg(1)) ? 1 : 0;
    case Op::NotEqual:
        return sameAtSpreadsheetPrecision(arg(0), arg(1)) ? 0 : 1;
    case Op::Less:
        return atSpreadsheetPrecision(arg(0)) < atSpreadsheetPrecision(arg(1)) ? 1 : 0;
    case Op::Greater:
        return atSpreadsheetPrecision(arg(0)) > atSpreadsheetPrecision(arg(1)) ? 1 : 0;
    case Op::LessEqual:
        return atSpreadsheetPrecision(arg(0)) <= atSpreadsheetPrecision(arg(1)) ? 1 : 0;
    case Op::GreaterEqual:
        return atSpreadsheetPrecision(arg(0)) >= atSpreadsheetPrecision(arg(1)) ? 1 : 0;
    case Op::If:
        // Only the chosen branch is computed, so IF([A]=0, 0, 1/[A]) does not divide by zero when
        // [A] is 0. Any non-zero condition, including a negative one, chooses the second argument.
        return arg(0) != 0 ? arg(1) : arg(2);
    case Op::Min:
    case Op::Max: {
        // Every argument is computed, and any fault in any of them throws even if that argument
        // would not be the smallest or largest.
        double r = arg(0);
        for (int k = 1; k < int(n.args.size()); ++k)
            r = n.op == Op::Min ? std::min(r, arg(k)) : std::max(r, arg(k));
        return r;
    }
    case Op::Abs:
        return std::fabs(arg(0));
    case Op::Round:
    case Op::RoundUp:
    case Op::RoundDown: {
        const double x = arg(0);
        // The count of decimals is truncated, as a spreadsheet does; beyond a few hundred places
        // either way the answer no longer changes.
        const int places = int(std::clamp(std::trunc(arg(1)), -1000.0, 1000.0));
        // HalfAwayFromZero sends ties outward. ROUNDUP moves away from zero, so ROUNDUP(-2.1, 0)
        // is -3, and ROUNDDOWN moves toward it, so ROUNDDOWN(-2.9, 0) is -2.
        const DecimalNumber::Rounding mode = n.op == Op::Round     ? DecimalNumber::Rounding::HalfAwayFromZero
                                             : n.op == Op::RoundUp ? DecimalNumber::Rounding::AwayFromZero
                                                                   : DecimalNumber::Rounding::TowardZero;
        return checked(spreadsheetDigits(x).rounded(places, mode).toDouble(), n);
    }
    }
    return 0;
}
