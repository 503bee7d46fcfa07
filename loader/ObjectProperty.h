#pragma once

#include "Record.h"

#include <QObject>

// One `object_property` row with the name, class and active bit set of its
// component; a new value goes to the live component at once.
class ObjectProperty : public Record
{
public:
    ObjectProperty();

    QString value() const;
    int objectId() const;
    int active() const;
    QString objectName() const;
    QString objectClass() const;
    bool isMethod() const;
    QObject *object() const;
    // Stores the value and applies it to the live component; the caller saves.
    void setValue(const QString &text);
    using Record::setValue;
};
