/*
 * Builds the print data of the article list: each article becomes one row map under ART_ keys with
 * its price formatted by PrintFormat::number, and load() reads the articles through
 * PrintDataStore.
 */
#include "ArticleListPrint.h"
#include "PrintFormat.h"
#include "ReportTemplate.h"

QString ArticleListPrint::base()
{
    return ReportTemplate::reportBase();
}

QVariantMap ArticleListPrint::data(const QList<ArticlePrintRow> &articles)
{
    // One map per article in the given order; ART_Code is included alongside the listed fields.
    QVariantList rows;
    for (const ArticlePrintRow &a : articles)
        rows.append(QVariantMap{{QStringLiteral("ART_Code"), a.code},
                                {QStringLiteral("ART_Image"), a.image},
                                {QStringLiteral("ART_Name"), a.name},
                                {QStringLiteral("ART_Description"), a.description},
                                {QStringLiteral("ART_Scale"), a.scale},
                                {QStringLiteral("ART_Fee"), PrintFormat::number(a.fee)}});
    return {{QStringLiteral("rows"), rows}};
}

QVariantMap ArticleListPrint::load(const QSqlDatabase &db)
{
    return data(PrintDataStore(db).articles());
}
