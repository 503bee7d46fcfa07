// Fuzz entry for UHF answer frames: raw bytes on the line, or the input
// wrapped into frames with a right check byte; every complete frame is
// taken apart and read as an "Identify" and a "Get tag" answer.
#include "UHFFrame.h"
#include "FuzzEntry.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

volatile unsigned sink = 0;

void feed(UHFFrame::Reader &reader, const QByteArray &bytes)
{
    for (const char byte : bytes) {
        if (reader.take(uchar(byte)) != UHFFrame::Reader::Frame)
            continue;
        const QByteArray frame = reader.frame();
        const QByteArray data = UHFFrame::data(frame);
        sink += UHFFrame::address(frame) + UHFFrame::status(frame);
        sink += UHFFrame::tagCount(data);
        for (const QString &code : UHFFrame::tagCodes(data))
            if (code.size() != 28)
                __builtin_trap();
        if (reader.buffer().size() > 258)
            __builtin_trap();
    }
}

} // namespace

void fuzzInput(unsigned char road, const QByteArray &rest)
{
    UHFFrame::Reader reader;
    if (road & 1) {
        feed(reader, rest);
        return;
    }
    // The first byte of each piece is its data length.
    for (int at = 0; at < rest.size();) {
        const int length = qMin(int(uchar(rest.at(at))), rest.size() - at - 1);
        const QByteArray body = rest.mid(at + 1, length);
        at += 1 + length;
        QByteArray frame = QByteArray(1, char(0x0B)) + char(road) + char(body.size() + 1) + body;
        frame.append(char(uchar(-UHFFrame::sum(frame))));
        feed(reader, frame);
        sink += UHFFrame::request(road, uchar(length), body).size();
    }
}
