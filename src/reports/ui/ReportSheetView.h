#pragma once
#include <QWidget>

class ReportLayout;

// The sheets of a laid-out document one under the other, drawn straight from the layout at the
// current zoom (only the sheets in view are drawn). Qt's print preview replays recorded
// painting, and its replay loses the right-to-left order of mixed Persian and Latin text.
class ReportSheetView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportSheetView(const ReportLayout &layout, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The zoom at which a sheet fills `width` pixels.
    double zoomForWidth(int width) const;
    // Top of sheet `index` (0-based) in the view's pixels.
    int sheetTop(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF sheetSize() const;

    const ReportLayout &m_layout;
    double m_zoom = 1.0;
    static constexpr int Gap = 16;
};
