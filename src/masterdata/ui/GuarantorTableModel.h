#pragma once
#include "masterdata/CustomerDraft.h"

#include <QAbstractTableModel>

// The guarantors of a customer draft, one row each in the columns of PersonData, and one empty
// row under them as the list has always shown. Changes go through here so the view follows.
class GuarantorTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    GuarantorTableModel(CustomerDraft &draft, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The draft was replaced as a whole.
    void reload();
    CustomerDraft::Problem put(const PersonData &person, const QList<AcquaintanceData> &acquaintances, int replacing);
    void remove(int index);
    // The columns the list keeps out of sight (shown on the guarantor's page only).
    static bool isHiddenColumn(int column);
    static int columnWidth(int column);

private:
    CustomerDraft &m_draft;
};
