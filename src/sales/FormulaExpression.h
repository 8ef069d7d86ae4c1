#pragma once
#include "FormulaError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// One installment formula, read once and computed with spreadsheet rules:
// - precedence, from the loosest: comparisons (= <> < > <= >=, also == and !=), then + -, then * /,
//   then ^ (left to right: 2^3^2 is 64), then a trailing % (per cent), then unary minus and plus
//   (-2^2 is 4, as in a spreadsheet);
// - a comparison compares both sides at 15 significant digits (0.1+0.2=0.3 holds) and gives 1 or 0;
// - functions IF(c, a, b) (only the chosen branch is computed), MIN, MAX, ABS, ROUND, ROUNDUP and
//   ROUNDDOWN; the roundings work on the decimal digits of the value (15 significant digits), so
//   ROUNDUP(1234567890.3, 0) is 1234567891;
// - a comma (or ; ، ؛) only separates a function's arguments; anywhere else it is a fault, since it
//   is most likely a decimal comma;
// - a value that is not a finite number, at any step, is a fault.
// Persian and Arabic-Indic digits are read as digits; line feeds count as blanks.
class FormulaExpression
{
public:
    // Reads `formula`, in which each of `tokens` ("[KALAFEE]"...) may stand for a value, in any
    // letter case. Throws FormulaError naming the place of the first fault.
    FormulaExpression(const QString &formula, const QStringList &tokens);

    // Computes the formula with values[i] for tokens[i]. Throws FormulaError.
    double evaluate(const QList<double> &values) const;

private:
    enum class Lex {
        End, Number, Token, Name, Open, Close, Separator,
        Plus, Minus, Times, Divide, Power, Percent,
        Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
    };
    struct Lexeme {
        Lex kind = Lex::End;
        int pos = 0;    // 0-based, in the formula text
        int length = 0;
        double number = 0;
        int token = -1;
    };

    enum class Op {
        Number, Token, Negate, Percent, Add, Subtract, Multiply, Divide, Power,
        Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
        If, Min, Max, Abs, Round, RoundUp, RoundDown,
    };
    struct Node {
        Op op = Op::Number;
        int pos = 0;
        double number = 0;
        int token = -1;
        std::vector<int> args;
        int height = 1; // levels of nodes down to the deepest leaf
    };

    struct Function {
        const char *name;
        Op op;
        int minArgs;
        int maxArgs;
    };
    static const Function *findFunction(const QString &name);

    // Where a separator or a closing bracket would end the expression being read.
    enum class Context { Formula, Brackets, Arguments };

    // Reading.
    void advance();
    Lexeme lexNumber(int start) const;
    Lexeme lexToken(int start) const;
    int parseComparison(Context context);
    int parseSum(Context context);
    int parseProduct(Context context);
    int parsePower(Context context);
    int parsePercent(Context context);
    int parseSigned(Context context);
    int parsePrimary(Context context);
    int parseFunction();
    int add(Node node);
    [[noreturn]] void failAfterOperand(Context context) const;
    [[noreturn]] void failAt(const QString &message, int pos) const;
    QString pieceOf(const Lexeme &l) const;
    void enter();

    // Computing.
    double value(int node, const QList<double> &values) const;
    double checked(double x, const Node &node) const;

    QString m_text;
    QStringList m_tokens;
    int m_begin = 0;
    int m_end = 0;
    int m_next = 0; // where the lexeme after m_current starts
    Lexeme m_current;
    int m_depth = 0;
    std::vector<Node> m_nodes;
    int m_root = -1;
};
