#pragma once

#include <QList>

class Document;
class DocumentGraph;
class DocumentGraphModel;

// The links of the document on screen to other documents (refund of an
// earlier receipt, correction, advance), edited in the back office's link
// editor, which is made by class name (it builds above the sales screen).
class DocumentLinks
{
public:
    // Opens the relation in a modal editor; true when the cashier confirmed.
    // False, with a warning, when the editor is not available.
    static bool edit(DocumentGraph *graph);
    // A new relation of the document, stamped now; appended to the
    // document's relations when confirmed, else deleted.
    static bool insert(Document *document);
    // Deletes these rows from the database, highest row first; a row leaves
    // the model only when its database delete succeeded. The rows removed.
    static int remove(DocumentGraphModel *model, QList<int> rows);
};
