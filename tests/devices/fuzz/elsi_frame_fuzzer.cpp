// Fuzz entry for the weighing indicator's line: the frame reader and the
// reply text parser. The first input byte picks the road: raw bytes on the
// line, or the rest wrapped into a reply frame with a right check byte.
#include "ElsiFrame.h"
#include "FuzzEntry.h"

namespace {

volatile int sink = 0;

void feed(const QByteArray &bytes)
{
    ElsiFrame reader;
    for (const char byte : bytes) {
        if (reader.take(static_cast<unsigned char>(byte)) != ElsiFrame::Complete)
            continue;
        int value = 0;
        if (ElsiFrame::parse(reader.payload(), &value) == ElsiFrame::Valid)
            sink += value;
    }
}

} // namespace

void fuzzInput(unsigned char road, const QByteArray &rest)
{
    if (road & 1) {
        feed(rest);
        return;
    }
    QByteArray frame = "\x02" "00" + rest.left(400) + "\x03";
    char check = 0;
    for (const char c : frame)
        check ^= c;
    feed(frame + check);
}
