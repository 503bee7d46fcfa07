/*
 * Keeps the registered core in one atomic pointer; the static queries ask that core, or give their
 * defaults while none is registered.
 */
#include "PosCoreInterface.h"

#include <QAtomicPointer>

namespace {
QAtomicPointer<PosCoreInterface> current;
}

PosCoreInterface::~PosCoreInterface()
{
    // Clears the pointer only while it still names this object, so a core registered later stays.
    current.testAndSetOrdered(this, nullptr);
}

PosCoreInterface *PosCoreInterface::instance()
{
    return current.loadAcquire();
}

void PosCoreInterface::setInstance(PosCoreInterface *core)
{
    current.storeRelease(core);
}

bool PosCoreInterface::stockRequired()
{
    const PosCoreInterface *core = instance();
    return core && core->requireStock();
}

int PosCoreInterface::homeStoreId()
{
    const PosCoreInterface *core = instance();
    return core ? core->storeId() : 1;
}

int PosCoreInterface::homeCompanyId()
{
    const PosCoreInterface *core = instance();
    return core ? core->companyId() : 1;
}
