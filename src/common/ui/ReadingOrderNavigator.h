#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Moves the keyboard focus through a form in reading order: row by row from the top, and within a
// row from the leading edge (the right one in a right-to-left window). The order is computed from
// where the controls stand at the moment a key is pressed, so layout changes cannot break it.
//
// Enter goes to the next field (line edits, lists, spin and date edits, check boxes, multi-line text
// boxes and editable grids), Shift+Enter to the previous one; hidden, disabled and read-only fields
// are passed over. Tab and Shift+Tab follow the same order but also stop on buttons, tab strips and
// read-only lists, and never leave the form for the hidden pages of a tab widget. Enter on a focused
// button presses it. A control that uses Enter itself (a multi-line text box, an editable grid, a
// field whose own handler takes the key) keeps it; Tab leaves even those.
class ReadingOrderNavigator : public QObject
{
    Q_OBJECT
public:
    // Watches every control inside root; the navigator lives as long as root.
    explicit ReadingOrderNavigator(QWidget *root);

    enum class Stops { Fields, All };
    // The controls of root that take part, in reading order: Fields are what Enter visits, All what Tab visits.
    QList<QWidget *> order(Stops stops) const;
    // Moves the focus from `from` (or the control holding it) to the next or previous stop; false when
    // there is nowhere to go.
    bool move(QWidget *from, bool forward, Stops stops = Stops::Fields);

    // The navigator of root or of its nearest ancestor that has one.
    static ReadingOrderNavigator *of(QWidget *widget);
    // A key press of Enter that moves forward (no Shift, Ctrl, Alt or Meta): what a field may take
    // for its own (a code field opens the record picker with it) before the navigator sees it.
    static bool isForwardEnter(const QEvent *event);
    // Makes a button one of the stops of Enter, so that Enter on the last field of a form reaches
    // the form's store button (and Enter on it presses it) instead of going round the fields.
    static void setEnterStop(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_root;
};
