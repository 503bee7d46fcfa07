#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The frames of the hotel point-of-sale system's binary protocol, apart
// from any receipt: a request is a frame kind byte followed by fields of a
// tag byte, a length byte and that many value bytes (the opcode is the
// first field); a reply repeats that layout. Every read is bounds-checked:
// a frame shorter than its header has no kind or opcode, and a value cut
// short by the end of the frame is taken as far as it goes.
namespace MicrosFrame {

constexpr char statusPoll = 0x47;
constexpr char finalAnswer = 0x31;
constexpr char goingOn = 0x30;

enum Opcode : char { Init = 0x01, Header = 0x03, Detail = 0x04, Summary = 0x05, Trailer = 0x06 };

struct Field
{
    quint8 tag = 0;
    QByteArray value;
};

// Kind and opcode sit at offsets 0 and 3: shorter frames have neither.
constexpr int minimumSize = 4;
bool hasHeader(const QByteArray &frame);
char kind(const QByteArray &frame);
char opcode(const QByteArray &frame);

// The fields from offset 1 on, up to a tag 0 or the end of the frame.
QList<Field> fields(const QByteArray &frame);

// Field values: ASCII decimal digits (anything else 0), an ASCII decimal
// number with "." (anything else, and figures no bill holds, 0), text up to
// the first zero byte in UTF-8, the first byte (0 when empty).
int integer(const QByteArray &value);
double decimal(const QByteArray &value);
QString text(const QByteArray &value);
int firstByte(const QByteArray &value);

// A reply: `finished`, the opcode field, the status field (1 success, 2
// failure) and, for a failure with a text, the text field. The length byte
// holds at most 255: a longer text is cut there, never inside a character.
QByteArray reply(char opcode, bool success, char finished, const QString &error = QString());

} // namespace MicrosFrame
