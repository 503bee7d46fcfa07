/*
 * Opens independent top-level windows over models and returns without waiting for them. show puts
 * a table over a model the caller keeps, and showOpenDocuments builds on it twice: once for the
 * list, and again for the lines of a double-clicked document.
 */
#include "PosTableViews.h"

#include "Document.h"
#include "DocumentItemModel.h"
#include "OpenDocumentModel.h"
#include "PaymentsModel.h"

#include <QDebug>
#include <QListView>
#include <QPointer>
#include <QTableView>

QTableView *PosTableViews::show(QAbstractItemModel *model, bool sorting)
{
    auto *view = new QTableView;
    // Closing deletes the view, so the returned pointer is good only while the window is open. The
    // model is not freed with it.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setModel(model);
    view->setSortingEnabled(sorting);
    view->show();
    return view;
}

void PosTableViews::showPayments()
{
    auto *view = new QListView;
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setViewMode(QListView::IconMode);
    view->setIconSize(QSize(64, 64));
    view->setResizeMode(QListView::Adjust);
    view->setStyleSheet(QStringLiteral(
        "QLabel { color: white; background-color: black; font: bold normal 8pt; border-style: solid; "
        "border-width: 1px; border-radius: 8px; border-color: black; padding: 3px; }"));
    // A model of its own, which goes with the window.
    view->setModel(new PaymentsModel(view));
    view->show();
}

void PosTableViews::showOpenDocuments(OpenDocumentModel *model)
{
    QTableView *view = show(model, false);
    // The window can outlive the model; the guarded pointer then turns null and the click is
    // ignored.
    QPointer<OpenDocumentModel> documents(model);
    QObject::connect(view, &QTableView::doubleClicked, view, [documents](const QModelIndex &index) {
        qWarning() << "index" << index;
        if (!documents || index.row() < 0 || index.column() < 0 || !index.model())
            return;
        // The view's row is used directly as a position in rows, so it is checked against the list
        // as it is now.
        if (index.row() >= documents->rows.size()) {
            qDebug() << "invalid list index " << index.row();
            return;
        }
        auto *document = static_cast<Document *>(documents->rows.at(index.row()));
        show(document->documentItemModel(), false);
    });
}
