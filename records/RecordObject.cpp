/*
 * Hands the parent to Object; the Record part starts empty and New.
 */
#include "RecordObject.h"

RecordObject::RecordObject(QObject *parent)
    : Object(parent)
{
}
