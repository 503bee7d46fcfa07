#pragma once

#include "Object.h"
#include "Record.h"

// A table row that is also a configurable component.
class RecordObject : public Object, public Record
{
public:
    explicit RecordObject(QObject *parent = nullptr);
    ~RecordObject() override = default;
};
