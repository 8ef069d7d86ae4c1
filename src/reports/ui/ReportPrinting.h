#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

// The one call a print button makes.
class ReportPrinting
{
public:
    // Reads the page's data from the connection it is given, on a worker thread (it must use no
    // other connection and touch no widget); may throw DbError.
    using DataMaker = std::function<QVariantMap(const QSqlDatabase &db)>;

    // When the shop's settings were never saved, warns and offers the settings screen (nothing is
    // printed). Otherwise makes the page's data on a worker while the window goes on, fills the template page `page` of `<base>.vxr`
    // (read from beside the program at every print) and shows it in the preview, from which the
    // user prints or exports it. A missing or broken template, or a failed read, is told to the
    // user over `owner`. True when the preview was shown.
    static bool preview(QWidget *owner, const QString &base, const QString &page, const DataMaker &makeData);
};
