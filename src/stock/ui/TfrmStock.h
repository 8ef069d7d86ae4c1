#pragma once
#include "common/ui/ScreenFrame.h"
#include "data/SharedValues.h"
#include "stock/StockDocument.h"

#include <optional>

class JalaliDateEdit;
class QLabel;
class QLineEdit;
class StockLinesGrid;
class TvxButton;

// The stock document editor: an opening-stock, purchase or return document (Shared::StockDocKind),
// opened as Shared::StockEditMode says (new, edit, view). Articles are chosen through the record
// picker; the save replaces the stored document in one transaction and closes the editor.
class TfrmStock : public ScreenFrame
{
    Q_OBJECT
public:
    explicit TfrmStock(QWidget *parent = nullptr);

    TEditMode mode() const { return m_mode; }
    StockKind kind() const { return m_kind; }

    void ProposeDocumentNo();
    void LoadDocument();
    // Takes the article into the row: its code and unit; the serial is typed next.
    void LoadArticleIntoRow(int row, const QString &code);

    QLabel *lblCaption;
    QLineEdit *edtSTOK_DOC_No;
    JalaliDateEdit *dtpckrSTOK_DOC_Date;
    StockLinesGrid *sgStockData;
    TvxButton *btnSave;

public slots:
    void SaveDocument();
    void pickArticle(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void itemCommitted(int row, int column);

    TEditMode m_mode = emNew;
    StockKind m_kind = StockKind::Purchase;
    std::optional<qint64> m_openedNumber;
    bool m_focused = false;
};
