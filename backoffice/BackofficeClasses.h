#pragma once

#include "DocumentForm.h"
#include "DocumentGraphEdit.h"
#include "DocumentSearchForm.h"
#include "ItemHistoryForm.h"
#include "PaymentWizardForm.h"
#include "SalesForShiftForm.h"

#include <QMetaType>

// Puts the review windows into the meta-type registry under "<Class>*", so
// that the sales screen, its menu and the payments panel, which build below
// this library, can make them by class name.
namespace BackofficeClasses {

inline void registerAll()
{
    qRegisterMetaType<SalesForShiftForm *>();
    qRegisterMetaType<ItemHistoryForm *>();
    qRegisterMetaType<DocumentForm *>();
    qRegisterMetaType<DocumentSearchForm *>();
    qRegisterMetaType<DocumentGraphEdit *>();
    qRegisterMetaType<PaymentWizardForm *>();
}

} // namespace BackofficeClasses
