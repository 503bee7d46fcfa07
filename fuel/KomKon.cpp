/*
 * Turns the station's configuration into loggers, displays and nozzles, then drives the loggers
 * from a timer. The tick serves the logger at pollPosition: it is polled until its state is
 * Finished, and then the position moves on. Requests leave through send() and the sent signal;
 * received bytes enter through read(), are assembled into frames by m_reader and reach the logger
 * whose address matches the source byte. send() and dispatch() share the masks: dispatch() relies
 * on the lastPolled bit that send() left.
 */
#include "KomKon.h"

#include "FuelDisplay.h"
#include "FuelNozzle.h"
#include "T_Loger.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

int KomKon::pollPosition = 0;

namespace {

// Absent, not a number or not whole: 0.
int intOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is tested before the cast, because converting a double outside the range of int is
    // undefined. 3.0 gives 3, while 3.5 and 3e10 give 0.
    if (number != std::floor(number) || number < INT_MIN || number > INT_MAX)
        return 0;
    return int(number);
}

// Fractions are kept as they are. A number written as text, such as "0.01", gives 0.
double doubleOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toDouble() : 0;
}

} // namespace

KomKon::KomKon(QObject *parent)
    : Object(parent)
{
    // The loggers are in the list before the timer can fire for the first time.
    loadConfig();
    startTimer(tickMs, Qt::CoarseTimer);
}

KomKon::KomKon()
    : KomKon(nullptr)
{
}

void KomKon::loadConfig()
{
    const QString path = configPath();
    QFile file(path);
    QJsonObject config;
    // A missing file is only logged, while one that cannot be opened or parsed sets the last
    // error. In all these cases config stays empty, so the loops below run zero times and no
    // logger is made.
    if (!file.exists()) {
        qDebug() << objectName() << "Nema konfiguracije" << path;
    } else if (!file.open(QIODevice::ReadOnly)) {
        setLastError(QStringLiteral("Konfiguracija %1 se ne moze procitati: %2").arg(path, file.errorString()));
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // A broken file configures nothing and stays as it is, for whoever
        // mends it to see what was wrong.
        if (error.error != QJsonParseError::NoError)
            setLastError(QStringLiteral("Neispravna konfiguracija %1: %2 (pozicija %3)")
                             .arg(path, error.errorString())
                             .arg(error.offset));
        else if (!document.isObject())
            setLastError(QStringLiteral("Neispravna konfiguracija %1: ocekivan JSON objekat").arg(path));
        else
            config = document.object();
    }
    qDebug() << objectName() << config;

    // Tanks come first because loadLogger() looks up the nozzles' items in this map. A tank id
    // given twice keeps the later item.
    for (const QJsonValue &tank : config.value(QStringLiteral("tank")).toArray()) {
        const QJsonObject entry = tank.toObject();
        tanks.insert(intOf(entry, QStringLiteral("id")), intOf(entry, QStringLiteral("item")));
    }
    const QJsonArray loggers = config.value(QStringLiteral("logger")).toArray();
    for (int p = 0; p < loggers.size(); ++p)
        loadLogger(loggers.at(p).toObject(), p);
}

void KomKon::loadLogger(const QJsonObject &entry, int position)
{
    auto *logger = new T_Loger(this);
    logger->controller = this;
    logger->id = intOf(entry, QStringLiteral("id"));
    logger->address = quint8(intOf(entry, QStringLiteral("address")) & 0xFF);
    logger->name = entry.value(QStringLiteral("name")).toString();
    logger->top = intOf(entry, QStringLiteral("top"));
    logger->left = intOf(entry, QStringLiteral("left"));
    logger->bufferSize = intOf(entry, QStringLiteral("bufferSize"));

    // The stored values are loaded here, before readPosition() is used below to set writeIndex.
    for (ValueLogger *variable : {&logger->total, &logger->rxIndex}) {
        variable->setName(logger->name + (variable == &logger->total ? QStringLiteral(" - total")
                                                                     : QStringLiteral(" - rx index")));
        variable->loadValue(QVariant());
        variable->logChanges = false;
    }
    // Nothing counts as unread before the logger's first state record.
    logger->writeIndex = quint8(logger->readPosition());
    logger->state = T_Loger::Due;
    T_Loger::loggers.append(logger);

    for (const QJsonValue &displayValue : entry.value(QStringLiteral("display")).toArray()) {
        auto *display = new FuelDisplay;
        display->name = logger->name;
        display->loggerIndex = position;
        logger->displays.append(display);
        for (const QJsonValue &nozzleValue : displayValue.toObject().value(QStringLiteral("noozle")).toArray()) {
            const QJsonObject config = nozzleValue.toObject();
            const quint8 address = quint8(intOf(config, QStringLiteral("address")) & 0xFF);
            // The address becomes an index into the logger's nozzle array, so one beyond its slots
            // is skipped. A configured -1 has become 255 by now and is refused too.
            if (address >= T_Loger::nozzleSlots) {
                qWarning() << objectName() << logger->name << "Adresa pistolja van opsega 0-11:" << address
                           << ", pistolj nije podesen";
                continue;
            }
            auto *nozzle = new FuelNozzle;
            nozzle->id = intOf(config, QStringLiteral("id"));
            nozzle->address = address;
            nozzle->factor = doubleOf(config, QStringLiteral("factor"));
            nozzle->display = display;
            nozzle->name = logger->name + QStringLiteral(" P") + QString::number(address);
            nozzle->tank = intOf(config, QStringLiteral("tank"));
            nozzle->itemId = tanks.value(nozzle->tank, 0);
            // An absent factor reads as 0. The nozzle is still added, with a warning.
            if (!(nozzle->factor > 0))
                qWarning() << objectName() << nozzle->name << "Faktor pistolja nije podesen, 'b' zapisi ce biti odbaceni";
            display->nozzles.append(nozzle);
            logger->nozzles[address] = nozzle;
        }
    }
}

void KomKon::timerEvent(QTimerEvent *)
{
    tick();
}

// With two loggers the position runs 0, 1, 2; at 2 the tick only wraps it back to 0, which also
// covers an empty list. A tick that finds its logger Finished makes it Due for the next round and
// moves on without polling.
void KomKon::tick()
{
    if (pollPosition >= T_Loger::loggers.size()) {
        pollPosition = 0;
        return;
    }
    T_Loger *logger = T_Loger::loggers.at(pollPosition);
    if (logger->state == T_Loger::Finished) {
        logger->state = T_Loger::Due;
        ++pollPosition;
        return;
    }
    logger->poll();
}

// The third byte is the destination address: 0x23 is group 2, bit 0x04. Groups 8 to 15 have no
// bit; their request is still sent, but lastPolled becomes 0 and no mask records it.
void KomKon::send(const uchar *frame, int length)
{
    const int group = frame[2] >> 4;
    const quint8 bit = quint8(group < 8 ? 1 << group : 0);
    polled |= bit;
    lastPolled = bit;
    // The group's earlier answer is dropped, so it counts as unanswered until a new frame arrives.
    answered &= quint8(~bit);
    emit sent(QByteArray(reinterpret_cast<const char *>(frame), length));
}

// Data may come in pieces of any size, since the reader keeps a partial frame between calls.
void KomKon::read(QByteArray data)
{
    for (const char byte : qAsConst(data))
        readByte(uchar(byte));
}

void KomKon::readByte(uchar byte)
{
    switch (m_reader.take(byte)) {
    case LoggerFrameReader::Pending:
        return;
    case LoggerFrameReader::BadLength:
        qWarning() << objectName() << "Neispravna duzina okvira" << m_reader.frame().toHex(' ');
        return;
    case LoggerFrameReader::BadCheck:
        qDebug() << "CRC: " << m_reader.frame().toHex(' ');
        return;
    case LoggerFrameReader::Frame:
        break;
    }
    const uchar destination = m_reader.data()[2];
    if (destination == 0x00 || destination == 0xFF)
        dispatch(m_reader.data(), m_reader.length());
    else
        qDebug() << "Nije meni poslato";
}

void KomKon::dispatch(const uchar *frame, int length)
{
    // The answer is credited to the group asked last, before the source is looked up, so a good
    // frame from an unknown address counts as well.
    answered |= lastPolled;
    const quint8 source = frame[3];
    for (T_Loger *logger : qAsConst(T_Loger::loggers)) {
        if (logger->address == source) {
            logger->processFrame(frame, length);
            return;
        }
    }
    if (source != 0)
        qDebug() << "Nije definisan loger sa adresom " + QString::number(source);
}
