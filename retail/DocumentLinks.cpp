/*
 * Creates, edits and deletes a document's relations. insert passes a new relation to edit, which
 * runs a modal editor created by name, and adds it to the document's model only if confirmed.
 */
#include "DocumentLinks.h"

#include "Document.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "ModelRows.h"
#include "ReviewWindow.h"
#include "TimeSource.h"

#include <QDebug>
#include <QDialog>

#include <algorithm>
#include <functional>
#include <memory>

bool DocumentLinks::edit(DocumentGraph *graph)
{
    std::unique_ptr<QObject> made(ReviewWindow::create("DocumentGraphEdit"));
    auto *dialog = qobject_cast<QDialog *>(made.get());
    if (!dialog
        || !QMetaObject::invokeMethod(dialog, "setDocumentGraph", Qt::DirectConnection, Q_ARG(DocumentGraph *, graph))) {
        qWarning() << "DocumentGraphEdit nije dostupan";
        return false;
    }
    dialog->setModal(true);
    return dialog->exec() == QDialog::Accepted;
}

bool DocumentLinks::insert(Document *document)
{
    auto *graph = new DocumentGraph;
    graph->setVersion(static_cast<int>(TimeSource::now().toSecsSinceEpoch()));
    graph->setParentId(document->id());
    if (!edit(graph)) {
        delete graph;
        return false;
    }
    document->documentGraphModel()->addRow(graph);
    return true;
}

int DocumentLinks::remove(DocumentGraphModel *model, QList<int> rows)
{
    // Removing a row moves the later ones up: with rows 2 and 5, taking 2 first would leave the
    // old row 5 at 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    int removed = 0;
    for (int row : rows) {
        DocumentGraph *graph = model->at(row);
        if (!graph)
            continue;
        // The order matters: a failed database delete skips the model, so the row stays visible.
        if (graph->dbDelete() && removeModelRow(model, row))
            ++removed;
    }
    return removed;
}
