#pragma once
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>

class QPainter;

// Glyphs of many cells gathered by font and drawn in one call per font. A PDF writer makes a
// text object with its font, colour and state for every draw call: drawn cell by cell, a long
// list's sheets held more of those than of glyphs, and the writer spent its time on them.
class GlyphBatch
{
public:
    void add(const QRawFont &font, quint32 index, const QPointF &position);
    // A shaped run, its positions moved by `offset`.
    void add(const QGlyphRun &run, const QPointF &offset);
    bool isEmpty() const { return m_runs.isEmpty(); }
    // Draws what was gathered with the painter's pen, and starts empty again.
    void draw(QPainter &painter);

private:
    struct Run {
        QRawFont font;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    Run &runOf(const QRawFont &font);

    QList<Run> m_runs; // a list uses one font or two, and a fallback for the odd letter
    qsizetype m_last = -1;
};
