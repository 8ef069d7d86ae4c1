#pragma once
#include <QHash>
#include <QImage>
#include <QList>
#include <QWidget>

// The sheets of a document one under the other at the current zoom, drawn from pictures that the
// renderer paints on its own thread (ReportRenderer): the view asks for the sheets in view and a
// few around, keeps a bounded number of them, and shows a blank sheet until its picture comes.
// (Qt's print preview replays recorded painting, and its replay loses the right-to-left order of
// mixed Persian and Latin text.)
class ReportSheetView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportSheetView(QWidget *parent = nullptr);

    // The document's sheets, as the renderer reports them; pictures painted before are dropped
    // (their footers may not have had the count yet).
    void setSheets(int count, const QSizeF &pageSize);
    // More sheets laid out at the end, the pictures kept.
    void addSheets(int count);
    int sheetCount() const { return m_count; }

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The zoom at which a sheet fills `width` pixels.
    double zoomForWidth(int width) const;
    // Top of sheet `index` (0-based) in the view's pixels.
    int sheetTop(int index) const;
    // Where sheet `index` is drawn, in the view's pixels.
    QRect sheetRect(int index) const;
    // Device pixels per layout unit of the pictures drawn at the current zoom.
    double scale() const;

    // A sheet's picture from the renderer, painted at `scale`.
    void setSheetImage(int index, double scale, const QImage &image);
    // Whether every sheet in view has its picture at the current zoom.
    bool sheetsInViewPainted() const;
    // The sheets (first, last) inside the part of the view that can be seen; (0, -1) for none.
    QPair<int, int> sheetsInView() const;

    QSize sizeHint() const override;

signals:
    // Sheets to paint at `scale`, most wanted first; replaces the last wish.
    void sheetsWanted(const QList<int> &sheets, double scale);
    // A picture came in.
    void sheetImageArrived(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Picture {
        double scale = 0;
        QImage image;
    };
    QSizeF sheetSize() const;
    bool isCurrent(const Picture &picture) const;
    void askForMissing();
    void dropFarSheets();

    int m_count = 0;
    QSizeF m_pageSize;
    double m_zoom = 1.0;
    QHash<int, Picture> m_pictures;
    QList<int> m_lastWish;
    double m_lastWishScale = 0;
    static constexpr int Gap = 16;
};
