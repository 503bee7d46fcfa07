#pragma once

#include "SchemaStep.h"

class Updater;

// Brings the database from its newest applied version up to the build's
// through the steps that sort after it, in order. A step whose statements
// went through is recorded, failed ones logged and counted (on MariaDB). A
// step that did not go through ends the run unrecorded: its session was
// gone, its local action failed, on MariaDB one of its statements gave up
// on a table another session held, or on SQLite one of its statements
// failed and its transaction took it all back. The newest applied version
// then stays before it, and the next start runs it again from its start
// instead of passing it over for good.
class SchemaUpgrade
{
public:
    explicit SchemaUpgrade(Updater *updater, const QList<SchemaStep> &steps = SchemaStep::chain());

    // True when every step that applied went through.
    bool run();

private:
    bool runLocal(const SchemaStep &step);
    void deleteReports(const QStringList &names, bool reportResults);

    Updater *m_updater;
    QList<SchemaStep> m_steps;
};
