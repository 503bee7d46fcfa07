/*
 * Converts a picture into ESC/POS bit image bytes. Both public forms first reduce it to a Dots
 * table, then pack eight dots into a byte with the first dot in the highest bit: columnMode packs
 * downwards in stripes, rasterMode along the rows. Reading outside the table gives blank dots,
 * which is how both fill incomplete bytes.
 */
#include "EscPosImage.h"

#include <QImage>
#include <QVector>

namespace {

// The picture as one flag a pixel, row after row: reading the one-bit
// picture through its two-colour table once keeps the stripe loops cheap.
class Dots
{
public:
    explicit Dots(const QImage &image)
    {
        const QImage mono = image.convertToFormat(QImage::Format_Mono);
        m_width = mono.width();
        m_height = mono.height();
        if (mono.isNull())
            return;
        // The colour table decides which index is dark, since either one may be black. The weights
        // add up to 32, so 4160 stands for gray 130.
        bool dark[2] = {false, false};
        for (int i = 0; i < 2 && i < mono.colorCount(); ++i) {
            const QRgb c = mono.color(i);
            dark[i] = 11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c) < 4160;
        }
        m_dots.resize(m_width * m_height);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                m_dots[y * m_width + x] = dark[mono.pixelIndex(x, y) & 1];
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Outside the picture nothing prints.
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height && m_dots.at(y * m_width + x);
    }

private:
    int m_width = 0;
    int m_height = 0;
    QVector<bool> m_dots;
};

// Low byte first: 576 is 0x0240 and goes out as 0x40, 0x02.
void appendWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

} // namespace

QByteArray EscPosImage::columnMode(const QImage &image)
{
    const Dots dots(image);
    const int w = dots.width();
    const int h = dots.height();
    QByteArray out("\x1B\x33\x10", 3);
    // Height 50 gives stripes at 0, 24 and 48; the last holds two picture rows and 22 blank ones.
    for (int y = 0; y <= h; y += 24) {
        out.append("\x1B\x2A\x21", 3);
        appendWord(out, w);
        for (int x = 0; x < w; ++x) {
            for (int group = 0; group < 3; ++group) {
                uchar byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    // Row 10 of a stripe is group 1, bit 2, and sets 0x20 in the column's second
                    // byte.
                    if (dots.at(x, y + group * 8 + bit))
                        byte |= uchar(0x80 >> bit);
                }
                out.append(char(byte));
            }
        }
        out.append('\n');
    }
    // Restores the default line spacing, or the text after the picture would be printed with the
    // stripes' narrow one.
    out.append("\x1B\x32", 2);
    return out;
}

QByteArray EscPosImage::rasterMode(const QImage &image)
{
    const Dots dots(image);
    const int w = dots.width();
    const int h = dots.height();
    // Width 572 takes 72 bytes; width 576 takes 73, the last one blank.
    const int bytesPerRow = w / 8 + 1;
    // The explicit length keeps the closing zero byte, which a plain C string would lose.
    QByteArray out("\x1D\x76\x30\x00", 4);
    appendWord(out, bytesPerRow);
    appendWord(out, h);
    out.reserve(out.size() + bytesPerRow * h);
    for (int y = 0; y < h; ++y) {
        for (int column = 0; column < bytesPerRow; ++column) {
            uchar byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (dots.at(column * 8 + bit, y))
                    byte |= uchar(0x80 >> bit);
            }
            out.append(char(byte));
        }
    }
    return out;
}
