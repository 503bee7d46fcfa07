/*
 * Runs the controller against an imitated logger, with the test setting the pace through tick()
 * and cycles(). A request reaches the imitator directly, while its reply waits in the event queue
 * until tick() has it delivered. start() or restart() must come before the first tick, since they
 * make the controller.
 */
#include "FuelRig.h"

#include "FuelSetup.h"
#include "OrderDocumentModel.h"
#include "T_Loger.h"

#include <QCoreApplication>

FuelRig::FuelRig(DbFixture::Engine engine)
    : db(engine)
{
    // With an invalid database core stays null, and orderCount(), lastOrder() and takeOrder() must
    // not be called.
    if (db.isValid())
        core.reset(new PosCore);
}

FuelRig::~FuelRig()
{
    // Members would otherwise be destroyed in reverse order, the imitator before the controller
    // that is wired to it.
    controller.reset();
    core.reset();
}

bool FuelRig::start(const QJsonObject &config)
{
    if (!FuelSetup::writeConfig(config))
        return false;
    // Only after the file is written, because the new controller is made from it.
    restart();
    return true;
}

void FuelRig::restart()
{
    // Frees the old controller before the next is built. The poll position is static and outlives
    // it, so it is set back by hand.
    controller.reset();
    KomKon::pollPosition = 0;
    controller.reset(new KomKon);
    controller->setObjectName("kontroler");
    wire();
}

void FuelRig::wire()
{
    QObject::connect(controller.get(), &KomKon::sent, &imitator, &LoggerImitator::receive);
    // Queued, so that read() runs after the controller's tick has returned and not inside its sent
    // signal.
    QObject::connect(&imitator, &LoggerImitator::reply, controller.get(), &KomKon::read, Qt::QueuedConnection);
}

void FuelRig::tick()
{
    controller->tick();
    QCoreApplication::processEvents();
}

void FuelRig::cycles(int count)
{
    // One logger that answers at once: request, end of turn, idle tick.
    const int perCycle = 2 * T_Loger::loggers.size() + 1;
    // With one logger a cycle is 2 x 1 + 1 = 3 ticks, so cycles(2) makes 6.
    for (int i = 0; i < count * perCycle; ++i)
        tick();
}

Document *FuelRig::takeOrder(quint32 quantity)
{
    const int before = orderCount();
    // The totalizer moves with the quantity: 250 gives 100250.
    imitator.dispense({1, quantity, 100000 + quantity});
    cycles(2);
    // Exactly one new order counts; none or several give null.
    return orderCount() == before + 1 ? lastOrder() : nullptr;
}

T_Loger *FuelRig::logger(int index) const
{
    return T_Loger::loggers.value(index);
}

int FuelRig::orderCount() const
{
    return core->orders()->rowCount();
}

Document *FuelRig::lastOrder() const
{
    OrderDocumentModel *orders = core->orders();
    return orders->rowCount() ? orders->at(orders->rowCount() - 1) : nullptr;
}

QString FuelRig::storedPosition(const QString &name)
{
    const QStringList rows = db.cli(QStringLiteral("SELECT r.value FROM variable v JOIN variable_record r "
                                                   "ON r.variable_id = v.id WHERE v.name = '%1 - rx index'")
                                        .arg(name));
    // No stored position gives an empty string, and duplicate rows show up as a list with commas.
    return rows.join(',');
}

QJsonObject FuelRig::standardConfig(int bufferSize)
{
    using FuelSetup::nozzle;
    return {{"tank", FuelSetup::tanks()},
            {"logger", QJsonArray{FuelSetup::logger(1, 0x11, "L1",
                                                    {nozzle(11, 1, 100, 1), nozzle(12, 2, 0, 1), nozzle(14, 4, 100, 9),
                                                     nozzle(15, 5, 1000, 2)},
                                                    bufferSize)}}};
}
