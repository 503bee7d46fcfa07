/*
 * Keeps one process-wide runner for the item dialog in a function-local static, created on first
 * use, so start-up order does not matter to it.
 */
#include "ItemPicker.h"

#include <QDebug>

namespace {
ItemPicker::Runner &runner()
{
    static ItemPicker::Runner installed;
    return installed;
}
} // namespace

void ItemPicker::setRunner(Runner run)
{
    runner() = std::move(run);
}

bool ItemPicker::isAvailable()
{
    return bool(runner());
}

ItemPicker::Choice ItemPicker::choose(const QString &styleSheet)
{
    if (!runner()) {
        qCritical() << "Pretraga artikala nije dostupna";
        return Choice();
    }
    return runner()(styleSheet);
}
