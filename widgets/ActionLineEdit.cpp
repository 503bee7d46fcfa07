/*
 * Hands the parent on to LineEdit and adds no behaviour of its own.
 */
#include "ActionLineEdit.h"

ActionLineEdit::ActionLineEdit(QWidget *parent)
    : LineEdit(parent)
{
}
