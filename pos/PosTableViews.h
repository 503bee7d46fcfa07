#pragma once

class QAbstractItemModel;
class QTableView;
class OpenDocumentModel;

// The table windows the core opens over its models for inspection: top
// level, shown at once, freed when closed.
class PosTableViews
{
public:
    static QTableView *show(QAbstractItemModel *model, bool sorting);
    // The payment kinds as large icons.
    static void showPayments();
    // The open documents; a double click opens the lines of that document.
    static void showOpenDocuments(OpenDocumentModel *model);
};
