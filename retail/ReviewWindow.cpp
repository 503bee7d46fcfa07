/*
 * Makes windows from class names through Qt's meta-type registry and shows them without a parent.
 * Both open() forms end in show(), which owns whatever object it is given: it either deletes it at
 * once or leaves it to delete itself on close.
 */
#include "ReviewWindow.h"

#include "ScreenFit.h"

#include <QDebug>
#include <QMetaType>
#include <QWidget>

namespace {

const QMetaObject *metaObjectOf(const char *className)
{
    // The pointer type is what gets looked up, so "DocumentForm" is searched as "DocumentForm*".
    const int type = QMetaType::type(QByteArray(className) + '*');
    return type != QMetaType::UnknownType ? QMetaType::metaObjectForType(type) : nullptr;
}

} // namespace

QObject *ReviewWindow::create(const char *className)
{
    const QMetaObject *meta = metaObjectOf(className);
    QObject *made = meta ? meta->newInstance(Q_ARG(QWidget *, nullptr)) : nullptr;
    if (!made)
        qWarning() << className << "nije dostupan";
    return made;
}

QWidget *ReviewWindow::open(const char *className)
{
    return show(create(className), className);
}

QWidget *ReviewWindow::open(const char *className, int storeId)
{
    const QMetaObject *meta = metaObjectOf(className);
    // newInstance() finds only invokable constructors whose parameters match these types in this
    // order; otherwise it gives null.
    QObject *made = meta ? meta->newInstance(Q_ARG(int, storeId), Q_ARG(QWidget *, nullptr)) : nullptr;
    if (!made)
        qWarning() << className << "nije dostupan";
    return show(made, className);
}

QWidget *ReviewWindow::show(QObject *made, const char *className)
{
    auto *window = qobject_cast<QWidget *>(made);
    // A null object also ends here, without a second warning, since the makers above have already
    // logged it.
    if (!window) {
        if (made)
            qWarning() << className << "nije prozor";
        delete made;
        return nullptr;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    ScreenFit::fit(window);
    window->show();
    return window;
}
