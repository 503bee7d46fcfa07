/*
 * Lists the registered objects whose label matches the filter and shows the picked one in a
 * GenericWidget. Each change of the filter rebuilds three lists: texts feeds the view, positions
 * says where each shown row stands in listed, and listed holds guarded pointers to the objects. A
 * pick runs back along that path, from row through positions to listed, and replaces the previous
 * inspector.
 */
#include "ObjectExplorer.h"

#include "AdminRight.h"
#include "ui_ObjectExplorer.h"

#include "GenericWidget.h"
#include "Object.h"

#include <QItemSelectionModel>
#include <QStringListModel>

ObjectExplorer::ObjectExplorer(QWidget *parent)
    : QWidget(parent)
    , form(new Ui::ObjectExplorer)
    , listModel(new QStringListModel)
{
    form->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Window);
    // Filling the list also sets the view's model, and with it the selection model that the
    // connect below needs.
    on_filter_textChanged(QString());
    connect(form->objekat->selectionModel(), &QItemSelectionModel::currentChanged,
            this, &ObjectExplorer::onObjekatChanged);
    AdminRight::guard(this);
}

void ObjectExplorer::setVisible(bool visible)
{
    QWidget::setVisible(AdminRight::visibleAllowed(this, visible));
}

ObjectExplorer::~ObjectExplorer()
{
    delete inspector;
    delete form;
    delete listModel;
}

void ObjectExplorer::on_filter_textChanged(QString filter)
{
    positions.clear();
    texts.clear();
    listed.clear();
    const QList<QObject *> objects = Object::objects().values();
    for (int position = 0; position < objects.size(); ++position) {
        QObject *object = objects.at(position);
        listed << object;
        const QString text = object->objectName() + QLatin1Char(' ') + object->property("path").toString()
            + QStringLiteral(" (") + QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(')');
        if (text.contains(filter, Qt::CaseInsensitive)) {
            texts << text;
            // If only the third of three objects matches, positions is [2], so row 0 leads to
            // listed[2].
            positions << position;
        }
    }
    listModel->setStringList(texts);
    form->objekat->setModel(listModel);
}

void ObjectExplorer::onObjekatChanged(QModelIndex index)
{
    if (!index.isValid() || index.row() >= positions.size())
        return;
    // The pointer is null once the object has been destroyed, so picking its leftover row changes
    // nothing.
    QObject *object = listed.value(positions.at(index.row()));
    if (!object)
        return;
    auto *next = new GenericWidget;
    next->setObject(object);
    if (inspector) {
        form->frame->layout()->removeWidget(inspector);
        delete inspector;
    }
    form->frame->layout()->addWidget(next);
    inspector = next;
    setWindowTitle(inspector->windowTitle());
}

void ObjectExplorer::on_toolButton_clicked()
{
    close();
}
