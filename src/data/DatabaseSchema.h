#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The twelve tables with their columns in order and their declared types.
class DatabaseSchema
{
public:
    struct Column {
        QString name;
        QString type; // NUMBER, TEXT(n), LONGTEXT or IMAGE
    };
    struct Table {
        QString name;
        QList<Column> columns;
    };

    // In creation order.
    static const QList<Table> &tables();
    static QStringList tableNames();
    static QString createStatement(const Table &table);
};
