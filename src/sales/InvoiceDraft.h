#pragma once
#include "InvoiceRecord.h"

#include <QList>
#include <QString>
#include <optional>

// The goods, terms, guarantee cheques and cheque files of the invoice being edited, held as the
// values they were read as when typed (once, as each entry is committed), never read back from
// what a grid shows. It holds the one rule for the invoice's figures and refuses what the store
// would not take, naming the field or row in Persian.
class InvoiceDraft
{
public:
    // One goods line. A quantity or price typed that is no number is kept as nullopt, so the line
    // shows no total and the save names its row.
    struct Line {
        QString articleCode, articleName, scale;
        std::optional<double> quantity = 0.0;
        std::optional<qint64> unitPrice = 0;
        // quantity x price in whole rials; nullopt when either is no number or it passes 64 bits.
        std::optional<qint64> total() const;
        bool operator==(const Line &) const = default;
    };
    struct Cheque {
        QString bank, branch, accountNo, chequeNo;
        std::optional<qint64> amount = 0;
        bool operator==(const Cheque &) const = default;
    };
    // The terms as typed; nullopt: not a whole number.
    struct Terms {
        std::optional<qint64> total = 0, prepayment = 0, installmentCount = 0, installmentFee = 0, payDay = 0;
        bool operator==(const Terms &) const = default;
    };

    enum class Field { None, Total, Prepayment, InstallmentCount, InstallmentFee, PayDay, LineQuantity, LinePrice, Lines,
                       ChequeAmount };
    struct Problem {
        QString message; // Persian; empty when nothing is wrong
        Field field = Field::None;
        int row = -1; // the line or cheque, from 0
        bool isNone() const { return message.isEmpty(); }
    };

    // What a user typed as a whole number or a quantity (ASCII digits, no separators); empty is 0,
    // anything else that is no number gives nullopt.
    static std::optional<qint64> readWholeNumber(const QString &plain);
    static std::optional<double> readQuantity(const QString &plain);

    QList<Line> lines;
    QList<Cheque> cheques;
    QList<InvoiceFile> files; // id is the place in the list, from 1
    Terms terms;

    // The invoice's figure: the sum of the line totals with every addition checked; nullopt when a
    // line has no total, the sum passes 64 bits or the largest amount a field may hold.
    std::optional<qint64> itemsTotal() const;

    // The first problem in the order the editor names them: each term in turn, each line, the sum
    // of the lines, each cheque.
    Problem problem() const;

    // Lines, cheques, files and terms of a stored invoice (article names and scales left to the caller).
    static InvoiceDraft fromRecord(const InvoiceRecord &record);
    // Writes lines, cheques, files and terms into `record` (its header is the caller's); only
    // meaningful when problem() is none.
    void fillRecord(InvoiceRecord &record) const;

    // What the user typed into a line's quantity or price, or a cheque's amount (ASCII digits, no
    // separators): taken into that line, or refused with the message the save gives for
    // it, the line left as it was. Lines and cheques up to `row` are added when missing.
    Problem takeQuantity(int row, const QString &typed);
    Problem takePrice(int row, const QString &typed);
    Problem takeChequeAmount(int row, const QString &typed);
    static QString lineFigureMessage(int row);
    static QString chequeAmountMessage(int row);

    // Appends a file (named by the last part of the path) and answers its place.
    int addFile(const QString &name, const QString &path);
    void removeFile(int index);
};
