#pragma once
#include <QWidget>

class QLabel;
class TvxButton;
class TodaysDeskPanel;

// The first screen after login: the logo over a background picture with today's desk on it and,
// at the right edge, four shortcut buttons for the most frequent tasks.
class TfrmHome : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmHome(QWidget *parent = nullptr);

    static QString insertRefusedMessage();

    QLabel *imgBackground;
    QLabel *imgLogo;
    QWidget *pnlShortcuts;
    TvxButton *btnFormulaCalculate;
    TvxButton *btnCustomers_Add;
    TvxButton *btnInvoice_Add;
    TvxButton *btnDelivery;
    TodaysDeskPanel *pnlDesk;

public slots:
    void btnFormulaCalculateClick();
    void btnCustomers_AddClick();
    void btnInvoice_AddClick();
    void btnDeliveryClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TvxButton *shortcut(const char *name, const QString &glyph, const QString &hint);
    void placeParts();
    // Opens the editor of that name for a new record.
    void openNewRecordEditor(const QString &frameName);
    // The add shortcuts: refused for a viewer, otherwise as openNewRecordEditor.
    void openNewRecordEditorIfAllowed(const QString &frameName);
};
