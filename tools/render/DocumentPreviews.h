#pragma once
#include <QString>

// Draws the first sheet of every printed document, filled with sample data, to
// <out>/doc_<page>.png (and, with allSheets, the later ones to doc_<page>_<n>.png). Answers the
// number of documents that could not be drawn.
int renderDocuments(const QString &out, const QString &filter, bool allSheets);
