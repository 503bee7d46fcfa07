/*
 * Turns byte chunks into display text and decides from two times whether a chunk starts a new
 * line. Both functions are stateless.
 */
#include "TrafficFormat.h"

QString TrafficFormat::render(const QByteArray &bytes, int format, bool received)
{
    switch (format) {
    case Text:
        if (received) {
            QByteArray copy(bytes);
            copy.replace('\0', QByteArray());
            return QString::fromUtf8(copy);
        } else {
            const int nul = bytes.indexOf('\0');
            return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
        }
    case Hex: {
        static const char digits[] = "0123456789ABCDEF";
        QString out;
        out.reserve(bytes.size() * 3);
        // Each byte gets a space in front: 0x0A and 0xFF give " 0A FF".
        for (const char c : bytes) {
            const uchar b = uchar(c);
            out += QLatin1Char(' ');
            out += QLatin1Char(digits[b >> 4]);
            out += QLatin1Char(digits[b & 0x0F]);
        }
        return out;
    }
    case Decimal: {
        QString out;
        out.reserve(bytes.size() * 4);
        for (const char c : bytes) {
            // Going through uchar keeps bytes from 128 up positive; 10 and 255 give "010 255 "
            // with a trailing space.
            out += QStringLiteral("%1").arg(uint(uchar(c)), 3, 10, QLatin1Char('0'));
            out += QLatin1Char(' ');
        }
        return out;
    }
    }
    return QString();
}

bool TrafficFormat::gapExceeded(const QDateTime &previous, const QDateTime &now, int gapMs)
{
    if (previous.isNull())
        return true;
    constexpr qint64 day = 24 * 60 * 60 * 1000;
    const qint64 limit = (qint64(previous.time().msecsSinceStartOfDay()) + gapMs) % day;
    // A gap exactly equal to the limit does not count: after 10:00:00.000 with 500 ms,
    // 10:00:00.501 is the first time that does.
    return limit < now.time().msecsSinceStartOfDay();
}
