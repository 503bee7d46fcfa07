#pragma once

#include <QObject>

// A Custom printer kind kept by name for the older printer tables; it adds
// nothing to QObject.
class CustomP : public QObject
{
};
