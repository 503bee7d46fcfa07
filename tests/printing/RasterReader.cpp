/*
 * Turns printer commands for images back into pictures, so that a test can check what would appear
 * on paper. Both parsers give a null image when a header or size check fails. framed() adds a
 * white border and enlarges the result, which helps decodeWithZbar() find a symbol in it.
 */
#include "RasterReader.h"

#include "TestEnv.h"

#include <QPainter>
#include <QTemporaryDir>

namespace RasterReader {

namespace {
// Low byte first: 0x80 0x01 gives 128 + 256 = 384. The uchar casts keep bytes above 0x7F from
// turning negative.
int word(const QByteArray &bytes, int at)
{
    return uchar(bytes.at(at)) | (uchar(bytes.at(at + 1)) << 8);
}
} // namespace

QImage fromColumnMode(const QByteArray &bytes)
{
    if (!bytes.startsWith(QByteArray("\x1B\x33\x10", 3)) || !bytes.endsWith(QByteArray("\x1B\x32", 2)))
        return QImage();
    QList<QByteArray> stripes;
    int width = -1;
    int at = 3;
    while (at < bytes.size() - 2) {
        if (bytes.mid(at, 3) != QByteArray("\x1B\x2A\x21", 3))
            return QImage();
        const int n = word(bytes, at + 3);
        // Width is -1 until the first stripe sets it; later stripes must agree.
        if (width >= 0 && n != width)
            return QImage();
        width = n;
        stripes << bytes.mid(at + 5, n * 3);
        // A stripe is 5 header bytes plus 3 per column, so 384 columns take 1157 bytes before the
        // line feed.
        at += 5 + n * 3;
        if (bytes.at(at) != '\n')
            return QImage();
        ++at;
    }
    // Each stripe is 24 rows high, top bit first: row 10 is in byte 1 under mask 0x20. With no
    // stripes the image is null.
    QImage image(qMax(width, 0), stripes.size() * 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int s = 0; s < stripes.size(); ++s)
        for (int x = 0; x < width; ++x)
            for (int row = 0; row < 24; ++row)
                if (uchar(stripes[s].at(x * 3 + row / 8)) & (0x80 >> (row % 8)))
                    image.setPixel(x, s * 24 + row, qRgb(0, 0, 0));
    return image;
}

QImage fromRasterMode(const QByteArray &bytes)
{
    if (!bytes.startsWith(QByteArray("\x1D\x76\x30\x00", 4)) || bytes.size() < 8)
        return QImage();
    const int rowBytes = word(bytes, 4);
    const int height = word(bytes, 6);
    // The size must match exactly: 48 bytes by 100 rows needs 4808.
    if (bytes.size() != 8 + rowBytes * height)
        return QImage();
    QImage image(rowBytes * 8, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < rowBytes * 8; ++x)
            if (uchar(bytes.at(8 + y * rowBytes + x / 8)) & (0x80 >> (x % 8)))
                image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

QImage framed(const QImage &image, int margin, int scale)
{
    const QImage big = image.scaled(image.width() * scale, image.height() * scale);
    // For example, 100x50 at scale 3 with margin 20 becomes 340x190.
    QImage out(big.width() + 2 * margin, big.height() + 2 * margin, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter(&out).drawImage(margin, margin, big);
    return out;
}

QString decodeWithZbar(const QImage &image)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("symbol.png"));
    if (!image.save(file))
        return QString();
    int exitCode = -1;
    // --raw prints the content without the symbol type in front. With no symbol found the result
    // is empty.
    const QByteArray out = TestEnv::run(QStringLiteral("zbarimg"), {"--raw", "-q", file}, QByteArray(), &exitCode);
    return QString::fromUtf8(out).trimmed();
}

} // namespace RasterReader
