#pragma once
#include "PrintDataStore.h"

#include <QSqlDatabase>
#include <QVariantMap>

// The printed article list: every article with its picture, name, description, unit and price.
// Data: rows[] of ART_Image (picture), ART_Name, ART_Description, ART_Scale, ART_Fee (grouped).
class ArticleListPrint
{
public:
    static QString base();
    static QString page() { return QStringLiteral("pgArticlesList"); }
    static QVariantMap data(const QList<ArticlePrintRow> &articles);
    // Throws DbError.
    static QVariantMap load(const QSqlDatabase &db);
};
