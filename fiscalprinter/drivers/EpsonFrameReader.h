#pragma once

#include <QByteArray>

// Splits what the Epson TM-T81F sends into journal text (anything outside
// a frame) and frames, whatever the chunking. Only the frame being
// assembled is kept, so the buffer never exceeds the longest frame.
class EpsonFrameReader
{
public:
    enum Piece {
        None,    // more bytes are needed
        Journal, // text that arrived outside frames
        Frame,   // one whole frame, good or not (EpsonFrame::isGood)
    };

    void append(const QByteArray &chunk);
    // Takes the next piece out of the buffer into *bytes.
    Piece next(QByteArray *bytes);

    bool isEmpty() const { return m_buffer.isEmpty(); }
    QByteArray buffer() const { return m_buffer; }
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
};
