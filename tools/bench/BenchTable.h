#pragma once
#include <QList>
#include <QString>
#include <optional>

// The benchmark's results: per figure the program's time, its raw SQLite counterpart, their ratio
// and the aim, printed as a text table and written as Markdown.
class BenchTable
{
public:
    struct Row {
        QString figure;
        double program = 0;           // ms
        std::optional<double> raw;    // ms; none where there is no raw counterpart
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
    static QString ratio(const Row &row);

private:
    QList<Row> m_rows;
    QStringList m_notes;
};
