// Fuzz entry for the reading of Camel replies: the receiver fed byte by
// byte and the status bytes of every reply it gives. The first input
// byte picks the road: raw bytes on the line, or the rest wrapped into a
// reply frame with a right check byte.
#include "CamelFrame.h"
#include "CamelFrameReader.h"
#include "CamelStatus.h"
#include "FuzzEntry.h"

#include <cstdlib>

namespace {

volatile int sink = 0;

void feed(const QByteArray &bytes)
{
    CamelFrameReader reader;
    CamelStatus status;
    for (const char c : bytes) {
        const CamelFrameReader::Result r = reader.feed(uchar(c));
        // The receiver never holds more than its own buffer.
        if (reader.length() > CamelFrameReader::maxLength)
            std::abort();
        if (r != CamelFrameReader::Reply)
            continue;
        const int n = reader.replyLength();
        if (n < 0 || n + 1 > CamelFrameReader::maxLength)
            std::abort();
        const uchar *reply = reader.buffer();
        status.decodeStatus(reply[1], reply[2]);
        status.decodeDc1(reply[1]);
        sink += n + status.errOpstaGreska + status.fpOtvoren;
    }
}

} // namespace

void fuzzInput(unsigned char road, const QByteArray &rest)
{
    if (road & 1)
        feed(rest);
    else
        feed(CamelFrame::build("S" + rest.left(300)));
}
