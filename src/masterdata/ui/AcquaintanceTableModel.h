#pragma once
#include "common/ui/DraftLinesModel.h"
#include "masterdata/CustomerRecord.h"

// Acquaintances of the customer or of the guarantor being edited, straight on the draft's list:
// "ردیف", "نام", "نام خانوادگی", "نسبت", "تلفن ثابت", "تلفن همراه". Under the list there is always
// one empty row to type into; what is typed there becomes a new acquaintance. A row that holds any
// text is numbered with its place (the number it is stored under); an emptied one loses its number
// and is not stored. A text longer than a name may be is refused.
class AcquaintanceTableModel : public DraftLinesModel
{
    Q_OBJECT
public:
    enum Column { ColRow, ColName, ColFamily, ColRelation, ColTel, ColMobile };
    explicit AcquaintanceTableModel(QList<AcquaintanceData> &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;

protected:
    QString cellText(int row, int column) const override;
    QString take(int row, int column, const QString &typed) override;
    bool canRemoveLine(int row) const override;
    void insertLine(int row) override;
    void removeLine(int row) override;

private:
    // Each row's number is its place while it holds text.
    void renumber();
    QList<AcquaintanceData> &m_list;
};
