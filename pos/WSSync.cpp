/*
 * Passes the parent to Sync and adds no behaviour of its own.
 */
#include "WSSync.h"

WSSync::WSSync(QObject *parent)
    : Sync(parent)
{
}
