#pragma once

#include <QByteArray>
#include <QImage>

// Reads ESC/POS bit images back into pictures the way a printer would lay
// them on paper, so tests can hand what we print to an outside decoder.
namespace RasterReader {

// ESC 3 16, stripes of ESC * 33 …, ESC 2; null when the bytes are not that.
QImage fromColumnMode(const QByteArray &bytes);
// GS v 0 m xL xH yL yH and the rows; null when the bytes are not that.
QImage fromRasterMode(const QByteArray &bytes);
// A white margin round the picture and the picture enlarged, as a symbol
// needs its quiet zone to be found by a scanner.
QImage framed(const QImage &image, int margin, int scale);
// Text that zbarimg reads from the picture, empty when it finds nothing.
QString decodeWithZbar(const QImage &image);

} // namespace RasterReader
