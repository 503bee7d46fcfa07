/*
 * Turns a fuel logger's poll state into bus requests and the replies into orders. poll() sends one
 * request and then watches for the time-out, while processFrame() splits the reply into records
 * and passes them on in frame order through decodeRecord(). A state record sets both the stored
 * read position and writeIndex, and takeDispensing() makes an order only from a record at the read
 * position while writeIndex differs from it. The next request carries the read position, so the
 * stored index decides what the logger is asked for.
 */
#include "T_Loger.h"

#include "Checksum.h"
#include "FuelDisplay.h"
#include "FuelNozzle.h"
#include "KomKon.h"
#include "LoggerRecord.h"
#include "TimeSource.h"

#include <QDebug>

QList<T_Loger *> T_Loger::loggers;

T_Loger::T_Loger(QObject *parent)
    : Object(parent)
    , rxIndex(QString(), QVariant(), true)
    , total(QString(), QVariant(), true)
{
}

T_Loger::T_Loger()
    : T_Loger(nullptr)
{
}

T_Loger::~T_Loger()
{
    loggers.removeAll(this);
    // Every nozzle is on exactly one display's list (a nozzle whose slot a
    // later one took is on its display only).
    for (FuelDisplay *display : qAsConst(displays)) {
        qDeleteAll(display->nozzles);
        delete display;
    }
}

// Unconfigured and Finished match neither test, so a logger in those states stays idle until its
// state becomes Due.
void T_Loger::poll()
{
    if (state == Due) {
        sendRequest();
        return;
    }
    // The range test relies on the numeric order of the states, from Sent (2) to Taken (4).
    if (state >= Sent && state <= Taken && lastSent.msecsTo(TimeSource::now()) >= replyTimeoutMs)
        state = Finished;
}

void T_Loger::sendRequest()
{
    state = Sent;
    const uchar header[] = {0xD5, 0x00, address, 0x00, sequence, 0x01};
    for (int i = 0; i < 6; ++i)
        txFrame[i] = header[i];
    ++sequence;
    txLength = 6;
    txFrame[txLength++] = 0x03;
    txFrame[txLength++] = 'b';
    txFrame[txLength++] = uchar(readPosition() & 0xFF);
    // Byte 5 starts at 1 and grows by the three bytes appended after the header, which gives 4.
    // This must happen before the checksum, which covers bytes 0 to 8 and goes into byte 9, so 10
    // bytes are sent.
    txFrame[5] += 3;
    txFrame[txLength] = crc8(txFrame, txLength);
    ++txLength;
    // Without a controller nothing goes out, yet the state is Sent and the time is noted, so
    // poll() ends the attempt by time-out.
    if (controller)
        controller->send(txFrame, txLength);
    lastSent = TimeSource::now();
}

void T_Loger::processFrame(const uchar *frame, int length)
{
    state = Decoding;
    QString problem;
    const QList<LoggerRecord> records = LoggerRecord::fromFrame(frame, length, &problem);
    // Decoding comes before the look at the problem, so records read ahead of a bad remainder
    // still count.
    for (const LoggerRecord &record : records)
        decodeRecord(record);
    if (!problem.isEmpty())
        qWarning() << name << "Ostatak okvira odbacen posle" << records.size() << "zapisa:" << problem;
    state = Finished;
}

void T_Loger::decodeRecord(const LoggerRecord &record)
{
    switch (record.type) {
    case 'b':
    case 'm':
        takeDispensing(record);
        break;
    case 's':
        takeState(record);
        break;
    case 'r':
        qDebug() << objectName() << " RESET " << record.byte(2);
        break;
    case 't':
        qDebug() << "Komanda TOTAL jos nije obradjena";
        break;
    case 'u':
        qDebug() << objectName()
                 << QStringLiteral("R %1,\t I %2,\tB %3,\t T %4")
                        .arg(record.byte(2))
                        .arg(record.number(3))
                        .arg(record.byte(7))
                        .arg(record.number(8));
        break;
    default:
        qDebug() << "Nepoznata komanda " + QString::number(quint8(record.type)) + " na Logeru "
                + QString::number(address);
        break;
    }
}

void T_Loger::takeDispensing(const LoggerRecord &record)
{
    const int slot = record.byte(3);
    if (slot >= nozzleSlots) {
        qWarning() << name << "Adresa pistolja van opsega" << slot << "na Logeru" << address << ", zapis odbacen";
        return;
    }
    FuelNozzle *nozzle = nozzles[slot];
    if (!nozzle) {
        qDebug() << "Nema pistolja " + QString::number(slot) + " na Logeru " + QString::number(address);
        return;
    }
    const bool thousandths = record.type == 'm';
    // The same raw quantity depends on the record type: 25500 in an 'm' record gives 25.5, and in
    // a 'b' record with a factor of 100 it gives 255.
    const double divisor = thousandths ? 1000.0 : nozzle->factor;
    if (!(divisor > 0)) {
        // A nozzle without a factor would turn every counter into infinity;
        // the record stays unread until the configuration names one.
        qWarning() << nozzle->name << "Faktor pistolja nije podesen (" << divisor << "), zapis odbacen";
        return;
    }
    nozzle->documentId = 0;
    nozzle->previousTotal = nozzle->total;
    const quint32 quantity = record.number(5);
    const quint32 totalizer = record.number(10);
    nozzle->amount = double(quantity) / divisor;
    nozzle->total = double(totalizer) / divisor;

    const int position = readPosition();
    if (record.byte(2) != position)
        return;
    // Equal positions mean the logger's ring holds nothing new, so the record is no fresh
    // dispensing.
    if (writeIndex == position)
        return;
    qDebug() << objectName()
             << QStringLiteral(" R%1 I=%2 B=%3 T=%4").arg(record.byte(2)).arg(quantity).arg(record.byte(9)).arg(totalizer);
    state = Taken;
    // The position wraps at the ring's end: with 16 places, 7 is followed by 8 and 15 by 0.
    const int next = position + 1 >= bufferSize ? 0 : position + 1;
    // The read position moves together with the stored order: a dispensing
    // whose order cannot be stored is asked for again at the next poll.
    if (!nozzle->makeDocument(&rxIndex, next))
        return;
    if (nozzle->amount > 1000)
        qDebug() << "Prevelik racun za automatsku stampu";
}

void T_Loger::takeState(const LoggerRecord &record)
{
    bufferSize = record.byte(2);
    const int loggerPosition = record.byte(4);
    if (loggerPosition != readPosition())
        qCritical() << name << QStringLiteral(" PRESKOCENO L%1 - %2").arg(readPosition()).arg(loggerPosition);
    // The logger's own position wins over the stored one, so after a mismatch polling goes on from
    // where the logger stands.
    if (!rxIndex.storeValue(loggerPosition))
        qCritical() << name << "Pozicija citanja nije sacuvana" << rxIndex.lastError();
    writeIndex = record.byte(3);
    if (writeIndex != readPosition())
        qDebug() << name << QStringLiteral(" WR = %1 SD = %2").arg(readPosition()).arg(writeIndex);
    // Each byte holds four nozzles with two bits apiece. Nozzle 5 gives j = 1 and reads bytes 6
    // and 8: bit 2 for flagA and flagB0, bit 3 for flagB1.
    for (int k = 0; k < 8; ++k) {
        FuelNozzle *nozzle = nozzles[k];
        if (!nozzle)
            continue;
        const int j = k % 4;
        const quint8 a = record.byte(k < 4 ? 5 : 6);
        const quint8 b = record.byte(k < 4 ? 7 : 8);
        nozzle->flagA = (a >> (2 * j)) & 1;
        nozzle->flagB0 = (b >> (2 * j)) & 1;
        nozzle->flagB1 = (b >> (2 * j + 1)) & 1;
    }
}
