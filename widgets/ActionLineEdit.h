#pragma once

#include "LineEdit.h"

// A LineEdit under its own name, for forms that add actions to the edit.
class ActionLineEdit : public LineEdit
{
    Q_OBJECT

public:
    explicit ActionLineEdit(QWidget *parent = nullptr);
};
