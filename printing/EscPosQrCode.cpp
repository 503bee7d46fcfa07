/*
 * Produces a QR code either as printer commands or as a drawn picture. Both encode the text as
 * UTF-8 and ask for error correction level M; command() leaves size limits to the printer, while
 * picture() reports a text that does not fit through `error`.
 */
#include "EscPosQrCode.h"

#include <QPainter>

#include <qrcodegen.hpp>

#include <stdexcept>

QByteArray EscPosQrCode::command(const QString &text, int moduleSize, int parameterCount)
{
    const QByteArray data = text.toUtf8();
    // Counts the data bytes, not characters, plus the three bytes sent ahead of them: 300 bytes
    // give 303, sent as 0x2F, 0x01.
    const int k = data.size() + 3;
    QByteArray out;
    out.append("\x1D\x28\x6B", 3);
    out.append(char(parameterCount & 0xFF));
    out.append("\x00\x31\x41\x32\x00", 5);
    out.append("\x1D\x28\x6B\x03\x00\x31\x43", 7);
    out.append(char(moduleSize & 0xFF));
    out.append("\x1D\x28\x6B\x03\x00\x31\x45\x31", 8);
    out.append("\x1D\x28\x6B", 3);
    out.append(char(k & 0xFF));
    out.append(char((k >> 8) & 0xFF));
    out.append("\x31\x50\x30", 3);
    out.append(data);
    // Prints the stored symbol, so it has to follow the data and the settings above.
    out.append("\x1D\x28\x6B\x03\x00\x31\x51\x30", 8);
    return out;
}

QImage EscPosQrCode::picture(const QString &text, int moduleSize, QString *error)
{
    const QByteArray data = text.toUtf8();
    // The library reports a text too long for any symbol by throwing; that
    // must not leave this function.
    try {
        const qrcodegen::QrCode qr = qrcodegen::QrCode::encodeText(data.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int m = qr.getSize();
        const int s = moduleSize;
        // The smallest symbol has 21 modules a side, so module size 4 gives 84 × 84 pixels.
        QImage image(s * m, s * m, QImage::Format_RGB32);
        // A null picture here leaves *error untouched, unlike a text that is too long.
        if (image.isNull())
            return image;
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int y = 0; y < m; ++y)
            for (int x = 0; x < m; ++x)
                if (qr.getModule(x, y))
                    painter.fillRect(x * s, y * s, s, s, Qt::black);
        return image;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return QImage();
    }
}
