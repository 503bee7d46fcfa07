#pragma once

#include "Sync.h"

// The central-server transport under a name of its own, for a link to the
// server over a web socket. It adds nothing to Sync yet and no component
// creates it: the process-wide transport is Sync::instance.
class WSSync : public Sync
{
    Q_OBJECT

public:
    explicit WSSync(QObject *parent = nullptr);
};
