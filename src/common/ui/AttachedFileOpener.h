#pragma once
#include <QString>

class QWidget;

// Opens a file attached to a customer or an invoice under AttachedFile's rule, telling the user
// in Persian why it was not opened.
namespace AttachedFileOpener {
// Answers whether the file went to the desktop's program.
bool open(QWidget *owner, const QString &path);
} // namespace AttachedFileOpener
