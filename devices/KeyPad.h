#pragma once

#include "LineBuffer.h"
#include "Object.h"

#include <QByteArray>
#include <QString>

// Turns the byte stream of a device that sends text lines (a keypad, a
// barcode scanner adapter) into one pair of signals per line: the line as
// a number, then as text. CR and LF end a line; empty lines give nothing.
class KeyPad : public Object
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit KeyPad(QObject *parent = nullptr);

    // A longer line (a scanner gone wild, a wrong baud rate) is dropped.
    static constexpr int maxLineSize = 4096;

    QByteArray pending() const { return m_lines.pending(); }

signals:
    void inputInt(int value);
    void inputString(QString text);
    void sent(const QByteArray &data);

public slots:
    void read(const QByteArray &data);

private:
    LineBuffer m_lines{QByteArrayLiteral("\r\n"), maxLineSize};
};
