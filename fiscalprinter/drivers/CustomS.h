#pragma once

#include <QObject>

// A Custom printer kind kept by name for the older printer tables; it adds
// nothing to QObject.
class CustomS : public QObject
{
};
