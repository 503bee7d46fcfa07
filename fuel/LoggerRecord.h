#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// One record of a logger's reply frame: length byte, type letter, content.
// The length byte only steps to the next record; each type is read at its
// own fixed positions, taken from the frame here so that a reader never
// looks past the frame's data.
struct LoggerRecord
{
    char type = 0;
    // The record's bytes from its length byte on, readSize(type) of them.
    QByteArray bytes;

    quint8 byte(int offset) const { return quint8(bytes.at(offset)); }
    // Four bytes from offset, most significant first.
    quint32 number(int offset) const;

    // How many bytes the decoder reads of a record of that type.
    static int readSize(char type);

    // The records of a frame that passed its check. A record whose length
    // byte is 0 or reaches past the data, or whose fixed fields would, ends
    // the list; *problem then says why (empty otherwise).
    static QList<LoggerRecord> fromFrame(const uchar *frame, int length, QString *problem);
};
