/*
 * Prepares the open-documents list each time its page comes up and handles its keys. The stack's
 * currentChanged signal drives pageShown(), which fits the table, chooses a row and gives it the
 * focus; eventFilter() then sees the table's key presses before the table does. The screen is the
 * parent, and its form must exist before this object is built.
 */
#include "OpenDocumentsPage.h"

#include "Document.h"
#include "OpenDocumentModel.h"
#include "PosCore.h"
#include "Retail.h"
#include "RetailForm.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

namespace {

// The page of the screen's stack that lists the open documents.
constexpr int openDocumentsPage = 2;
constexpr int descriptionColumn = 3;

} // namespace

OpenDocumentsPage::OpenDocumentsPage(Retail *screen)
    : QObject(screen)
    , m_screen(screen)
    , m_form(screen->form())
{
    connect(m_form->stackedWidget, &QStackedWidget::currentChanged, this, &OpenDocumentsPage::pageShown);
    m_form->documentTable->setFocusPolicy(Qt::StrongFocus);
    m_form->documentTable->installEventFilter(this);
}

void OpenDocumentsPage::pageShown(int page)
{
    if (page != openDocumentsPage)
        return;
    QTableView *table = m_form->documentTable;
    QAbstractItemModel *model = table->model();
    // Sized when the list was empty, the columns would cut the dates.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // Addressing a header section that does not exist is an error, so the model must have at least
    // four columns.
    if (model && model->columnCount() > descriptionColumn)
        table->horizontalHeader()->setSectionResizeMode(descriptionColumn, QHeaderView::Stretch);
    const bool chosen = table->selectionModel() && table->selectionModel()->hasSelection();
    if (model && model->rowCount() > 0 && !chosen) {
        int row = 0;
        PosCore *core = m_screen->pos();
        OpenDocumentModel *open = core ? core->openDocumentModel() : nullptr;
        // The row numbers fit the table only if it shows this very model; otherwise, or when the
        // document is not listed, row 0 is taken.
        for (int r = 0; open == model && m_screen->document() && r < open->rowCount(); ++r) {
            if (open->at(r) == m_screen->document()) {
                row = r;
                break;
            }
        }
        table->selectRow(row);
    }
    // Done for an empty list too, so Esc still works there.
    table->setFocus(Qt::OtherFocusReason);
}

bool OpenDocumentsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form->documentTable || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad's Enter carries KeypadModifier and must pass; Ctrl, Shift or Alt combinations go
    // on to the table.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() does nothing on a disabled button, so the key obeys the same state as a touch.
        m_form->selectDocument->click();
        return true;
    case Qt::Key_Escape:
        m_form->tab2to0->click();
        return true;
    default:
        return false;
    }
}
