#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QString>

// The lines of a draft (goods, cheques, stock lines, acquaintances) as an editable table. A
// subclass says what each cell shows and takes what the user typed straight into its draft,
// refusing with a Persian message what the draft would not keep; nothing is held in the model
// itself. Amount columns show their figures grouped ("1,500,000") and take them grouped or not.
class DraftLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column {
        QString header;
        int width = 100;
        bool editable = true;
        bool amount = false;
    };
    explicit DraftLinesModel(const QList<Column> &columns, QObject *parent = nullptr);

    const QList<Column> &columns() const { return m_columns; }
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Takes a typed value into the draft. A refused one leaves the draft as it was, is told through
    // refused() and answers false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    // Appends an empty line to type into; answers its row.
    int appendLine();
    // Whether the user may type (false while the screen only shows).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // The draft was replaced or refilled as a whole.
    void reload();
    // What the cell shows: amounts grouped.
    QString shown(int row, int column) const;

signals:
    // A value the user typed was not taken; the message says why.
    void refused(const QModelIndex &index, const QString &message);
    // A value the user typed was taken (values the program writes are not reported).
    void committed(int row, int column);

protected:
    // The cell's value as plain text (amounts without separators).
    virtual QString cellText(int row, int column) const = 0;
    // Takes the typed text into the draft; answers why it is refused, empty when it was taken.
    virtual QString take(int row, int column, const QString &typed) = 0;
    // Whether a row can be added or removed here (a row the user types into may not be there yet).
    virtual bool canInsertLine(int row) const { return row >= 0 && row <= rowCount(); }
    virtual bool canRemoveLine(int row) const { return row >= 0 && row < rowCount(); }
    virtual void insertLine(int row) = 0;
    virtual void removeLine(int row) = 0;
    // Tells the view a whole row changed (a line's figures follow from each other).
    void rowChanged(int row);

private:
    QList<Column> m_columns;
    bool m_readOnly = false;
};
