#pragma once

#include "SchemaStep.h"

class Updater;

// Brings the database from its newest applied version up to the build's
// through the steps that sort after it, in order. Each step is recorded
// once it ran cleanly; the first step that fails ends the run, so that the
// newest applied version stays before it and the step is tried again at the
// next start instead of being passed over for good.
class SchemaUpgrade
{
public:
    explicit SchemaUpgrade(Updater *updater, const QList<SchemaStep> &steps = SchemaStep::chain());

    // True when every step that applied ran cleanly.
    bool run();

private:
    bool runLocal(const SchemaStep &step);
    void deleteReports(const QStringList &names, bool reportResults);

    Updater *m_updater;
    QList<SchemaStep> m_steps;
};
