#pragma once

#include <QString>

// The receipt numbers of a printer that does not tell them: each number is
// written to the printer component's own property row ("lastReceiptId" in
// object_property) before it is handed out, so that a restart goes on
// after it and a fiscal id is never given twice. A printer without a
// component row (id 0) keeps the count in memory only.
class ReceiptCounter
{
public:
    // The number after the highest of the stored one and `known` (a number
    // the device itself reported), stored first; 0 when it could not be
    // stored (lastError says why).
    int reserve(int objectId, int known);
    // A number reported by the device becomes the one counted from.
    bool remember(int objectId, int number);
    QString lastError() const { return m_lastError; }

private:
    bool stored(int objectId, int *last);
    bool store(int objectId, int number);

    int m_last = 0;
    bool m_loaded = false;
    bool m_warned = false;
    QString m_lastError;
};
