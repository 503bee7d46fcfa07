#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// QR codes for ESC/POS printers: either the printer's own symbol command
// (GS ( k, model 2, error correction M) or a picture of the symbol that is
// printed as a bit image.
class EscPosQrCode
{
public:
    // The printer draws the symbol. `parameterCount` is what the model
    // command declares: 4 in the usual form; one printer family's form
    // declares 3 and still sends four bytes.
    static QByteArray command(const QString &text, int moduleSize, int parameterCount = 4);
    // Black modules of moduleSize × moduleSize pixels on white, without a
    // quiet zone; null (and *error set) when the text does not fit a symbol.
    static QImage picture(const QString &text, int moduleSize, QString *error = nullptr);
};
