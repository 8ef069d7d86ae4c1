#pragma once
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// What the reports' "ارسال به اکسل" does with a file once it is written: hands it to the program
// that opens spreadsheets; without one, says where the file is and offers to open its folder.
class SpreadsheetHandOff
{
public:
    using OpenUrl = std::function<bool(const QUrl &url)>;

    static void offer(QWidget *owner, const QString &path, const OpenUrl &openUrl);
    static QString noProgramMessage(const QString &path);
};
