/*
 * Paints a cell by building a temporary progress bar from its start time, rendering it and
 * deleting it again.
 */
#include "ProgressBarDelegate.h"

#include "TimeSource.h"

#include <QPainter>
#include <QProgressBar>

#include <algorithm>

ProgressBarDelegate::ProgressBarDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QProgressBar *ProgressBarDelegate::createBar(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QDateTime start = index.data(Qt::DisplayRole).toDateTime();
    // An invalid start counts as nothing elapsed. After 1800 seconds the bar shows 1800 * 100 /
    // 3600 = 50; from one hour on it stays at 100.
    const qint64 elapsed = start.isValid() ? start.secsTo(TimeSource::now()) : 0;
    // A start in the future shows an empty bar.
    const qint64 percent = std::min<qint64>(100, std::max<qint64>(0, elapsed * 100 / 3600));
    auto *bar = new QProgressBar;
    bar->resize(option.rect.size());
    bar->setRange(0, 100);
    bar->setValue(int(percent));
    bar->setFormat(start.toString(QStringLiteral("HH:mm")));
    return bar;
}

void ProgressBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QProgressBar *bar = createBar(option, index);
    painter->save();
    // The bar renders from the painter's origin, so that is moved to the cell; save() and
    // restore() keep the shift away from later cells.
    painter->translate(option.rect.topLeft());
    bar->render(painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter->restore();
    delete bar;
}
