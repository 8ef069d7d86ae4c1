#pragma once
class QWidget;
class DbError;

// Shows a failed database action through the message box, in Persian.
void ShowDbError(QWidget *owner, const DbError &error);
