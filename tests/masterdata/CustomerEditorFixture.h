#pragma once

// What the customer editor's test programs share: reaching the editor's controls by name, a stored
// customer with everything filled in, and the warnings its checks show.

#include "masterdata/CustomerStore.h"
#include "masterdata/ui/TfrmCustomers.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QWidget>

namespace CustomerEditorFixture {
inline const QString kWarnTitle = QStringLiteral("هشدار");
inline const QString kBadCode = QStringLiteral("کدملی درج شده اشتباه می باشد. لطفاً اصلاح نمایید.");
inline const QString kDuplicateCustomer = QStringLiteral("کدملی درج شده برای مشتری تکراری می باشد. لطفاً بررسی نمایید.");
inline const QString kDuplicateSponsor = QStringLiteral("کدملی ضامن برای این مشتری تکراری می باشد. لطفاً بررسی نمایید.");
inline const QString kNoCode = QStringLiteral("درج کدملی مشتری الزامی می باشد. لطفاً آن را درج نمایید.");

template <typename T> T *child(QWidget *screen, const QString &name)
{
    T *w = screen->findChild<T *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}
QLineEdit *edit(QWidget *s, const QString &name);
void type(QWidget *s, const QString &name, const QString &text);
void click(QWidget *s, const QString &name);
QString cell(QWidget *s, const QString &grid, int row, int column);
int rows(QWidget *s, const QString &grid);
void select(QWidget *s, const QString &grid, int row);
// "owner:name" of each acquaintance the editor holds for the guarantor at that index.
QStringList guarantorAcquaintances(const TfrmCustomers *f, int guarantor);
// Types the texts into a row's cells from its name column on, through the grid's model as the
// cell editors commit them.
void typeCells(QWidget *s, const QString &grid, int row, const QStringList &texts);
QWidget *currentPage(QWidget *s);

PersonData person(const QString &code, const QString &name);
// A stored customer with two guarantors (two acquaintances for the first), two acquaintances and two documents.
CustomerData seed(const QSqlDatabase &db, const QString &code);
QStringList dump(const QSqlDatabase &db);

TfrmCustomers *open(TEditMode mode, const QString &code = QString());
// Lets a closed editor finish its deferred deletion.
bool closed(const QPointer<TfrmCustomers> &f);
} // namespace CustomerEditorFixture
