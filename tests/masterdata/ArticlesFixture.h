#pragma once

// What the goods and groups tabs' test programs share: the base-data screen opened in the main
// window on a tab, its controls reached by name, and groups and goods written straight to the shop.

#include "common/ui/TvxButton.h"
#include "masterdata/ui/TfrmBaseData.h"
#include "shell/ui/TfrmMainForm.h"

#include <QLineEdit>
#include <QSqlDatabase>
#include <QStringList>
#include <QTableView>
#include <QVariant>

namespace ArticlesFixture {
inline const QString kNoInsert = QStringLiteral("با توجه به ماهیت کاربری شما، قادر به درج اطلاعات نمی باشید.");

// The main window with the base-data screen on the requested tab.
struct BaseDataScreen {
    TfrmMainForm main;
    TfrmBaseData *screen = nullptr;
    explicit BaseDataScreen(const char *tab);
    template <typename T> T *get(const char *name) const
    {
        T *w = screen->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    void click(const char *button) const { get<TvxButton>(button)->click(); }
    void type(const char *edit, const QString &text) const { get<QLineEdit>(edit)->setText(text); }
    QTableView *grid(const char *name) const { return get<QTableView>(name); }
    void selectRow(const char *gridName, int row) const;
};

QStringList rows(const QSqlDatabase &db, const QString &statement);
void addGroup(const QSqlDatabase &db, int code, const QString &name);
void addArticle(const QSqlDatabase &db, int code, const QString &name, const QVariant &group = QString(),
                const QByteArray &image = {}, const QString &imageName = {});
} // namespace ArticlesFixture
