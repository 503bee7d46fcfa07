/*
 * Watches the events of the whole application and gives item views that still have Qt's default
 * delegate one that shows date-times in local form.
 */
#include "DateTimeViews.h"

#include "DateTimeDelegate.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStyledItemDelegate>

void DateTimeViews::install(QObject *application)
{
    // A filter found among the direct children means an earlier call did the work, so calling this
    // again changes nothing.
    if (!application || application->findChild<DateTimeViews *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new DateTimeViews(application));
}

bool DateTimeViews::eventFilter(QObject *watched, QEvent *event)
{
    // Polish comes before a widget is first shown, when a delegate set during its construction is
    // already in place.
    if (event->type() == QEvent::Polish) {
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        QAbstractItemDelegate *delegate = view ? view->itemDelegate() : nullptr;
        // Only Qt's own: the view made it and nobody replaced it.
        if (delegate && delegate->metaObject() == &QStyledItemDelegate::staticMetaObject && delegate->parent() == view)
            view->setItemDelegate(new DateTimeDelegate(view));
    }
    return QObject::eventFilter(watched, event);
}
