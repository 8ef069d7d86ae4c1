/*
 * Logs the error's detail as a warning, then shows its user message in a warning box.
 */
#include "ErrorDisplay.h"
#include "TvxMessageBox.h"
#include "data/DbError.h"

#include <QDebug>

void ShowDbError(QWidget *owner, const DbError &error)
{
    qWarning().noquote() << "database error:" << error.detail();
    TvxMessageBox::warn(owner, error.userMessage());
}
