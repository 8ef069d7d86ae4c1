#pragma once
#include "ReportLetterhead.h"

#include <QImage>
#include <QMap>
#include <QString>

// A filled page, ready to be laid out: plain values only, so it can be handed to a worker thread
// which lays it out and paints it there (ReportLayout, ReportExport).
struct ReportDocument {
    QString base;      // template file it came from, e.g. "vxInstallmentReport"
    QString page;      // page name, e.g. "pgArticlesList"
    QString title;     // printed under the shop's name
    bool landscape = false;
    QString bodyHtml;  // the page body with every tag filled
    ReportLetterhead letterhead;
    QMap<QString, QImage> images; // pictures the body refers to by name (<img src="...">)
    QString fontFamily; // the program's font; empty: the application's default
};
