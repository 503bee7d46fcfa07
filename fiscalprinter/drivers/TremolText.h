#pragma once

#include <QByteArray>
#include <QString>

// Text rules of Tremol commands. Fields are separated by ";" and a
// double quote stands for "the whole amount", so free texts (item and
// cashier names, ticket and display lines) must carry neither, nor the
// LF that ends a frame.
namespace TremolText {

// The device's printer has no national letters: the ones the shops use
// become Latin stand-ins.
QString translate(QString text);
// A free text made safe to stand in one field.
QString field(const QString &text);
// Left-aligned in exactly `width` characters (cut or filled with spaces).
QString fit(const QString &text, int width);
// Zeros on the left up to `width` characters; never cut.
QString zeros(const QString &text, int width);
QString amount(double value);
QString quantity(double value);
// Reply data as text: UTF-8 up to the first zero byte.
QString text(const QByteArray &data);

} // namespace TremolText
