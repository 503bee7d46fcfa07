#pragma once

#include "Port.h"

#include <QByteArray>

#include <vector>

// Cuts a byte stream into lines (CR, LF or CR LF end a line; empty lines
// are not passed on) and ends what it writes with a line feed.
class NewLineProtocol : public Port
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit NewLineProtocol(QObject *parent = nullptr);

    // Longest line collected; a longer one is dropped whole with a warning.
    static constexpr int maxLineSize = 65536;

public slots:
    qint64 write(const QByteArray &data) override;
    void read(const QByteArray &data) override;

private:
    // A plain vector: the byte a slow line brings is stored without a call.
    std::vector<char> m_line;
    bool m_discarding = false;
};
