#pragma once
#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The find bar of a grid: incremental text search over the rows, find next / previous
// (wrapping around), match case, highlighting of every matching row, and a close button. The grid's search button only toggles it.
// By default it scans the visible columns of the model; long lists hand it a matcher that
// answers from the database instead.
class GridFindBar : public QWidget
{
    Q_OBJECT
public:
    // Rows (in view order) whose visible cells contain the text.
    using Matcher = std::function<QList<int>(const QString &text, bool matchCase)>;

    explicit GridFindBar(QAbstractItemView *grid, QWidget *parent = nullptr);
    void setMatcher(Matcher matcher);

    QLineEdit *edtFind;
    QToolButton *btnFindNext, *btnFindPrevious, *btnFindClose;
    QCheckBox *chkMatchCase, *chkHighlight;
    QLabel *lblFindStatus;

    // Searches from the current row (the current row included when `includeCurrent`).
    bool findNext(bool includeCurrent = false);
    bool findPrevious();
    // The rows that match the current text.
    QList<int> matches();

public slots:
    void toggle();
    void open();
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool goTo(int row);
    void invalidate();
    void attachModel();
    QList<int> scanModel(const QString &text, bool matchCase) const;
    QPointer<QAbstractItemView> m_grid;
    QPointer<QAbstractItemModel> m_model;
    Matcher m_matcher;
    QList<int> m_matches;
    QString m_matchedText;
    bool m_matchedCase = false;
    bool m_valid = false;
    QList<QMetaObject::Connection> m_modelConnections;
    // Drawn over the grid's rows: the matches, while the bar is shown and highlighting is on.
    QPointer<QWidget> m_overlay;
    void paintHighlights();
};
