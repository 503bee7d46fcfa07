/*
 * Keeps one function for the whole program that runs the subject dialog; choose calls it, or
 * returns a choice not accepted while none is set.
 */
#include "SubjectPicker.h"

#include <QDebug>

namespace {
SubjectPicker::Runner &runner()
{
    static SubjectPicker::Runner installed;
    return installed;
}
} // namespace

void SubjectPicker::setRunner(Runner run)
{
    runner() = std::move(run);
}

bool SubjectPicker::isAvailable()
{
    return bool(runner());
}

SubjectPicker::Choice SubjectPicker::choose()
{
    if (!runner()) {
        qCritical() << "Pretraga klijenata nije dostupna";
        return Choice();
    }
    return runner()();
}
