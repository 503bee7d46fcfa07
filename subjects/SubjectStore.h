#pragma once

#include <QString>

class QObject;
class Subject;

// Stores a subject that a screen added on the spot. The point-of-sale core
// decides where it goes when the installation has one (locally, or to the
// central server); without a core it is saved in the local table and added
// to the process-wide subject model, as the core does it.
class SubjectStore
{
public:
    // True when the subject was stored. On false the reason is logged and
    // given in *reason.
    static bool insert(Subject *subject, QString *reason = nullptr);

    // The installation's point-of-sale core: the registered component that
    // answers the class test "PosCore"; null when there is none.
    static QObject *core();
};
