/*
 * Presents the draft's guarantors as table rows, plus one empty row under them. Reads come
 * straight from the draft through PersonData's column field pointers. put and remove change the
 * draft between the matching begin and end notifications so attached views stay in step, and
 * reload resets views after the whole draft has been replaced. Column widths and hidden columns
 * come from a fixed table.
 */
#include "GuarantorTableModel.h"

namespace {
// The width of each person column in the list; 0 keeps a column out of sight.
const int kWidths[] = {110, 60, 100, 100, 100, 0, 0, 110, 110, 110, 110, 110, 110, 110, 150, 0, 150, 100, 110, 110, 0, 150,
                       0, 0, 0};

QStringList headers()
{
    QStringList h = {QStringLiteral("کدملی ضامن"), QStringLiteral("جنسیت"), QStringLiteral("نام"),
                     QStringLiteral("نام خانوادگی"), QStringLiteral("نام پدر"), QStringLiteral("تاریخ تولد"),
                     QStringLiteral("محل صدور"), QStringLiteral("شماره شناسنامه")};
    for (int i = 1; i <= 3; ++i)
        h << QStringLiteral("تلفن ثابت %1").arg(i);
    for (int i = 1; i <= 3; ++i)
        h << QStringLiteral("تلفن همراه %1").arg(i);
    h << QStringLiteral("آدرس ایمیل") << QStringLiteral("کدپستی سکونت") << QStringLiteral("آدرس سکونت")
      << QStringLiteral("نام محل کار") << QStringLiteral("تلفن محل کار") << QStringLiteral("دورنگار")
      << QStringLiteral("کدپستی محل کار") << QStringLiteral("آدرس محل کار") << QStringLiteral("درآمد ماهیانه")
      << QStringLiteral("مدت اشتغال") << QStringLiteral("شغل");
    return h;
}
} // namespace

GuarantorTableModel::GuarantorTableModel(CustomerDraft &draft, QObject *parent) : QAbstractTableModel(parent), m_draft(draft)
{
}

int GuarantorTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_draft.guarantors().size()) + 1;
}

int GuarantorTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(PersonData::columns().size());
}

QVariant GuarantorTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_draft.guarantors().size())
        return role == Qt::DisplayRole && index.isValid() ? QVariant(QString()) : QVariant();
    return m_draft.guarantors()[index.row()].person.*PersonData::columns()[index.column()].field;
}

QVariant GuarantorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Built once and shared by all instances.
    static const QStringList h = headers();
    return section >= 0 && section < h.size() ? QVariant(h[section]) : QVariant();
}

void GuarantorTableModel::reload()
{
    // Nothing happens between begin and end because the draft has already changed; views just
    // rebuild from it.
    beginResetModel();
    endResetModel();
}

CustomerDraft::Problem GuarantorTableModel::put(const PersonData &person, const QList<AcquaintanceData> &acquaintances,
                                                int replacing)
{
    const int count = int(m_draft.guarantors().size());
    if (replacing < 0 || replacing >= count) {
        // The person is checked before beginInsertRows, so a refused guarantor sends no insert
        // signals.
        CustomerDraft::Problem p = m_draft.guarantorProblem(person);
        if (!p.isNone())
            return p;
        // Added above the empty row.
        beginInsertRows({}, count, count);
        p = m_draft.putGuarantor(person, acquaintances);
        endInsertRows();
        return p;
    }
    // An in-range index replaces that guarantor, and on success the whole row is repainted.
    CustomerDraft::Problem p = m_draft.putGuarantor(person, acquaintances, replacing);
    if (p.isNone())
        emit dataChanged(index(replacing, 0), index(replacing, columnCount() - 1));
    return p;
}

void GuarantorTableModel::remove(int index)
{
    // Indexes outside the list, including the empty row, are ignored.
    if (index < 0 || index >= m_draft.guarantors().size())
        return;
    beginRemoveRows({}, index, index);
    m_draft.removeGuarantor(index);
    endRemoveRows();
}

bool GuarantorTableModel::isHiddenColumn(int column)
{
    return column >= 0 && column < int(std::size(kWidths)) && kWidths[column] == 0;
}

int GuarantorTableModel::columnWidth(int column)
{
    // Columns past the table get a width of 100.
    return column >= 0 && column < int(std::size(kWidths)) ? kWidths[column] : 100;
}
