#pragma once

#include <QByteArray>
#include <QSignalSpy>

// Everything a byte signal delivered, in order, as one array.
inline QByteArray joined(const QSignalSpy &spy)
{
    QByteArray all;
    for (const auto &args : spy)
        all += args.at(0).toByteArray();
    return all;
}
