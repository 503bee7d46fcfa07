#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Renderings of byte chunks shared by the traffic logger and the port
// monitor, and their rule for when a chunk begins a new line.
class TrafficFormat
{
public:
    enum Format { Text = 0, Hex = 1, Decimal = 2 };

    // Received text drops every NUL; sent text stops at the first NUL.
    // Unknown formats render nothing.
    static QString render(const QByteArray &bytes, int format, bool received);

    // True when `now` is more than `gapMs` after `previous`, both taken as
    // times of day (so the gap wraps at midnight). A null previous time
    // always begins a line.
    static bool gapExceeded(const QDateTime &previous, const QDateTime &now, int gapMs);
};
