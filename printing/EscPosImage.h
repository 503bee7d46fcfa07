#pragma once

#include <QByteArray>

class QImage;

// Pictures as ESC/POS bit images. Both forms first reduce the picture to
// one bit per pixel (Qt's conversion, which dithers colour by error
// diffusion); a pixel prints when its gray value is below 130.
class EscPosImage
{
public:
    // ESC * 33 stripes of 24 dots between ESC 3 16 and ESC 2. Stripes
    // start at 0, 24, 48… up to and including the height, so a height that
    // is a multiple of 24 ends with one blank stripe.
    static QByteArray columnMode(const QImage &image);
    // GS v 0 with ⌊w/8⌋+1 bytes a row, the surplus bits blank.
    static QByteArray rasterMode(const QImage &image);
};
