/*
 * Passes the parent on to QAction; a non-null parent owns the action.
 */
#include "RecordAction.h"

RecordAction::RecordAction(QObject *parent)
    : QAction(parent)
{
}
