#pragma once

#include <QMap>
#include <QPointer>
#include <QString>

class QLayout;
class QMainWindow;
class QObject;
class QToolButton;
class QWidget;

// Builds the window's GUI from the object registry: menus become entries of
// the main button, tool bars join the top area, and every widget or layout
// goes under the component registered at its path up to the last "/".
// Containers fill in path order; no row, column or index is used.
class GuiComposer
{
public:
    GuiComposer(QMainWindow *window, QToolButton *mainButton);

    // Walks the registry as it is now, in the text order of the paths.
    void compose();

private:
    void addMenu(QObject *object);
    void addToolBar(QObject *object);
    void addLentToolBar(QObject *object);
    void placeWidget(const QString &path, QWidget *widget, int slash);
    void placeLayout(const QString &path, QLayout *layout, int slash);
    // The central widget becomes page; a replaced one that is a registered
    // component is kept, not deleted with the window's old central widget.
    void setCentral(QMainWindow *window, QWidget *page);
    static void followIcon(QWidget *container, QWidget *first);

    QMainWindow *m_window;
    QToolButton *m_mainButton;
    QMap<QString, QPointer<QObject>> m_registered;
};
