#include "InstallmentFormula.h"

#include <QLocale>
#include <QStringList>

#include <muParser.h>

#include <cctype>
#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Set by the division when its divisor is zero, so that the result can be reported as such.
thread_local bool g_divisionByZero = false;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

double opAdd(double a, double b) { return a + b; }
double opSub(double a, double b) { return a - b; }
double opMul(double a, double b) { return a * b; }
double opDiv(double a, double b)
{
    // The error travels as NaN, so that IF can still choose the other branch, as a spreadsheet does.
    if (b == 0) {
        g_divisionByZero = true;
        return NaN;
    }
    return a / b;
}
double opPow(double a, double b) { return std::pow(a, b); }
double truth(bool b) { return b ? 1.0 : 0.0; }
double cmpOrNaN(double a, double b, bool r) { return (std::isnan(a) || std::isnan(b)) ? NaN : truth(r); }
double opLt(double a, double b) { return cmpOrNaN(a, b, a < b); }
double opGt(double a, double b) { return cmpOrNaN(a, b, a > b); }
double opLe(double a, double b) { return cmpOrNaN(a, b, a <= b); }
double opGe(double a, double b) { return cmpOrNaN(a, b, a >= b); }
double opEq(double a, double b) { return cmpOrNaN(a, b, a == b); }
double opNe(double a, double b) { return cmpOrNaN(a, b, a != b); }
double opPercent(double a) { return a / 100.0; }

double fnIf(double c, double a, double b)
{
    if (std::isnan(c))
        return NaN;
    return c != 0 ? a : b;
}
double fnMin(const double *args, int n)
{
    double r = args[0];
    for (int i = 0; i < n; ++i) {
        if (std::isnan(args[i]))
            return NaN;
        r = std::min(r, args[i]);
    }
    return r;
}
double fnMax(const double *args, int n)
{
    double r = args[0];
    for (int i = 0; i < n; ++i) {
        if (std::isnan(args[i]))
            return NaN;
        r = std::max(r, args[i]);
    }
    return r;
}
double fnAbs(double x) { return std::fabs(x); }

// x scaled to `digits` decimals, with the noise of binary fractions removed (2.675 is meant as 2.675).
double scaled(double x, double digits, double *factor)
{
    const int d = static_cast<int>(std::trunc(digits));
    *factor = std::pow(10.0, d);
    const double v = x * *factor;
    const double near = std::round(v);
    if (std::fabs(v - near) <= 1e-9 * std::max(1.0, std::fabs(v)))
        return near;
    return v;
}
double fnRound(double x, double digits)
{
    double f;
    const double v = scaled(x, digits, &f);
    return std::round(v) / f; // halves away from zero
}
double fnRoundUp(double x, double digits)
{
    double f;
    const double v = scaled(x, digits, &f);
    return (v < 0 ? std::floor(v) : std::ceil(v)) / f; // away from zero
}
double fnRoundDown(double x, double digits)
{
    double f;
    const double v = scaled(x, digits, &f);
    return std::trunc(v) / f; // toward zero
}

// The formula prepared for the evaluator: ASCII only, with, for every character, the
// 0-based position in the user's text that it came from.
struct Prepared {
    std::string text;
    std::vector<int> origin;
    int originLength = 0;
};

QString valueText(double v)
{
    QString t = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // A negative value keeps its sign to itself: [X]^2 with X = -5 is 25.
    return v < 0 ? QLatin1Char('(') + t + QLatin1Char(')') : t;
}

QString positionSuffix(int position)
{
    if (position <= 0)
        return QString();
    return QStringLiteral(" (نویسه %1 فرمول)").arg(position);
}

// The word, token or character of the user's text at `pos` (0-based), for messages.
QString pieceAt(const QString &formula, int pos)
{
    if (pos < 0 || pos >= formula.size())
        return QString();
    const QChar c = formula.at(pos);
    if (c == QLatin1Char('[')) {
        const int end = formula.indexOf(QLatin1Char(']'), pos);
        return end < 0 ? formula.mid(pos) : formula.mid(pos, end - pos + 1);
    }
    auto isWord = [](QChar ch) { return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('.'); };
    if (isWord(c)) {
        int end = pos;
        while (end < formula.size() && isWord(formula.at(end)))
            ++end;
        return formula.mid(pos, end - pos);
    }
    if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=') || c == QLatin1Char('!')) {
        int end = pos;
        while (end < formula.size() && QStringLiteral("<>=!").contains(formula.at(end)))
            ++end;
        return formula.mid(pos, end - pos);
    }
    return QString(c);
}

Prepared prepare(const QString &formula, const FormulaValues &values)
{
    // 1. and 2.: trimmed of blanks and control characters, carriage returns removed.
    struct Piece {
        QChar c;
        int origin;
    };
    std::vector<Piece> pieces;
    auto isEdgeJunk = [](QChar c) { return c.isSpace() || c.unicode() < 0x20 || c.category() == QChar::Other_Control; };
    int first = 0, last = int(formula.size()) - 1;
    while (first <= last && isEdgeJunk(formula.at(first)))
        ++first;
    while (last >= first && isEdgeJunk(formula.at(last)))
        --last;

    // 3.: every token, whatever its letter case, becomes its value.
    for (int i = first; i <= last;) {
        const QChar c = formula.at(i);
        if (c == QLatin1Char('\r')) {
            ++i;
            continue;
        }
        bool replaced = false;
        if (c == QLatin1Char('[')) {
            for (const auto &[token, value] : values) {
                if (formula.mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
                    if (!std::isfinite(value))
                        throw FormulaError(QStringLiteral("مقدار %1 عدد نیست.").arg(token), i + 1);
                    for (QChar v : valueText(value))
                        pieces.push_back({v, i});
                    i += int(token.size());
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            pieces.push_back({c, i});
            ++i;
        }
    }
    // 4.: trimmed again.
    while (!pieces.empty() && isEdgeJunk(pieces.back().c))
        pieces.pop_back();
    size_t start = 0;
    while (start < pieces.size() && isEdgeJunk(pieces[start].c))
        ++start;
    // A formula typed with its own leading "=", as in a spreadsheet cell, means the same.
    if (start < pieces.size() && pieces[start].c == QLatin1Char('='))
        ++start;

    // The evaluator's spelling: ASCII, lower case, == and != for the spreadsheet's = and <>.
    Prepared p;
    p.originLength = int(formula.size());
    auto put = [&p](char ch, int origin) {
        p.text.push_back(ch);
        p.origin.push_back(origin);
    };
    for (size_t k = start; k < pieces.size(); ++k) {
        const QChar c = pieces[k].c;
        const int origin = pieces[k].origin;
        const char16_t u = c.unicode();
        const QChar prev = k > start ? pieces[k - 1].c : QChar();
        const QChar next = k + 1 < pieces.size() ? pieces[k + 1].c : QChar();
        if (u >= 0x06F0 && u <= 0x06F9)
            put(char('0' + (u - 0x06F0)), origin);
        else if (u >= 0x0660 && u <= 0x0669)
            put(char('0' + (u - 0x0660)), origin);
        else if (u == 0x066B || u == 0x002E)
            put('.', origin);
        else if (u == 0x060C || u == 0x061B || u == ';')
            put(',', origin);
        else if (u == 0x00D7)
            put('*', origin);
        else if (u == 0x00F7)
            put('/', origin);
        else if (u == '\n' || u == '\t' || u == 0x00A0 || u == 0x200C || u == 0x200F || u == 0x200E)
            put(' ', origin);
        else if (u == '<' && next == QLatin1Char('>')) {
            put('!', origin);
            put('=', origin);
            ++k;
        } else if (u == '=' && prev != QLatin1Char('<') && prev != QLatin1Char('>') && prev != QLatin1Char('=') &&
                   prev != QLatin1Char('!') && next != QLatin1Char('=')) {
            put('=', origin);
            put('=', origin);
        } else if (u >= 0x20 && u < 0x7F)
            put(char(QChar::toLower(u)), origin);
        else
            throw FormulaError(QStringLiteral("نویسه «%1» در فرمول مجاز نیست.").arg(c) + positionSuffix(origin + 1),
                               origin + 1);
    }
    if (p.text.empty())
        throw FormulaError(QStringLiteral("فرمول خالی است."), 0);
    return p;
}

QString describe(const mu::ParserError &e, const QString &piece)
{
    const QString quoted = piece.isEmpty() ? QString() : QStringLiteral("«%1» ").arg(piece);
    switch (e.GetCode()) {
    case mu::ecUNASSIGNABLE_TOKEN:
        if (!piece.isEmpty() && !piece.at(0).isLetterOrNumber() && piece.at(0) != QLatin1Char('[') &&
            piece.at(0) != QLatin1Char('_') && piece.at(0) != QLatin1Char('.'))
            return QStringLiteral("عملگر %1در این جا نابجاست.").arg(quoted);
        if (piece.startsWith(QLatin1Char('[')))
            return QStringLiteral("عبارت %1در این فرمول تعریف نشده است.").arg(quoted);
        return QStringLiteral("عبارت %1شناخته شده نیست.").arg(quoted);
    case mu::ecUNEXPECTED_OPERATOR:
    case mu::ecUNEXPECTED_CONDITIONAL:
    case mu::ecMISPLACED_COLON:
        return QStringLiteral("عملگر %1در این جا نابجاست.").arg(quoted);
    case mu::ecUNEXPECTED_EOF:
        return QStringLiteral("فرمول ناتمام است؛ پس از آخرین عملگر یا پرانتز، عدد یا عبارتی لازم است.");
    case mu::ecUNEXPECTED_ARG_SEP:
        return QStringLiteral("جداکننده %1در این جا نابجاست.").arg(quoted);
    case mu::ecUNEXPECTED_ARG:
        return QStringLiteral("آرگومان %1نابجاست.").arg(quoted);
    case mu::ecUNEXPECTED_VAL:
    case mu::ecUNEXPECTED_VAR:
        return QStringLiteral("عدد یا عبارت %1در این جا نابجاست؛ احتمالاً یک عملگر جا افتاده است.").arg(quoted);
    case mu::ecUNEXPECTED_PARENS:
        return QStringLiteral("پرانتز %1در این جا نابجاست.").arg(quoted);
    case mu::ecMISSING_PARENS:
        return QStringLiteral("پرانتز باز شده بسته نشده است.");
    case mu::ecUNEXPECTED_FUN:
        return QStringLiteral("تابع %1در این جا نابجاست؛ احتمالاً یک عملگر جا افتاده است.").arg(quoted);
    case mu::ecTOO_MANY_PARAMS:
        return QStringLiteral("تعداد آرگومان های تابع %1بیش از حد مجاز است.").arg(quoted);
    case mu::ecTOO_FEW_PARAMS:
        return QStringLiteral("تعداد آرگومان های تابع %1کمتر از حد لازم است.").arg(quoted);
    case mu::ecEMPTY_EXPRESSION:
        return QStringLiteral("فرمول خالی است.");
    case mu::ecMISSING_ELSE_CLAUSE:
        return QStringLiteral("شرط ناقص است.");
    case mu::ecEXPRESSION_TOO_LONG:
        return QStringLiteral("فرمول بیش از حد طولانی است.");
    case mu::ecINVALID_CHARACTERS_FOUND:
        return QStringLiteral("فرمول نویسه غیرمجاز دارد.");
    case mu::ecDIV_BY_ZERO:
        return QStringLiteral("تقسیم بر صفر در فرمول رخ داده است.");
    default:
        return QStringLiteral("فرمول قابل محاسبه نیست.");
    }
}

void setUp(mu::Parser &parser)
{
    parser.ClearConst();
    parser.ClearFun();
    parser.ClearPostfixOprt();
    parser.EnableBuiltInOprt(false);
    parser.SetArgSep(',');
    parser.SetDecSep('.');
    parser.DefineOprt("+", opAdd, mu::prADD_SUB);
    parser.DefineOprt("-", opSub, mu::prADD_SUB);
    parser.DefineOprt("*", opMul, mu::prMUL_DIV);
    parser.DefineOprt("/", opDiv, mu::prMUL_DIV);
    parser.DefineOprt("^", opPow, mu::prPOW, mu::oaRIGHT);
    parser.DefineOprt("<", opLt, mu::prCMP);
    parser.DefineOprt(">", opGt, mu::prCMP);
    parser.DefineOprt("<=", opLe, mu::prCMP);
    parser.DefineOprt(">=", opGe, mu::prCMP);
    parser.DefineOprt("==", opEq, mu::prCMP);
    parser.DefineOprt("!=", opNe, mu::prCMP);
    parser.DefinePostfixOprt("%", opPercent);
    parser.DefineFun("if", fnIf, false);
    parser.DefineFun("min", fnMin, false);
    parser.DefineFun("max", fnMax, false);
    parser.DefineFun("round", fnRound, false);
    parser.DefineFun("roundup", fnRoundUp, false);
    parser.DefineFun("rounddown", fnRoundDown, false);
    parser.DefineFun("abs", fnAbs, false);
}

// Computes the prepared text; parse faults become FormulaError with the user's position.
double compute(const QString &formula, const Prepared &p)
{
    mu::Parser parser;
    try {
        setUp(parser);
        g_divisionByZero = false;
        parser.SetExpr(p.text);
        return parser.Eval();
    } catch (const mu::ParserError &e) {
        int pos = e.GetPos();
        int origin = -1;
        if (pos >= 0 && pos < int(p.origin.size()))
            origin = p.origin[size_t(pos)];
        else if (pos >= int(p.origin.size()) && !p.origin.empty())
            origin = p.origin.back();
        QString piece = origin >= 0 ? pieceAt(formula, origin) : QString();
        const int code = e.GetCode();
        if (code == mu::ecMISSING_PARENS) {
            // Point at the bracket that was left open.
            std::vector<size_t> open;
            for (size_t i = 0; i < p.text.size(); ++i) {
                if (p.text[i] == '(')
                    open.push_back(i);
                else if (p.text[i] == ')' && !open.empty())
                    open.pop_back();
            }
            if (!open.empty()) {
                origin = p.origin[open.back()];
                piece.clear();
            }
        } else if ((code == mu::ecTOO_FEW_PARAMS || code == mu::ecTOO_MANY_PARAMS) && pos >= 0 &&
                   pos < int(p.text.size()) && p.text[size_t(pos)] == ')') {
            // Name the function whose bracket this is.
            int depth = 0;
            int i = pos;
            for (; i >= 0; --i) {
                if (p.text[size_t(i)] == ')')
                    ++depth;
                else if (p.text[size_t(i)] == '(' && --depth == 0)
                    break;
            }
            int j = i - 1;
            while (j >= 0 && p.text[size_t(j)] == ' ')
                --j;
            if (i > 0 && j >= 0) {
                while (j > 0 && std::isalnum(static_cast<unsigned char>(p.text[size_t(j - 1)])))
                    --j;
                origin = p.origin[size_t(j)];
                piece = pieceAt(formula, origin);
            }
        }
        throw FormulaError(describe(e, piece) + positionSuffix(origin + 1), origin + 1);
    }
}

} // namespace

FormulaValues SaleFormulaValues(double price, double prepayment, double financed, double count)
{
    return {{FormulaToken::Price, price},
            {FormulaToken::Prepayment, prepayment},
            {FormulaToken::Financed, financed},
            {FormulaToken::Count, count}};
}

FormulaValues DelayFormulaValues(double delayDays, double installmentFee)
{
    return {{FormulaToken::DelayDays, delayDays}, {FormulaToken::InstallmentFee, installmentFee}};
}

double EvaluateFormula(const QString &formula, const FormulaValues &values)
{
    const Prepared p = prepare(formula, values);
    const double result = compute(formula, p);
    if (!std::isfinite(result)) {
        if (g_divisionByZero)
            throw FormulaError(QStringLiteral("تقسیم بر صفر در فرمول رخ داده است."), 0);
        throw FormulaError(QStringLiteral("حاصل فرمول عدد نیست."), 0);
    }
    // The value as a spreadsheet cell shows it (15 significant digits), read back as a number.
    return QString::number(result, 'g', 15).toDouble();
}

double RoundUpToThousand(double x)
{
    const double tenths = x / 1000 * 10000;
    if (!std::isfinite(tenths) || std::fabs(tenths) > 9.0e17)
        return x; // beyond any amount of money: left as it is rather than overflowing
    // Nearest whole number, ties to the even neighbour.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const qint64 t = std::llrint(tenths);
    std::fesetround(mode);
    const qint64 q = t / 10000; // truncated toward zero
    const qint64 r = t - q * 10000;
    if (r > 0)
        return double(t - r + 10000) * 1000 / 10000;
    return double(t) * 1000 / 10000;
}

double ApplyFormula(const QString &formula, const FormulaValues &values)
{
    return RoundUpToThousand(EvaluateFormula(formula, values));
}

QString CheckFormula(const QString &formula, const QStringList &tokens)
{
    if (formula.trimmed().isEmpty())
        return QString();
    FormulaValues sample;
    for (const QString &t : tokens)
        sample.append({t, 1.0});
    try {
        const Prepared p = prepare(formula, sample);
        compute(formula, p);
    } catch (const FormulaError &e) {
        return e.message();
    }
    return QString();
}
