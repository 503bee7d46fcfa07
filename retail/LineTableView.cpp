#include "LineTableView.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>

namespace {

// The columns of a document's lines: number, code and name; quantity and
// unit; prices; discount; tax; total; quantity for delivery (not shown here).
constexpr int nameColumn = 0;
constexpr int deliveryColumn = 6;

// Room around a cell's text: the item delegate's margins and a little air.
int cellMargin(const QWidget *view)
{
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 6;
}

} // namespace

LineTableView::LineTableView(QWidget *parent)
    : QTableView(parent)
{
    // Fixed sizes: fitting sections to their contents measures every row at
    // every change, a cost that grows with the receipt.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitSections();
}

void LineTableView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &LineTableView::onRowsInserted);
        const auto shapeChanged = [this] { m_shapeChanged = true; };
        connect(model, &QAbstractItemModel::rowsRemoved, this, shapeChanged);
        connect(model, &QAbstractItemModel::rowsMoved, this, shapeChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, shapeChanged);
        connect(model, &QAbstractItemModel::columnsInserted, this, shapeChanged);
        connect(model, &QAbstractItemModel::columnsRemoved, this, shapeChanged);
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    widenFor(topLeft.row(), bottomRight.row());
                });
        // Connected after the header's own handling of the reset.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            m_shapeChanged = true;
            fitSections();
        });
    }
    m_shapeChanged = true;
    fitSections();
}

void LineTableView::refit()
{
    m_shapeChanged = true;
    fitSections();
    viewport()->update();
}

void LineTableView::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    widenFor(first, last);
    if (last + 1 != model()->rowCount()) {
        m_shapeChanged = true;
        return;
    }
    if (m_appendedFrom < 0 || first < m_appendedFrom)
        m_appendedFrom = first;
}

void LineTableView::doItemsLayout()
{
    // Qt's delayed layout calls this from its timer and still counts the
    // layout as pending; running the pending layout first clears that (its
    // call back into here returns at once), so no second, full layout follows.
    if (m_inLayout)
        return;
    QScopedValueRollback<bool> guard(m_inLayout, true);
    executeDelayedItemsLayout();

    const int appendedFrom = m_appendedFrom;
    const bool shapeChanged = m_shapeChanged;
    m_appendedFrom = -1;
    m_shapeChanged = false;
    if (shapeChanged || appendedFrom < 0) {
        QTableView::doItemsLayout();
        return;
    }
    // What the full layout does, less the repaint of the rows that stayed.
    updateGeometries();
    const int top = qMax(0, rowViewportPosition(appendedFrom));
    if (top < viewport()->height())
        viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
}

void LineTableView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitSections();
}

void LineTableView::fitSections()
{
    verticalHeader()->setDefaultSectionSize(
        qMax(2 * fontMetrics().lineSpacing() + cellMargin(this), iconSize().height() + 4));
    QHeaderView *header = horizontalHeader();
    const QFontMetrics headerMetrics(header->font(), header);
    const int margin = cellMargin(this);
    for (int column = 0; column < header->count(); ++column) {
        if (column == nameColumn) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
            continue;
        }
        setColumnHidden(column, column == deliveryColumn);
        int width = 0;
        const QString title = model()->headerData(column, Qt::Horizontal).toString();
        for (const QString &part : title.split(QLatin1Char('\n')))
            width = qMax(width, headerMetrics.horizontalAdvance(part));
        header->resizeSection(column, width + margin);
    }
    if (model())
        widenFor(0, model()->rowCount() - 1);
}

void LineTableView::widenFor(int first, int last)
{
    QAbstractItemModel *lines = model();
    if (!lines || first < 0)
        return;
    QHeaderView *header = horizontalHeader();
    const int margin = cellMargin(this);
    for (int column = 0; column < header->count(); ++column) {
        if (column == nameColumn || isColumnHidden(column))
            continue;
        int width = header->sectionSize(column);
        for (int row = first; row <= last; ++row) {
            const QModelIndex cell = lines->index(row, column);
            // The cell's font as the item delegate paints it.
            const QVariant font = cell.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>().resolve(this->font()) : this->font(), this);
            int needed = 0;
            for (const QString &part : cell.data(Qt::DisplayRole).toString().split(QLatin1Char('\n')))
                needed = qMax(needed, metrics.horizontalAdvance(part));
            if (!cell.data(Qt::DecorationRole).isNull())
                needed += iconSize().width() + margin;
            width = qMax(width, needed + margin);
        }
        if (width > header->sectionSize(column))
            header->resizeSection(column, width);
    }
}
