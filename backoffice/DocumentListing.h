#pragma once

#include <QList>

class QStandardItemModel;

// The spreadsheet listing of documents: one row per document line, the
// document's columns repeated on each, its fiscal result at the end.
class DocumentListing
{
public:
    static QStandardItemModel *build(const QList<int> &ids);
};
