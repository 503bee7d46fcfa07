#include "ScreenNotices.h"

#include <QCoreApplication>
#include <QThread>

ScreenNotices::ScreenNotices(QObject *parent)
    : QObject(parent)
{
}

ScreenNotices *ScreenNotices::instance()
{
    // Made once, by whichever thread posts first, and handed to the GUI.
    static ScreenNotices *const centre = [] {
        auto *made = new ScreenNotices;
        if (QCoreApplication *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return centre;
}

void ScreenNotices::post(const QString &source, const QString &text)
{
    emit instance()->posted(source, text);
}
