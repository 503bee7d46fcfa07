/*
 * Fills in three hooks that other code calls without knowing the windows or the clock behind them.
 * ItemPicker and SubjectPicker each get a function that runs a modal search dialog and returns the
 * outcome as a Choice, and JSONSync gets a function that returns the clock's JSON. Installing
 * opens no dialog and reads no clock; that happens when a hook is called.
 */
#include "ProgramSeams.h"

#include "Clock.h"
#include "ItemPicker.h"
#include "ItemSearchForm.h"
#include "JSONSync.h"
#include "SubjectPicker.h"
#include "SubjectSearchForm.h"

namespace {

// The stock windows and editors pick an item at its list price: the price
// is never edited from there.
ItemPicker::Choice runItemSearch(const QString &styleSheet)
{
    ItemSearchForm dialog;
    dialog.setStyleSheet(styleSheet);
    dialog.setModal(true);
    dialog.setPriceEditable(false);
    ItemPicker::Choice choice;
    choice.accepted = dialog.exec() == QDialog::Accepted;
    // The item is copied out only after Accepted. On cancel the caller gets accepted == false and
    // an item as Choice creates it, so accepted has to be tested first.
    if (choice.accepted)
        choice.item = dialog.item;
    return choice;
}

// Works like runItemSearch but needs no style sheet from the caller. The dialog lives on the
// stack, so the subject must be copied into the result before the function returns.
SubjectPicker::Choice runSubjectSearch()
{
    SubjectSearchForm dialog;
    dialog.setModal(true);
    SubjectPicker::Choice choice;
    choice.accepted = dialog.exec() == QDialog::Accepted;
    if (choice.accepted)
        choice.subject = dialog.currentSubject;
    return choice;
}

} // namespace

void installProgramSeams()
{
    ItemPicker::setRunner(runItemSearch);
    SubjectPicker::setRunner(runSubjectSearch);
    // The clock is looked up inside the lambda, at each call, so installing the hook does not
    // itself ask for the Clock instance.
    JSONSync::setClockProvider([] { return Clock::instance()->toJsonObject(); });
}
