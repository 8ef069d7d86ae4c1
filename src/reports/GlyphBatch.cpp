#include "GlyphBatch.h"

#include <QPainter>

#include <cmath>

namespace {
// Glyphs placed on an eighth of a unit (a 768th of an inch): a PDF writer prints each position
// as a decimal number, and short ones, often the same, make smaller sheets compressed faster.
QPointF snapped(const QPointF &p)
{
    return QPointF(std::round(p.x() * 8) / 8, std::round(p.y() * 8) / 8);
}
} // namespace

GlyphBatch::Run &GlyphBatch::runOf(const QRawFont &font)
{
    if (m_last >= 0 && m_runs.at(m_last).font == font)
        return m_runs[m_last];
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        if (m_runs.at(i).font == font) {
            m_last = i;
            return m_runs[i];
        }
    }
    m_runs.append(Run{font, {}, {}});
    m_last = m_runs.size() - 1;
    return m_runs.last();
}

void GlyphBatch::add(const QRawFont &font, quint32 index, const QPointF &position)
{
    Run &run = runOf(font);
    run.indexes.append(index);
    run.positions.append(snapped(position));
}

void GlyphBatch::add(const QGlyphRun &run, const QPointF &offset)
{
    Run &to = runOf(run.rawFont());
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    to.indexes.append(indexes);
    to.positions.reserve(to.positions.size() + positions.size());
    for (const QPointF &p : positions)
        to.positions.append(snapped(p + offset));
}

void GlyphBatch::draw(QPainter &painter)
{
    for (const Run &r : std::as_const(m_runs)) {
        QGlyphRun run;
        run.setRawFont(r.font);
        run.setGlyphIndexes(r.indexes);
        run.setPositions(r.positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    m_runs.clear();
    m_last = -1;
}
