#pragma once
#include <QList>
#include <QString>
#include <optional>

// The runs of one side of a figure: their median, best and worst (ms). A single number stands for
// one run. Read as a number it is the median.
struct Timing {
    double median = 0;
    double best = 0;
    double worst = 0;
    int runs = 1;

    Timing() = default;
    Timing(double single) : median(single), best(single), worst(single) {}
    static Timing of(const QList<double> &samples);
    operator double() const { return median; }
};

// The benchmark's results: per figure the program's time, its raw SQLite counterpart, their ratio
// and the aim, printed as a text table and written as Markdown. Times are medians with the spread
// of the runs beside them; the aims are judged by the caller on the worst run.
class BenchTable
{
public:
    struct Row {
        QString figure;
        Timing program;               // ms
        std::optional<Timing> raw;    // ms; none where there is no raw counterpart
        QString rawWhat;              // what the raw column measured
        QString aim;
        std::optional<bool> met;      // none where the aim is not a pass/fail figure
    };

    // Rows are listed by the number their figure text starts with, whatever order they were measured in.
    void add(const Row &row);
    void note(const QString &line) { m_notes << line; }

    QString text() const;
    QString markdown(const QString &heading) const;

    static QString ms(double value);
    // "median (best–worst)" of several runs, the median alone of one.
    static QString spread(const Timing &t);
    static QString ratio(const Row &row);

private:
    QList<Row> m_rows;
    QStringList m_notes;
};
