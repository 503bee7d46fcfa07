#include "EpsonFrameReader.h"

#include "EpsonFrame.h"

void EpsonFrameReader::append(const QByteArray &chunk)
{
    m_buffer.append(chunk);
}

EpsonFrameReader::Piece EpsonFrameReader::next(QByteArray *bytes)
{
    bytes->clear();
    // Everything before a frame start is journal text; a lone 0xAA at the
    // end may start the next chunk's frame.
    int start = 0;
    while (start < m_buffer.size()) {
        if (quint8(m_buffer.at(start)) == 0xAA
            && (start + 1 == m_buffer.size() || quint8(m_buffer.at(start + 1)) == 0x55))
            break;
        ++start;
    }
    if (start > 0) {
        *bytes = m_buffer.left(start);
        m_buffer.remove(0, start);
        return Journal;
    }
    if (m_buffer.size() < EpsonFrame::HeaderSize + 1)
        return None;
    const int size = quint8(m_buffer.at(5)) + EpsonFrame::HeaderSize + 1;
    if (m_buffer.size() < size)
        return None;
    *bytes = m_buffer.left(size);
    m_buffer.remove(0, size);
    return Frame;
}
