/*
 * Puts widgets found by name into numbered columns of one row, making columns as they are needed,
 * and passes its object name and icon on to the window.
 */
#include "LayoutForm.h"

#include "Object.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>

LayoutForm::LayoutForm(QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LayoutForm"));
    resize(400, 300);
    setWindowTitle(tr("Form"));
    // The loader names the form; the name is its title.
    connect(this, &QObject::objectNameChanged, this, &QWidget::setWindowTitle);
}

void LayoutForm::add(QString object, int location, int stretch)
{
    QObject *found = Object::findObject(object);
    if (!found)
        return;
    if (location < 0) {
        qWarning() << objectName() << "Kolona ne moze biti negativna" << location;
        return;
    }
    // Fills the gap up to the asked column: in an empty form, location 2 adds columns 0, 1 and 2,
    // so itemAt() below is never null.
    while (m_row->count() <= location)
        m_row->addLayout(new QVBoxLayout, 0);
    auto *column = qobject_cast<QBoxLayout *>(m_row->itemAt(location)->layout());
    auto *w = qobject_cast<QWidget *>(found);
    // A found object that is not a widget is left out without a message.
    if (column && w)
        column->addWidget(w, stretch);
}

void LayoutForm::setIcon(QString icon)
{
    if (m_icon == icon)
        return;
    m_icon = icon;
    emit iconChanged(icon);
    setWindowIcon(QIcon(icon));
}
