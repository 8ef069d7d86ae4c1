#pragma once
#include "common/ui/DraftLinesModel.h"
#include "sales/InvoiceDraft.h"

// The guarantee cheques of an invoice draft: bank, branch, account, cheque number and amount.
// Typed values go into the draft's cheque at once; an amount that is no number is refused.
class InvoiceChequeTableModel : public DraftLinesModel
{
    Q_OBJECT
public:
    enum Column { ColBank, ColBranch, ColAccount, ColNumber, ColAmount };
    explicit InvoiceChequeTableModel(InvoiceDraft &draft, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;

protected:
    QString cellText(int row, int column) const override;
    QString take(int row, int column, const QString &typed) override;
    void insertLine(int row) override;
    void removeLine(int row) override;

private:
    InvoiceDraft &m_draft;
};
