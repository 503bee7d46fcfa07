/*
 * Tells whether a file is a supported image and how large the picture is, using its extension and
 * header bytes without decoding pixels. A lookup by extension picks a table entry, and that
 * entry's reader parses up to the first mebibyte of the file. The readers share bounds-checked 16-
 * and 32-bit fetches, so a truncated header ends in false, and each passes its result through one
 * final size check. The only shared state is the constant table.
 */
#include "ImageFileTypes.h"

#include <QFile>

namespace ImageFileTypes {

namespace {

// Headers are read from the file's start; a JPEG may carry large metadata
// segments before its frame header.
constexpr qint64 headerLimit = 1024 * 1024;

// The closing entry with type 0 stops the loop in find, so new entries go before it and need a
// nonzero type. The extension alone decides the number: the same JPEG data gives 2 as .jpg and 3
// as .jpeg.
const Entry entries[] = {
    {".gif", 1, gifSize},  {".jpg", 2, jpegSize}, {".jpeg", 3, jpegSize}, {".png", 4, pngSize},
    {".tif", 5, tiffSize}, {".tiff", 6, tiffSize}, {"", 0, nullptr},
};

// The cast through uchar keeps bytes from 0x80 up from being sign-extended where char is signed.
quint32 byteAt(const QByteArray &b, int at)
{
    return quint32(uchar(b.at(at)));
}

// Bytes 40 01 give 0x0140 = 320 when little is true, and 0x4001 when it is false.
bool read16(const QByteArray &b, int at, bool little, quint32 *value)
{
    if (at < 0 || at + 2 > b.size())
        return false;
    *value = little ? byteAt(b, at) | byteAt(b, at + 1) << 8 : byteAt(b, at) << 8 | byteAt(b, at + 1);
    return true;
}

bool read32(const QByteArray &b, int at, bool little, quint32 *value)
{
    quint32 first = 0;
    quint32 second = 0;
    if (!read16(b, at, little, &first) || !read16(b, at + 2, little, &second))
        return false;
    *value = little ? first | second << 16 : first << 16 | second;
    return true;
}

// QSize holds signed ints, hence the upper limit. On failure *size is left as it was.
bool store(quint32 width, quint32 height, QSize *size)
{
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return false;
    *size = QSize(int(width), int(height));
    return true;
}

} // namespace

bool gifSize(const QByteArray &header, QSize *size)
{
    if (!header.startsWith("GIF87a") && !header.startsWith("GIF89a"))
        return false;
    quint32 width = 0;
    quint32 height = 0;
    return read16(header, 6, true, &width) && read16(header, 8, true, &height) && store(width, height, size);
}

bool pngSize(const QByteArray &header, QSize *size)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!header.startsWith(signature) || header.mid(12, 4) != "IHDR")
        return false;
    quint32 width = 0;
    quint32 height = 0;
    // The 8-byte signature, 4-byte chunk length and 4-byte chunk name put the width at 16 and the
    // height at 20, both big-endian.
    return read32(header, 16, false, &width) && read32(header, 20, false, &height) && store(width, height, size);
}

bool jpegSize(const QByteArray &header, QSize *size)
{
    if (header.size() < 4 || byteAt(header, 0) != 0xFF || byteAt(header, 1) != 0xD8)
        return false;
    int at = 2;
    while (at + 4 <= header.size()) {
        if (byteAt(header, at) != 0xFF)
            return false;
        const quint32 marker = byteAt(header, at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // Markers without a length: restarts, start of image, TEM.
        if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, scan: no frame header came
            return false;
        // The length counts its own two bytes but not the marker. At offset 2, a segment of length
        // 16 leads to 2 + 2 + 16 = 20. Refusing less than 2 keeps the walk from landing inside the
        // length field.
        quint32 length = 0;
        if (!read16(header, at + 2, false, &length) || length < 2)
            return false;
        // Start of frame: every SOFn except DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Marker, length and a one-byte sample precision come first, so height is at 5, ahead
            // of width at 7.
            quint32 height = 0;
            quint32 width = 0;
            return read16(header, at + 5, false, &height) && read16(header, at + 7, false, &width)
                   && store(width, height, size);
        }
        at += 2 + int(length);
    }
    return false;
}

bool tiffSize(const QByteArray &header, QSize *size)
{
    bool little;
    // The explicit length 4 keeps the zero byte, where a plain C string would end.
    if (header.startsWith(QByteArray("II*\0", 4)))
        little = true;
    else if (header.startsWith(QByteArray("MM\0*", 4)))
        little = false;
    else
        return false;
    quint32 directory = 0;
    quint32 count = 0;
    // Checking the offset against the header size first keeps the cast to int from going negative.
    if (!read32(header, 4, little, &directory) || directory > quint32(header.size())
        || !read16(header, int(directory), little, &count))
        return false;
    quint32 width = 0;
    quint32 height = 0;
    for (quint32 i = 0; i < count; ++i) {
        // Entries are 12 bytes each and follow the two-byte count: with the directory at 8, the
        // second one starts at 8 + 2 + 12 = 22.
        const int entry = int(directory) + 2 + int(i) * 12;
        quint32 tag = 0;
        quint32 kind = 0;
        if (!read16(header, entry, little, &tag) || !read16(header, entry + 2, little, &kind))
            return false;
        if (tag != 256 && tag != 257)
            continue;
        quint32 value = 0;
        // SHORT values stand in the first two bytes of the value field.
        const bool read = kind == 3 ? read16(header, entry + 8, little, &value)
                                    : kind == 4 && read32(header, entry + 8, little, &value);
        if (!read)
            return false;
        (tag == 256 ? width : height) = value;
    }
    // A width or height tag that never appeared is still zero here, so store rejects it.
    return store(width, height, size);
}

const Entry *table()
{
    return entries;
}

const Entry *find(const QString &fileName)
{
    for (const Entry *entry = entries; entry->type != 0; ++entry) {
        if (fileName.endsWith(QLatin1String(entry->extension), Qt::CaseSensitive))
            return entry;
    }
    return nullptr;
}

int probe(const QString &path, QSize *size)
{
    const Entry *entry = find(path);
    if (!entry)
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A local result leaves the caller's size untouched when the header is refused.
    QSize found;
    if (!entry->readSize(file.read(headerLimit), &found))
        return 0;
    if (size)
        *size = found;
    return entry->type;
}

} // namespace ImageFileTypes
