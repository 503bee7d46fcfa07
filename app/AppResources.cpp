#include "AppResources.h"

#include "DocumentsResources.h"
#include "FuelResources.h"
#include "KeyPadResources.h"
#include "MasterDataResources.h"
#include "PaymentsResources.h"
#include "PresenceResources.h"
#include "PrintingResources.h"
#include "UpdaterResources.h"
#include "UsersResources.h"
#include "WidgetKitResources.h"

#include <QtGlobal>

void initAppResources()
{
    Q_INIT_RESOURCE(translation);
    Q_INIT_RESOURCE(style);
    Q_INIT_RESOURCE(RES);
    Q_INIT_RESOURCE(theme);
    // The program has every picture at hand from the start, not only once
    // the library that names it first has made a window.
    DocumentsResources::ensure();
    FuelResources::ensure();
    KeyPadResources::ensure();
    MasterDataResources::ensure();
    PaymentsResources::ensure();
    PresenceResources::ensure();
    PrintingResources::ensure();
    UpdaterResources::ensure();
    UsersResources::ensure();
    WidgetKitResources::ensure();
}
