#pragma once

#include "FuelRecordReader.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

// Reads a fuel data device's text records from a port and makes each
// complete record a closed order document with one fuel line, appended to
// the point-of-sale core's orders, where the fuel sale screen offers it.
// Which fuel a record names is mapped to an item by addFuelItem rows.
class FuelLogger : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit FuelLogger(QObject *parent);
    Q_INVOKABLE FuelLogger();

    // Fuel name (as the device sends it, case-sensitive) to item id.
    QMap<QString, int> fuels;

    QString buffer() const { return QString::fromLatin1(m_reader.buffer()); }
    int state() const { return m_reader.state(); }

public slots:
    void addFuelItem(QString fuel, int item);
    void read(const QByteArray &data);
    void readChar(char ch);
    // One record, from its 'd' on.
    void processData(QString data);

private:
    FuelRecordReader m_reader;
};
