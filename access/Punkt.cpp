/*
 * Only constructs and destroys; the signal bodies come from moc.
 */
#include "Punkt.h"

Punkt::Punkt(QObject *parent)
    : QObject(parent)
{
}

Punkt::~Punkt() = default;
